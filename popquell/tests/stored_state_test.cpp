// SPDX-License-Identifier: MIT
// The files, the settings and the Run value, each test in a fresh folder with its own registry.
#include "popquell/session.h"
#include "popquell/stored_state.h"

#include "registry/registry.h"
#include "files.h"
#include "scripted.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using registry::LONG;
using testfiles::put;
using testfiles::slurp;

class StoredState : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        // A folder with a blank in its name, as programs often live in.
        program_ = root_ / "Program Files" / "Popquell";
        fs::create_directories(program_);
        setenv("REGISTRY_DIR", (root_ / "registry").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }

    fs::path file(const char* name) const { return program_ / name; }
    std::string runValue(LONG* result = nullptr) {
        using namespace registry;
        HKEY key = nullptr;
        LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, popquell::kRunKey, 0, KEY_READ, &key);
        std::string value;
        if (r == ERROR_SUCCESS) {
            char data[512] = {};
            DWORD size = sizeof data;
            DWORD type = 0;
            r = RegQueryValueExA(key, "Popquell", nullptr, &type, reinterpret_cast<BYTE*>(data),
                                 &size);
            if (r == ERROR_SUCCESS) {
                EXPECT_EQ(type, REG_SZ);
                value.assign(data, size);
            }
            RegCloseKey(key);
        }
        if (result != nullptr) *result = r;
        return value;
    }

    QTemporaryDir tmp_;
    fs::path root_;
    fs::path program_;
};

// --- the whitelist file --------------------------------------------------------------------

TEST_F(StoredState, AMissingWhitelistIsCreatedEmpty) {
    popquell::UrlList list;
    popquell::Load_Whitelist(file("Whitelst.txt"), list);
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(fs::exists(file("Whitelst.txt")));
    EXPECT_EQ(fs::file_size(file("Whitelst.txt")), 0u);
}

struct WhitelistCase {
    const char* name;
    std::string file;
    std::vector<std::string> entries;
    std::string written; // what Save_Whitelist writes back
};

class WhitelistFile : public StoredState, public testing::WithParamInterface<WhitelistCase> {};

TEST_P(WhitelistFile, ReadsEachTextOnceAndWritesItBackUnchanged) {
    put(file("Whitelst.txt"), GetParam().file);
    popquell::UrlList list;
    popquell::Load_Whitelist(file("Whitelst.txt"), list);
    EXPECT_EQ(list.entries(), GetParam().entries);
    ASSERT_TRUE(popquell::Save_Whitelist(file("Whitelst.txt"), list));
    EXPECT_EQ(slurp(file("Whitelst.txt")), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WhitelistFile,
    testing::Values(WhitelistCase{"Empty", "", {}, ""},
                    WhitelistCase{"Duplicates",
                                  "http://a/\r\nhttp://b/\r\nhttp://a/\r\n",
                                  {"http://a/", "http://b/"},
                                  "http://a/\r\nhttp://b/\r\n"},
                    WhitelistCase{"CommasQuotesBlanks",
                                  "http://x/?a=1,2&q=\"hi there\"\r\n 'quoted', with blanks \r\n",
                                  {"http://x/?a=1,2&q=\"hi there\"", " 'quoted', with blanks "},
                                  "http://x/?a=1,2&q=\"hi there\"\r\n 'quoted', with blanks \r\n"},
                    WhitelistCase{"NoLastLineEnd",
                                  "http://a/\r\nhttp://b/",
                                  {"http://a/", "http://b/"},
                                  "http://a/\r\nhttp://b/\r\n"},
                    WhitelistCase{"LineFeedsOnly",
                                  "http://a/\nhttp://b/\n",
                                  {"http://a/", "http://b/"},
                                  "http://a/\r\nhttp://b/\r\n"},
                    WhitelistCase{"CaseKeptApart",
                                  "http://A/\r\nhttp://a/\r\n",
                                  {"http://A/", "http://a/"},
                                  "http://A/\r\nhttp://a/\r\n"},
                    WhitelistCase{"EmptyLinesAreNoEntries",
                                  "\r\nhttp://a/\r\n\r\n\n\r\nhttp://b/\r\n",
                                  {"http://a/", "http://b/"},
                                  "http://a/\r\nhttp://b/\r\n"},
                    WhitelistCase{"EightBitBytes",
                                  "http://caf\xe9/\r\n",
                                  {"http://caf\xe9/"},
                                  "http://caf\xe9/\r\n"}),
    [](const testing::TestParamInfo<WhitelistCase>& i) { return std::string(i.param.name); });

// --- the counters file ---------------------------------------------------------------------

struct CountersCase {
    const char* name;
    std::string file;
    popquell::Counters expected;
};

class CountersFile : public StoredState, public testing::WithParamInterface<CountersCase> {};

TEST_P(CountersFile, ReadsTheNumbersUntilOneIsNotAWhole16BitNumber) {
    put(file("system.dat"), GetParam().file);
    popquell::Counters c;
    popquell::Load_Counters(file("system.dat"), c);
    const auto& e = GetParam().expected;
    EXPECT_EQ(c.Launch_Count, e.Launch_Count);
    EXPECT_EQ(c.Blocked_Total, e.Blocked_Total);
    EXPECT_EQ(c.Reminder_Flag, e.Reminder_Flag);
    EXPECT_EQ(c.Notify_Flag, e.Notify_Flag);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CountersFile,
    testing::Values(CountersCase{"AsWritten", "3,17,0,1\r\n", {3, 17, 0, 1}},
                    CountersCase{"Empty", "", {0, 0, 0, 0}},
                    CountersCase{"OneField", "5\r\n", {5, 0, 0, 0}},
                    CountersCase{"NotANumber", "5,x,1,1\r\n", {5, 0, 0, 0}},
                    CountersCase{"Beyond16Bits", "5,40000,1,1\r\n", {5, 0, 0, 0}},
                    CountersCase{"Fraction", "5,2.5,1,1\r\n", {5, 0, 0, 0}},
                    CountersCase{"Blanks", " 3 , 17 ,0,1", {3, 17, 0, 1}},
                    CountersCase{"OneALine", "3\r\n17\r\n0\r\n1\r\n", {3, 17, 0, 1}},
                    CountersCase{"Limits", "32767,32767,1,0\r\n", {32767, 32767, 1, 0}},
                    CountersCase{"NegativeLaunchCount", "-1,17,1,1\r\n", {0, 0, 0, 0}},
                    CountersCase{"NegativeTotal", "3,-32768,1,1\r\n", {3, 0, 0, 0}},
                    CountersCase{"NegativeFlag", "3,17,-1,1\r\n", {3, 17, 0, 0}}),
    [](const testing::TestParamInfo<CountersCase>& i) { return std::string(i.param.name); });

TEST_F(StoredState, AMissingCountersFileIsCreatedEmptyAndWrittenAsOneLine) {
    popquell::Counters c;
    popquell::Load_Counters(file("system.dat"), c);
    ASSERT_TRUE(fs::exists(file("system.dat")));
    EXPECT_EQ(fs::file_size(file("system.dat")), 0u);
    ASSERT_TRUE(popquell::Save_Counters(file("system.dat"), {3, 17, 0, 1}));
    EXPECT_EQ(slurp(file("system.dat")), "3,17,0,1\r\n");
}

TEST_F(StoredState, AFailedWriteKeepsThePreviousFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    put(file("system.dat"), "3,17,0,1\r\n");
    put(file("Whitelst.txt"), "http://a/\r\n");
    fs::permissions(program_, fs::perms::owner_read | fs::perms::owner_exec);
    popquell::UrlList list;
    list.append("http://b/");
    EXPECT_FALSE(popquell::Save_Counters(file("system.dat"), {4, 18, 0, 1}));
    EXPECT_FALSE(popquell::Save_Whitelist(file("Whitelst.txt"), list));
    fs::permissions(program_, fs::perms::owner_all);
    EXPECT_EQ(slurp(file("system.dat")), "3,17,0,1\r\n");
    EXPECT_EQ(slurp(file("Whitelst.txt")), "http://a/\r\n");
}

TEST_F(StoredState, AWriteCutShortKeepsThePreviousFile) {
    // A file size limit makes the write fail part way, as a full disk would.
    put(file("Whitelst.txt"), "http://a/\r\n");
    popquell::UrlList list;
    list.append(std::string(4096, 'x'));
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = popquell::Save_Whitelist(file("Whitelst.txt"), list);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_EQ(slurp(file("Whitelst.txt")), "http://a/\r\n");
}

TEST_F(StoredState, AWriteIntoAMissingFolderFails) {
    EXPECT_FALSE(popquell::Save_Counters(root_ / "gone" / "system.dat", {}));
}

// --- settings ------------------------------------------------------------------------------

TEST_F(StoredState, SettingsReadZeroWhenAbsentOrNotZeroOrOne) {
    const std::string ini = (root_ / "settings.ini").string();
    put(ini, "[Options]\nStartUp=1\nHideOnStart=yes\nPlaySound=2\n");
    popquell::Settings settings(ini);
    EXPECT_EQ(settings.read("StartUp"), 1);
    EXPECT_EQ(settings.read("HideOnStart"), 0);
    EXPECT_EQ(settings.read("PlaySound"), 0);
    EXPECT_EQ(settings.read("Other"), 0);

    ASSERT_TRUE(settings.write({0, 1, 1}));
    const auto o = popquell::Settings(ini).read();
    EXPECT_EQ(o.chkStartUp, 0);
    EXPECT_EQ(o.chkHideOnStart, 1);
    EXPECT_EQ(o.Play_Sound, 1);
    const std::string text = slurp(ini);
    EXPECT_NE(text.find("[Options]"), std::string::npos);
    EXPECT_NE(text.find("HideOnStart=1"), std::string::npos);
}

TEST_F(StoredState, TheUsersSettingsLiveInTheirConfigFolder) {
    popquell::Settings settings;
    ASSERT_TRUE(settings.write({1, 0, 1}));
    EXPECT_TRUE(fs::exists(root_ / "config" / "Popquell" / "Popquell.ini"));
}

// --- the Run value -------------------------------------------------------------------------

TEST_F(StoredState, TheRunValueIsTheProgramPathWithoutQuotesAndGoesWhenOff) {
    const std::string path = (program_ / "popquell").string();
    ASSERT_TRUE(popquell::Set_Run_Entry(true, path));
    EXPECT_EQ(runValue(), path + '\0') << "REG_SZ data counts its terminating zero";
    EXPECT_TRUE(fs::exists(root_ / "config" / "autostart" / "Popquell.desktop"));

    ASSERT_TRUE(popquell::Set_Run_Entry(false, path));
    LONG result = 0;
    runValue(&result);
    EXPECT_EQ(result, registry::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(root_ / "config" / "autostart" / "Popquell.desktop"));
    EXPECT_TRUE(popquell::Set_Run_Entry(false, path)) << "an absent value is no error";
}

TEST_F(StoredState, OffOnAFreshRegistryIsNoError) {
    EXPECT_TRUE(popquell::Set_Run_Entry(false, "/x/popquell"));
}

TEST_F(StoredState, ADamagedRegistryLeavesTheRunValueAsItWas) {
    fs::create_directories(root_ / "registry");
    put(root_ / "registry" / "HKEY_CURRENT_USER.reg", "this is no hive\n");
    EXPECT_FALSE(popquell::Set_Run_Entry(true, "/x/popquell"));
    EXPECT_EQ(slurp(root_ / "registry" / "HKEY_CURRENT_USER.reg"), "this is no hive\n");
}

// --- start-up and exit ---------------------------------------------------------------------

class StartAndExit : public StoredState {
protected:
    std::unique_ptr<popquell::Session> session() {
        settings_ = std::make_unique<popquell::Settings>((root_ / "settings.ini").string());
        return std::make_unique<popquell::Session>(
            popquell::ProgramPlace{program_, (program_ / "popquell").string()}, browser_, keys_,
            sound_, ui_, *settings_);
    }

    scripted::Browser browser_;
    scripted::Keys keys_;
    scripted::Sound sound_;
    scripted::Ui ui_;
    std::unique_ptr<popquell::Settings> settings_;
};

TEST_F(StartAndExit, AFirstStartInAnEmptyFolderTakesTheDefaults) {
    auto s = session();
    EXPECT_TRUE(s->startUp());
    EXPECT_EQ(slurp(file("system.dat")), "1,0,1,1\r\n");
    EXPECT_TRUE(fs::exists(file("Whitelst.txt")));
    EXPECT_EQ(s->options.chkStartUp, 1);
    EXPECT_EQ(s->options.chkHideOnStart, 1);
    EXPECT_EQ(s->filter.Play_Sound, 1);
    EXPECT_TRUE(s->filter.Blocking_Enabled);
    EXPECT_TRUE(s->First_Paint);
    EXPECT_EQ(popquell::Settings((root_ / "settings.ini").string()).read("StartUp"), 0)
        << "the new options are stored at exit only";
}

// Without the agreement on screen, a first start turns nothing on and stays a first start; the
// damaged or missing counters file is then written with a launch count of 0.
TEST_F(StartAndExit, AFirstStartWithoutTheAgreementTakesNoOptionsAndStaysFirst) {
    for (const char* counters : std::initializer_list<const char*>{"", "bad\r\n", nullptr}) {
        fs::remove(file("system.dat"));
        if (counters != nullptr) put(file("system.dat"), counters);
        auto s = session();
        EXPECT_TRUE(s->startUp(false));
        EXPECT_EQ(s->options.chkStartUp, 0);
        EXPECT_EQ(s->options.chkHideOnStart, 0);
        const auto saved = s->exitSequence();
        EXPECT_TRUE(saved.runEntrySet);
        EXPECT_EQ(slurp(file("system.dat")), "0,0,1,1\r\n");
        EXPECT_EQ(runValue(), "");
        EXPECT_FALSE(fs::exists(root_ / "config" / "autostart" / "Popquell.desktop"));
        EXPECT_TRUE(session()->startUp()) << "the windowed start after it is a first start";
    }
}

// A whitelist of any length comes back from a run byte for byte.
TEST_F(StartAndExit, AWhitelistOfAHundredThousandLinesSurvivesARunUnchanged) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "http://site" + std::to_string(i) + ".example/\r\n";
    put(file("Whitelst.txt"), text);
    put(file("system.dat"), "3,0,0,0\r\n");
    auto s = session();
    s->startUp();
    EXPECT_EQ(s->filter.lstWhiteList.count(), 100000);
    EXPECT_TRUE(In_List(s->filter.lstWhiteList, "http://site99999.example/"));
    EXPECT_TRUE(s->exitSequence().whitelistSaved);
    EXPECT_EQ(slurp(file("Whitelst.txt")), text);
}

TEST_F(StartAndExit, AnEmptyCountersFileIsAFirstStart) {
    put(file("system.dat"), "");
    EXPECT_TRUE(session()->startUp());
}

TEST_F(StartAndExit, ALaterStartKeepsTheStoredStateAndRaisesTheLaunchCount) {
    put(file("system.dat"), "3,17,0,1\r\n");
    put(file("Whitelst.txt"), "http://a/\r\n");
    put(root_ / "settings.ini", "[Options]\nStartUp=0\nHideOnStart=1\nPlaySound=0\n");
    auto s = session();
    EXPECT_FALSE(s->startUp());
    EXPECT_EQ(slurp(file("system.dat")), "4,17,0,1\r\n");
    EXPECT_EQ(ui_.totalText, "17");
    EXPECT_EQ(s->filter.Reminder_Flag, 0);
    EXPECT_EQ(s->filter.Notify_Flag, 1);
    EXPECT_EQ(s->filter.Play_Sound, 0);
    EXPECT_EQ(s->options.chkHideOnStart, 1);
    EXPECT_EQ(s->filter.lstWhiteList.entries(), std::vector<std::string>{"http://a/"});
}

TEST_F(StartAndExit, TheLaunchCountStaysAtItsLimit) {
    put(file("system.dat"), "32767,0,0,0\r\n");
    EXPECT_FALSE(session()->startUp());
    EXPECT_EQ(slurp(file("system.dat")), "32767,0,0,0\r\n");
}

TEST_F(StartAndExit, EditsReachTheFilesAtExitOnly) {
    put(file("system.dat"), "3,17,0,1\r\n");
    auto s = session();
    s->startUp();
    std::string box = "http://added.example/";
    s->filter.Add_URL_Click(box);
    s->filter.setTotal(0);
    s->options.chkStartUp = 1;
    s->filter.Play_Sound = 1;
    EXPECT_EQ(slurp(file("Whitelst.txt")), "");
    EXPECT_EQ(slurp(file("system.dat")), "4,17,0,1\r\n");

    const auto r = s->exitSequence();
    EXPECT_TRUE(r.whitelistSaved && r.countersSaved && r.settingsSaved && r.runEntrySet);
    EXPECT_EQ(slurp(file("Whitelst.txt")), "http://added.example/\r\n");
    EXPECT_EQ(slurp(file("system.dat")), "4,0,0,1\r\n");
    const auto o = popquell::Settings((root_ / "settings.ini").string()).read();
    EXPECT_EQ(o.chkStartUp, 1);
    EXPECT_EQ(o.Play_Sound, 1);
    EXPECT_EQ(runValue(), (program_ / "popquell").string() + '\0');

    s->options.chkStartUp = 0;
    s->exitSequence();
    LONG result = 0;
    runValue(&result);
    EXPECT_EQ(result, registry::ERROR_FILE_NOT_FOUND);
}

TEST_F(StartAndExit, DecliningTheAgreementMakesTheNextStartAFirstStartAgain) {
    auto s = session();
    ASSERT_TRUE(s->startUp());
    s->Terms_Disagree();
    s->exitSequence();
    EXPECT_EQ(slurp(file("system.dat")), "0,0,1,1\r\n");
    EXPECT_TRUE(session()->startUp());
}

// A file that cannot be read is never written over: not at start-up, not at exit.
struct UnreadableCase {
    const char* name;
    const char* file;
    bool folder; // a folder in its place; else a file without read permission
};

class UnreadableFile : public StartAndExit, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFile, IsLeftAsItIsAndSaidOnce) {
    const auto& c = GetParam();
    const bool whitelist = std::string(c.file) == "Whitelst.txt";
    const char* other = whitelist ? "system.dat" : "Whitelst.txt";
    put(file(other), whitelist ? "3,17,0,1\r\n" : "http://a/\r\n");
    if (c.folder) {
        fs::create_directory(file(c.file));
    } else {
        if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
        put(file(c.file), whitelist ? "http://mine/\r\n" : "3,17,0,1\r\n");
        fs::permissions(file(c.file), fs::perms::owner_write);
    }
    auto s = session();
    s->startUp();
    ASSERT_EQ(s->unreadable().size(), 1u);
    EXPECT_NE(s->unreadable()[0].find(file(c.file).string()), std::string::npos);
    const auto r = s->exitSequence();
    EXPECT_EQ(r.whitelistSaved, !whitelist);
    EXPECT_EQ(r.countersSaved, whitelist);
    if (c.folder) {
        EXPECT_TRUE(fs::is_directory(file(c.file)));
    } else {
        fs::permissions(file(c.file), fs::perms::owner_all);
        EXPECT_EQ(slurp(file(c.file)), whitelist ? "http://mine/\r\n" : "3,17,0,1\r\n");
    }
    // The readable file of the two is written as usual.
    EXPECT_EQ(slurp(file(other)), whitelist ? "4,17,0,1\r\n" : "http://a/\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFile,
    testing::Values(UnreadableCase{"WhitelistFolder", "Whitelst.txt", true},
                    UnreadableCase{"CountersFolder", "system.dat", true},
                    UnreadableCase{"WhitelistNoPermission", "Whitelst.txt", false},
                    UnreadableCase{"CountersNoPermission", "system.dat", false}),
    [](const testing::TestParamInfo<UnreadableCase>& i) { return std::string(i.param.name); });

} // namespace
