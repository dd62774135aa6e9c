// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <set>

#include "support.h"
#include "vexsetup/files.h"
#include "vexsetup/install.h"
#include "vexsetup/launchers.h"
#include "vexsetup/manifest.h"
#include "vexsetup/registry_access.h"

namespace vexsetup::testing {
namespace {

const char* const kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kCopyFailed =
    "There was an error copying the program over.\r\rBe sure you have closed any previous version "
    "of the program "
    "that is running on your system,\r\rand be sure you have adequate disk space.";

class Install : public Sandbox {
protected:
    ScriptedUi ui;
    RecordingDesktop desktop;
    vexsetup::Setup setup{{}, ui, desktop};
    fs::path installDir, windowsDir, programsDir, desktopDir;

    void SetUp() override {
        Sandbox::SetUp();
        installDir = root / "Program Files/Quillon/Vexclean";
        windowsDir = root / "windows";
        programsDir = root / "programs";
        desktopDir = root / "desktop";
        SetupState& s = setup.state;
        s.ExtractDir = ExtractDir();
        s.InstallDir = installDir.string();
        s.WindowsDir = windowsDir.string();
        s.ProgramsDir = programsDir.string();
        s.DesktopDir = desktopDir.string();
        s.NewsAbsent = true;
        s.AddDesktopIcon = true;
        s.AddStartMenuLinks = true;
    }

    // Every package file and the two data files, each holding its own name.
    void Package() {
        for (const std::string& name : PackageList(true)) WriteFile(extract / name, name);
        WriteFile(extract / "masters.mst", "masters.mst");
        WriteFile(extract / "version.ver", "version.ver");
    }

    std::string Product(const std::string& name) {
        return GetRegistryString(HKEY_CURRENT_USER, kProductKey, name);
    }

    void TearDown() override {
        mount.Unmount();
        Sandbox::TearDown();
    }
    ScratchMount mount;
};

// ---- product settings ----

TEST_F(Install, SettingsOnAFreshMachine) {
    setup.state.InstallDir = "/opt/Q";
    EXPECT_TRUE(WriteProductSettings(setup.state));
    EXPECT_EQ(Product("id"), "/opt/Q");
    // The log-on entry waits until the program is in place.
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kRunKey, "Vexclean"));
    EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "pp"));
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "pp"));
    EXPECT_EQ(GetRegistryInteger(HKEY_CURRENT_USER, kProductKey, "ot"), 0);
    for (const char* name : {"news", "mp", "sm", "sr", "scaf", "ssda", "hp"})
        EXPECT_TRUE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, name)) << name;
    double written =
        std::get<DateTime>(GetRegistryValue(HKEY_CURRENT_USER, kProductKey, varDate, "lupdt")).days;
    EXPECT_NEAR(written, CurrentDateTime().days, 1.0 / 1440);
    EXPECT_EQ(Product("hpd"), "");
    EXPECT_EQ(GetRegistryInteger(HKEY_CURRENT_USER, kProductKey, "hpt"), 1);
}

TEST_F(Install, SettingsOverAnExistingProductKeyChangeOnlyTheAlwaysValues) {
    const std::pair<const char*, RegistryValue> earlier[] = {{"ot", std::int32_t{4}},
                                                             {"news", false},
                                                             {"lupdt", DateTime{40000.5}},
                                                             {"mp", false},
                                                             {"sm", false},
                                                             {"sr", false},
                                                             {"scaf", false},
                                                             {"ssda", false},
                                                             {"hp", false},
                                                             {"pp", true}};
    for (auto& [name, value] : earlier) {
        int type = std::holds_alternative<std::int32_t>(value) ? varInteger
                   : std::holds_alternative<DateTime>(value)   ? varDate
                                                               : varBoolean;
        SetRegistryValue(HKEY_CURRENT_USER, kProductKey, true, value, name, type);
    }
    SetRegistryValue(HKEY_CURRENT_USER, kBrowserKey, true, std::string("http://home.example/"),
                     "Start Page", varString);
    setup.state.InstallDir = "/opt/New";
    EXPECT_TRUE(WriteProductSettings(setup.state));
    EXPECT_EQ(Product("id"), "/opt/New");
    EXPECT_FALSE(GetRegistryBool(HKEY_CURRENT_USER, kProductKey, "pp"));
    for (auto& [name, value] : earlier) {
        if (std::string(name) == "pp") continue;
        int type = std::holds_alternative<std::int32_t>(value) ? varInteger
                   : std::holds_alternative<DateTime>(value)   ? varDate
                                                               : varBoolean;
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, kProductKey, type, name), value) << name;
    }
    // "hp" existed, so the start page is neither read nor trimmed.
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "hpd"));
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kBrowserKey, "Start Page"),
              "http://home.example/");
}

struct RunEntryCase {
    const char* name;
    std::string folder;  // under the sandbox
    std::string command; // the Run value, {} standing for the install folder ('"' as \")
    bool viaEnv;         // the autostart entry starts the program through env
};

class RunEntry : public Install, public ::testing::WithParamInterface<RunEntryCase> {};

// The log-on entry starts the program in any folder, and its autostart mirror passes validation.
TEST_P(RunEntry, AutostartStartsTheProgramInAnyFolder) {
    const std::string dir = (root / GetParam().folder).string();
    setup.state.InstallDir = dir;
    EXPECT_TRUE(WriteRunEntry(setup.state));
    std::string escaped;
    for (char c : dir) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    std::string expected = GetParam().command;
    expected.replace(expected.find("{}"), 2, escaped);
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kRunKey, "Vexclean"), expected);
    const fs::path entry = home / ".config/autostart/Vexclean.desktop";
    EXPECT_EQ(DesktopFileProblems(entry), "");
    std::vector<std::string> argv = {dir + "/Vexclean.exe", "/0"};
    if (GetParam().viaEnv) argv.insert(argv.begin(), "/usr/bin/env");
    EXPECT_EQ(ParseExec(ReadDesktopEntry(entry)["Exec"]), argv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunEntry,
    ::testing::Values(
        RunEntryCase{"plain", "Vexclean", "{}/Vexclean.exe /0", false},
        RunEntryCase{"blanks", "Program Files/Quillon Vexclean", "\"{}/Vexclean.exe\" /0", false},
        RunEntryCase{"non_ascii", "Überall/Vexclean", "{}/Vexclean.exe /0", false},
        RunEntryCase{"both", "Programme/Quillon Vexclean ü", "\"{}/Vexclean.exe\" /0", false},
        RunEntryCase{"double_quote", "Say \"hi\" there/Vexclean",
                     "/usr/bin/env \"{}/Vexclean.exe\" /0", true},
        RunEntryCase{"percent", "100% sure/Vexclean", "/usr/bin/env \"{}/Vexclean.exe\" /0", true},
        RunEntryCase{"dollar_and_apostrophe", "Ann's $HOME/Vexclean", "\"{}/Vexclean.exe\" /0",
                     false}),
    [](const ::testing::TestParamInfo<RunEntryCase>& p) { return std::string(p.param.name); });

struct StartPageCase {
    std::optional<std::string> startPage;
    std::string hpd;
};

class StartPage : public Install, public ::testing::WithParamInterface<StartPageCase> {};

TEST_P(StartPage, OneTrailingSlashIsRemovedAndWrittenBack) {
    if (GetParam().startPage)
        SetRegistryValue(HKEY_CURRENT_USER, kBrowserKey, true, *GetParam().startPage, "Start Page",
                         varString);
    WriteProductSettings(setup.state);
    EXPECT_EQ(Product("hpd"), GetParam().hpd);
    EXPECT_EQ(GetRegistryInteger(HKEY_CURRENT_USER, kProductKey, "hpt"), 1);
    EXPECT_EQ(RegistryValueExists(HKEY_CURRENT_USER, kBrowserKey, "Start Page"),
              GetParam().startPage.has_value());
    if (GetParam().startPage) {
        EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, kBrowserKey, "Start Page"), GetParam().hpd);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPage,
                         ::testing::Values(StartPageCase{std::nullopt, ""}, StartPageCase{"", ""},
                                           StartPageCase{"/", ""},
                                           StartPageCase{"http://a.example/", "http://a.example"},
                                           StartPageCase{"http://a.example//", "http://a.example/"},
                                           StartPageCase{"http://a.example/x",
                                                         "http://a.example/x"}));

// ---- package and copy lists ----

TEST(PackageLists, WithAndWithoutNews) {
    std::vector<std::string> with = PackageList(true), without = PackageList(false);
    ASSERT_EQ(with.size(), 24u);
    ASSERT_EQ(without.size(), 23u);
    EXPECT_EQ(with[4], "unVexclean.exe");
    EXPECT_EQ(with[5], "Reseller.txt");
    EXPECT_EQ(with[6], "PelnorNews.htm");
    EXPECT_EQ(with[7], "Bt01.exe");
    EXPECT_EQ(with.back(), "icon_worm.gif");
    with.erase(with.begin() + 6);
    EXPECT_EQ(with, without);

    std::vector<std::string> copyWith = CopyList(true), copyWithout = CopyList(false);
    EXPECT_EQ(copyWith.size(), 22u);
    EXPECT_EQ(copyWithout.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(copyWith.begin(), copyWith.begin() + 5),
              (std::vector<std::string>{"Vexclean.exe", "file_id.diz", "readme.txt",
                                        "pelnorhelp.chm", "PelnorNews.htm"}));
    EXPECT_EQ(std::count(copyWithout.begin(), copyWithout.end(), "PelnorNews.htm"), 0);
}

// ---- the install routine ----

TEST_F(Install, FreshInstallMovesEveryFileIntoPlace) {
    Package();
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_FALSE(setup.state.InstallFailed);
    EXPECT_TRUE(ui.messages.empty());
    for (const std::string& name : CopyList(true))
        EXPECT_EQ(ReadFile(installDir / name), name) << name;
    EXPECT_EQ(ReadFile(windowsDir / "unVexclean.exe"), "unVexclean.exe");
    EXPECT_FALSE(fs::exists(installDir / "Reseller.txt"));
    // Nothing of the package is left in the extract folder.
    for (const std::string& name : PackageList(true))
        EXPECT_FALSE(fs::exists(extract / name)) << name;
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "mo"), "2");
}

TEST_F(Install, ExistingNewsIsNeitherCopiedNorDeleted) {
    Package();
    WriteFile(installDir / "PelnorNews.htm", "old news");
    setup.state.NewsAbsent = false;
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ReadFile(extract / "PelnorNews.htm"), "PelnorNews.htm");
    EXPECT_EQ(ReadFile(installDir / "PelnorNews.htm"), "old news");
}

TEST_F(Install, ReadOnlyTargetIsReplaced) {
    Package();
    WriteFile(installDir / "Vexclean.exe", "old");
    fs::permissions(installDir / "Vexclean.exe", fs::perms::owner_read);
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ReadFile(installDir / "Vexclean.exe"), "Vexclean.exe");
}

struct ModeCase {
    const char* file;   // relative to the install (or Windows) folder
    const char* source; // in the extract folder
    mode_t sourceMode;
    mode_t installed;
};

class InstalledModes : public Install, public ::testing::WithParamInterface<ModeCase> {};

// Whatever the extract folder's bits: programs run, documents are read, and no setuid, setgid or
// world-write bit comes along.
TEST_P(InstalledModes, ProgramsAre0755AndDocuments0644) {
    Package();
    const ModeCase& c = GetParam();
    ASSERT_EQ(::chmod((extract / c.source).c_str(), c.sourceMode), 0);
    ASSERT_TRUE(InstallFiles(setup));
    fs::path installed =
        std::string(c.source) == "unVexclean.exe" ? windowsDir / c.file : installDir / c.file;
    struct stat st {};
    ASSERT_EQ(::stat(installed.c_str(), &st), 0) << installed;
    EXPECT_EQ(st.st_mode & 07777, c.installed) << std::oct << (st.st_mode & 07777);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstalledModes,
                         ::testing::Values(ModeCase{"Vexclean.exe", "Vexclean.exe", 0600, 0755},
                                           ModeCase{"Bt01.exe", "Bt01.exe", 06777, 0755},
                                           ModeCase{"unVexclean.exe", "unVexclean.exe", 0644, 0755},
                                           ModeCase{"readme.txt", "readme.txt", 0444, 0644},
                                           ModeCase{"Image01.gif", "Image01.gif", 02777, 0644},
                                           ModeCase{"Masters/masters.mst", "masters.mst", 04755,
                                                    0644}));

// Running the setup again without the package (or with part of it) keeps what is installed.
TEST_F(Install, MissingSourcesKeepTheInstalledFiles) {
    Package();
    ASSERT_TRUE(InstallFiles(setup));
    for (const fs::path& p : fs::directory_iterator(extract)) fs::remove(p);
    WriteFile(extract / "readme.txt", "new readme");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadFile(installDir / "readme.txt"), "new readme");
    for (const std::string& name : CopyList(true))
        if (name != "readme.txt") {
            EXPECT_EQ(ReadFile(installDir / name), name) << name;
        }
    EXPECT_EQ(ReadFile(windowsDir / "unVexclean.exe"), "unVexclean.exe");
    EXPECT_EQ(ReadFile(installDir / "Masters/masters.mst"), "masters.mst");
}

// Installed names that already lead to the package's file keep it once the extract folder is emptied.
TEST_F(Install, LinksToTheSourceBecomeRealCopies) {
    Package();
    fs::create_directories(installDir);
    fs::create_symlink(extract / "readme.txt", installDir / "readme.txt");
    fs::create_hard_link(extract / "file_id.diz", installDir / "file_id.diz");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_FALSE(fs::is_symlink(installDir / "readme.txt"));
    EXPECT_EQ(ReadFile(installDir / "readme.txt"), "readme.txt");
    EXPECT_EQ(ReadFile(installDir / "file_id.diz"), "file_id.diz");
    EXPECT_FALSE(fs::exists(extract / "readme.txt"));
}

TEST_F(Install, MissingPackageFileIsSkippedSilentlyWithoutItsMenuEntry) {
    Package();
    fs::remove(extract / "pelnorhelp.chm");
    fs::remove(extract / "unVexclean.exe");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(fs::exists(installDir / "pelnorhelp.chm"));
    EXPECT_FALSE(fs::exists(windowsDir / "unVexclean.exe"));
    // No menu entry for a document that is not there.
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean/VexcleanHelp.desktop"));
    EXPECT_TRUE(fs::exists(programsDir / "Vexclean/ReadMe.desktop"));
    // The uninstaller's launcher names it as the program a menu must find, so no menu lists it.
    EXPECT_EQ(ReadDesktopEntry(programsDir / "Vexclean/Uninstall.desktop")["TryExec"],
              (windowsDir / "unVexclean.exe").string());
    EXPECT_TRUE(fs::exists(installDir / "readme.txt"));
}

struct CopyFailureCase {
    const char* name;
    ScratchMount::Kind kind;
    std::string reason; // the message's last line ends with it
    std::string named;  // what the message names, below the install folder
};

class CopyFailure : public Install, public ::testing::WithParamInterface<CopyFailureCase> {};

// Any file that cannot be put in place fails the install with the reason, and the extract folder
// keeps the whole package for another try.
TEST_P(CopyFailure, IsReportedWithTheReasonAndLosesNothing) {
    Package();
    WriteFile(extract / "Vexclean.exe",
              std::string(256 * 1024, 'x')); // more than the tiny folder holds
    std::string skip = mount.Make(installDir, GetParam().kind);
    if (!skip.empty()) GTEST_SKIP() << skip;
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_TRUE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_EQ(text.substr(0, kCopyFailed.size() + 2), kCopyFailed + "\r\r");
    std::string reason = GetParam().reason;
    if (::geteuid() != 0 && GetParam().kind == ScratchMount::Kind::ReadOnly)
        reason = "Permission denied";
    const fs::path named = GetParam().named.empty() ? installDir : installDir / GetParam().named;
    EXPECT_EQ(text.substr(kCopyFailed.size() + 2), named.string() + ": " + reason);
    EXPECT_EQ(ui.messages[0].caption, "Warning");
    EXPECT_EQ(text.find("Windows directory"), std::string::npos);
    for (const std::string& name : PackageList(true))
        EXPECT_TRUE(fs::exists(extract / name)) << name;
    EXPECT_FALSE(fs::exists(desktopDir / "Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFailure,
    ::testing::Values(CopyFailureCase{"read_only_folder", ScratchMount::Kind::ReadOnly,
                                      "Read-only file system", ""},
                      CopyFailureCase{"full_folder", ScratchMount::Kind::Tiny,
                                      "No space left on device", "Vexclean.exe"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Install, FolderInTheWayOfAFileFailsTheInstall) {
    Package();
    WriteFile(installDir / "readme.txt/inside", "x");
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_TRUE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find((installDir / "readme.txt").string() + ": "),
              std::string::npos);
    EXPECT_EQ(ReadFile(installDir / "readme.txt/inside"), "x");
    EXPECT_EQ(ReadFile(extract / "Vexclean.exe"), "Vexclean.exe"); // copied, but not yet taken away
}

TEST_F(Install, LogFileIsEmptiedByEveryInstall) {
    Package();
    WriteFile(installDir / "Logs/VexcleanLog.txt", "yesterday's scan");
    ASSERT_TRUE(InstallFiles(setup));
    ASSERT_TRUE(fs::is_regular_file(installDir / "Logs/VexcleanLog.txt"));
    EXPECT_EQ(fs::file_size(installDir / "Logs/VexcleanLog.txt"), 0u);
}

// A link in the log file's place is replaced, and the file it leads to keeps its content.
TEST_F(Install, LogFileLinkIsReplacedNotFollowed) {
    Package();
    WriteFile(root / "precious.txt", "keep me");
    fs::create_directories(installDir / "Logs");
    fs::create_symlink(root / "precious.txt", installDir / "Logs/VexcleanLog.txt");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ReadFile(root / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(installDir / "Logs/VexcleanLog.txt"));
    EXPECT_EQ(fs::file_size(installDir / "Logs/VexcleanLog.txt"), 0u);
}

// The launchers sit in a "Vexclean" submenu with the product's icon, which the icon theme finds.
TEST_F(Install, LaunchersFormASubmenuAndShowTheProductsIcon) {
    Package();
    programsDir = home / ".local/share/applications";
    setup.state.ProgramsDir = programsDir.string();
    ASSERT_TRUE(InstallFiles(setup));
    const fs::path icons = home / ".local/share/icons/hicolor";
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(icons))
        if (e.path().stem() == "vexclean" && e.path().parent_path().filename() == "apps")
            found.push_back(e.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(ReadFile(found[0]).find("<svg"), std::string::npos);
    std::vector<fs::path> launchers = {desktopDir / "Vexclean.desktop"};
    for (const auto& e : fs::directory_iterator(programsDir / "Vexclean")) launchers.push_back(e);
    for (const fs::path& launcher : launchers)
        EXPECT_EQ(ReadDesktopEntry(launcher)["Icon"], "vexclean") << launcher;

    const fs::path directory = home / ".local/share/desktop-directories/quillon-vexclean.directory";
    EXPECT_EQ(DesktopFileProblems(directory), "");
    EXPECT_EQ(ReadDesktopEntry(directory)["Name"], "Vexclean");
    EXPECT_EQ(ReadDesktopEntry(directory)["Icon"], "vexclean");
    const std::string menu =
        ReadFile(home / ".config/menus/applications-merged/quillon-vexclean.menu");
    EXPECT_NE(menu.find("<Name>Vexclean</Name>"), std::string::npos);
    EXPECT_NE(menu.find("<Directory>quillon-vexclean.directory</Directory>"), std::string::npos);
    for (const char* id : {"Vexclean-Vexclean.desktop", "Vexclean-VexcleanHelp.desktop",
                           "Vexclean-ReadMe.desktop", "Vexclean-Uninstall.desktop"})
        EXPECT_NE(menu.find(std::string("<Filename>") + id + "</Filename>"), std::string::npos)
            << id;
}

// Partial copies a killed run left are removed; a user's file that merely looks alike is kept.
TEST_F(Install, PartialCopiesOfAKilledRunAreRemoved) {
    Package();
    WriteFile(installDir / ".vexsetup-AbC123", "half a program");
    WriteFile(windowsDir / ".vexsetup-XyZ789", "half an uninstaller");
    WriteFile(installDir / ".vexsetup-notes.txt", "the user's");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_FALSE(fs::exists(installDir / ".vexsetup-AbC123"));
    EXPECT_FALSE(fs::exists(windowsDir / ".vexsetup-XyZ789"));
    EXPECT_TRUE(fs::exists(installDir / ".vexsetup-notes.txt"));
}

// A cancel during the copy takes back everything this run made; the progress counted every file.
TEST_F(Install, CancelDuringTheCopyLeavesNothingBehind) {
    Package();
    WriteFile(extract / "Bt01.exe", std::string(512 * 1024, 'b'));
    CopyProgress last;
    int calls = 0;
    EXPECT_FALSE(InstallFiles(setup, [&](const CopyProgress& p) {
        last = p;
        ++calls;
        return p.bytesDone < 300 * 1024; // cancelled in the middle of Bt01.exe
    }));
    EXPECT_TRUE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The installation was cancelled. Nothing was installed.");
    EXPECT_EQ(last.filesTotal, static_cast<int>(PackageList(true).size()) + 2);
    EXPECT_GT(last.bytesTotal, 512u * 1024);
    EXPECT_GT(calls, 4);
    EXPECT_FALSE(fs::exists(root / "Program Files"));
    EXPECT_FALSE(fs::exists(windowsDir));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quillon"));
    for (const std::string& name : PackageList(true))
        EXPECT_TRUE(fs::exists(extract / name)) << name;
}

// A reinstall over a completed one keeps the earlier list and adds to it; a failed reinstall
// puts the earlier list back and leaves the earlier install's files.
TEST_F(Install, ManifestGrowsWithAReinstallAndSurvivesAFailedOne) {
    Package();
    ASSERT_TRUE(InstallFiles(setup));
    auto first = Manifest::Load((installDir / kManifestName).string());
    ASSERT_TRUE(first && first->complete && first->fresh);
    EXPECT_NE(std::find(first->entries.begin(), first->entries.end(),
                        ManifestEntry{"file", {(installDir / "readme.txt").string()}}),
              first->entries.end());

    Package();
    setup.state.NewsAbsent = false;
    fs::remove(installDir / "Logs/VexcleanLog.txt"); // a folder where the log file belongs
    fs::create_directory(installDir / "Logs/VexcleanLog.txt");
    EXPECT_FALSE(InstallFiles(setup));
    auto after = Manifest::Load((installDir / kManifestName).string());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->entries, first->entries);
    EXPECT_TRUE(after->complete);
    EXPECT_EQ(ReadFile(installDir / "readme.txt"), "readme.txt");
}

TEST_F(Install, DataFoldersAndTheTwoDataFiles) {
    Package();
    WriteFile(installDir / "Masters/masters.mst", "old masters");
    fs::permissions(installDir / "Masters/masters.mst", fs::perms::owner_read);
    ASSERT_TRUE(InstallFiles(setup));
    for (const char* folder : {"Logs", "Masters", "Quarantine", "Temp", "Version"})
        EXPECT_TRUE(fs::is_directory(installDir / folder)) << folder;
    EXPECT_EQ(ReadFile(installDir / "Masters/masters.mst"), "masters.mst");
    EXPECT_EQ(ReadFile(installDir / "Version/version.ver"), "version.ver");
    EXPECT_FALSE(fs::exists(extract / "masters.mst"));
    EXPECT_FALSE(fs::exists(extract / "version.ver"));
}

struct DataFailureCase {
    const char* name;
    std::string blocked; // below the install folder: a file where a folder belongs, or a full one
    std::string reason;  // the message names blocked's path (or a file in it) with this reason
};

class DataFailure : public Install, public ::testing::WithParamInterface<DataFailureCase> {};

// A data folder or file that cannot be made fails the whole install: the reason on screen, what
// this run made taken away again, and the package kept for another try.
TEST_P(DataFailure, FailsTheInstallAndKeepsThePackage) {
    Package();
    const fs::path blocked = installDir / GetParam().blocked;
    std::string named = blocked.string();
    if (GetParam().blocked == "Masters") {
        std::string skip = mount.Make(blocked, ScratchMount::Kind::Tiny);
        if (!skip.empty()) GTEST_SKIP() << skip;
        WriteFile(extract / "masters.mst", std::string(256 * 1024, 'm'));
        named += "/masters.mst";
    } else {
        WriteFile(blocked, "a file where the folder belongs");
    }
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_TRUE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Failed to create required subdirectory entries. Installation "
                                   "is not complete.\rPlease examine your "
                                   "Windows directory permissions.\r\r" +
                                       named + ": " + GetParam().reason);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    for (const std::string& name : PackageList(true))
        EXPECT_TRUE(fs::exists(extract / name)) << name;
    EXPECT_TRUE(fs::exists(extract / "masters.mst"));
    EXPECT_FALSE(fs::exists(installDir / "Vexclean.exe"));
    EXPECT_FALSE(fs::exists(installDir / kManifestName));
    EXPECT_FALSE(fs::exists(desktopDir / "Vexclean.desktop"));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "id"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFailure,
                         ::testing::Values(DataFailureCase{"logs_is_a_file", "Logs", "File exists"},
                                           DataFailureCase{"no_space_for_masters", "Masters",
                                                           "No space left on device"}),
                         [](const ::testing::TestParamInfo<DataFailureCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(Install, EveryShortcutIsALauncherThatPassesValidation) {
    installDir = root / "Programme Übersicht/Quillon Vexclean"; // blanks and non-ASCII letters
    setup.state.InstallDir = installDir.string();
    Package();
    ASSERT_TRUE(InstallFiles(setup));
    struct Expected {
        fs::path file;
        std::string name;
        std::vector<std::string> exec;
        std::string tryExec;
    };
    const fs::path menu = programsDir / "Vexclean";
    const std::string program = (installDir / "Vexclean.exe").string();
    const Expected launchers[] = {
        {desktopDir / "Vexclean.desktop", "Vexclean", {program}, program},
        {menu / "Vexclean.desktop", "Vexclean", {program}, program},
        {menu / "VexcleanHelp.desktop",
         "Vexclean Help",
         {"xdg-open", (installDir / "pelnorhelp.chm").string()},
         ""},
        {menu / "ReadMe.desktop",
         "Read Me",
         {"xdg-open", (installDir / "readme.txt").string()},
         ""},
        {menu / "Uninstall.desktop",
         "Uninstall",
         {(windowsDir / "unVexclean.exe").string()},
         (windowsDir / "unVexclean.exe").string()},
    };
    for (const Expected& e : launchers) {
        SCOPED_TRACE(e.file.string());
        ASSERT_TRUE(fs::is_regular_file(e.file));
        EXPECT_EQ(DesktopFileProblems(e.file), "");
        auto entry = ReadDesktopEntry(e.file);
        EXPECT_EQ(entry["Type"], "Application");
        EXPECT_EQ(entry["Name"], e.name);
        EXPECT_EQ(ParseExec(entry["Exec"]), e.exec);
        EXPECT_EQ(entry["TryExec"], e.tryExec);
    }
    // Desktops start a launcher on the desktop only when it is marked executable and trusted.
    EXPECT_NE(fs::status(desktopDir / "Vexclean.desktop").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(desktop.trusted,
              std::vector<std::string>{(desktopDir / "Vexclean.desktop").string()});
    EXPECT_EQ(std::distance(fs::directory_iterator(menu), fs::directory_iterator()), 4);
}

TEST(LauncherExec, ArgumentsComeBackAsTheyWere) {
    const std::vector<std::vector<std::string>> commands = {
        {"/opt/plain/Vexclean.exe"},
        {"/opt/with blank/Vexclean.exe"},
        {"/opt/\"quoted\" $HOME `x` back\\slash/a.exe"},
        {"xdg-open", "/opt/100% sure/Read Me.txt"},
        {"/opt/Übersicht/ütf.exe", "="},
    };
    for (const auto& argv : commands)
        EXPECT_EQ(ParseExec(DesktopExecValue(argv)), argv) << DesktopExecValue(argv);
}

TEST_F(Install, EarlierProductsShortcutsAreRemovedAndExistingOnesReplaced) {
    Package();
    for (const char* name :
         {"Harrowix.lnk", "Mantelo.lnk", "Harrowix.desktop", "Mantelo.desktop", "Other.lnk"})
        WriteFile(desktopDir / name, "old");
    WriteFile(desktopDir / "Vexclean.desktop", "a plain file of the launcher's name");
    for (const char* folder : {"Mantelo", "Harrowix", "Vexclean"}) {
        for (const std::string& name : EarlierStartMenuShortcuts()) {
            WriteFile(programsDir / folder / name, "old");
            WriteFile(programsDir / folder / LauncherFileName(name.substr(0, name.size() - 4)),
                      "old");
        }
        WriteFile(programsDir / folder / "Keep.txt", "mine");
    }
    ASSERT_TRUE(InstallFiles(setup));
    for (const char* name : {"Harrowix.lnk", "Mantelo.lnk", "Harrowix.desktop", "Mantelo.desktop"})
        EXPECT_FALSE(fs::exists(desktopDir / name)) << name;
    EXPECT_TRUE(fs::exists(desktopDir / "Other.lnk"));
    EXPECT_EQ(ReadDesktopEntry(desktopDir / "Vexclean.desktop")["Name"], "Vexclean");
    for (const char* folder : {"Mantelo", "Harrowix"}) {
        EXPECT_EQ(
            std::distance(fs::directory_iterator(programsDir / folder), fs::directory_iterator()),
            1)
            << folder;
        EXPECT_TRUE(fs::exists(programsDir / folder / "Keep.txt"));
    }
    // In the product's own folder: the four launchers made anew, every other earlier name gone.
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(programsDir / "Vexclean"))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Keep.txt", "ReadMe.desktop", "Uninstall.desktop",
                                           "Vexclean.desktop", "VexcleanHelp.desktop"}));
    EXPECT_EQ(ReadDesktopEntry(programsDir / "Vexclean/ReadMe.desktop")["Name"], "Read Me");
}

TEST_F(Install, BothOptionsOffMakeNoShortcutAndTouchNoEarlierOne) {
    Package();
    setup.state.AddDesktopIcon = false;
    setup.state.AddStartMenuLinks = false;
    WriteFile(desktopDir / "Mantelo.desktop", "old");
    WriteFile(programsDir / "Harrowix/Harrowix.lnk", "old");
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(fs::exists(desktopDir / "Mantelo.desktop"));
    EXPECT_TRUE(fs::exists(programsDir / "Harrowix/Harrowix.lnk"));
    EXPECT_FALSE(fs::exists(desktopDir / "Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean"));
}

TEST_F(Install, StartMenuShortcutFailureIsReportedAndTheInstallGoesOn) {
    Package();
    WriteFile(programsDir / "Vexclean/ReadMe.desktop/blocker",
              "x"); // a folder of a launcher's name
    ASSERT_TRUE(InstallFiles(setup));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Failed to add program to the start menu. Continuing...");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_TRUE(fs::exists(programsDir / "Vexclean/VexcleanHelp.desktop"));
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean/Uninstall.desktop"));
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "mo"), "2");
}

// Without the folders' registry values the shortcuts have no place; they never go to the root folder.
TEST_F(Install, EmptyShortcutFoldersAreFailuresNotTheRootFolder) {
    Package();
    setup.state.ProgramsDir = "";
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_EQ(ui.messages.at(0).text, "Failed to add program to the start menu. Continuing...");

    Package();
    setup.state.DesktopDir = "";
    try {
        InstallFiles(setup);
        ADD_FAILURE() << "no error";
    } catch (const LauncherError& e) {
        EXPECT_EQ(std::string(e.what()), "There is no desktop folder to put the shortcut in.");
    }
}

struct DesktopFailureCase {
    const char* name;
    bool readOnlyDesktop; // else a folder stands where the launcher belongs
    std::string reason;
};

class DesktopFailure : public Install, public ::testing::WithParamInterface<DesktopFailureCase> {};

// The desktop launcher's failure stops the routine with a message a user can read: which file and
// why, never the library's own wording.
TEST_P(DesktopFailure, EscapesWithAReadableMessageAndStopsTheRoutine) {
    Package();
    if (GetParam().readOnlyDesktop) {
        std::string skip = mount.Make(desktopDir, ScratchMount::Kind::ReadOnly);
        if (!skip.empty()) GTEST_SKIP() << skip;
    } else {
        WriteFile(desktopDir / "Vexclean.desktop/blocker", "x");
    }
    std::string reason = GetParam().reason;
    if (::geteuid() != 0 && GetParam().readOnlyDesktop) reason = "Permission denied";
    try {
        InstallFiles(setup);
        ADD_FAILURE() << "no error";
    } catch (const LauncherError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create the shortcut " +
                                             (desktopDir / "Vexclean.desktop").string() + ": " +
                                             reason + ".");
    }
    EXPECT_FALSE(fs::exists(programsDir / "Vexclean"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kMakerKey));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopFailure,
    ::testing::Values(DesktopFailureCase{"folder_in_the_way", false, "File exists"},
                      DesktopFailureCase{"read_only_desktop", true, "Read-only file system"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- the install folder ----

const char* const kSameFolder = "You cannot extract files and install to the same directory.  "
                                "Please choose a different extract directory and "
                                "run setup again.";

struct SameFolderCase {
    const char* name;
    std::string suffix; // appended to the extract folder (without its trailing '/')
};

class ExtractFolder : public Install, public ::testing::WithParamInterface<SameFolderCase> {};

TEST_P(ExtractFolder, IsRefusedAsInstallFolder) {
    Package();
    setup.state.InstallDir = extract.string() + GetParam().suffix;
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_FALSE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kSameFolder);
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
    for (const std::string& name : PackageList(true)) EXPECT_EQ(ReadFile(extract / name), name);
}

// With a trailing separator the folder is still the extract folder: installing into it would
// delete every product file it copies onto itself.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractFolder,
                         ::testing::Values(SameFolderCase{"exact", ""},
                                           SameFolderCase{"trailing_slash", "/"},
                                           SameFolderCase{"two_trailing_slashes", "//"},
                                           SameFolderCase{"dot", "/."}),
                         [](const auto& p) { return std::string(p.param.name); });

// On a case-sensitive file system a name in other case is another folder; a link to the extract
// folder is the same one.
TEST_F(Install, ExtractFolderIsKnownByIdentityNotByName) {
    Package();
    fs::create_directory_symlink(extract, root / "link");
    setup.state.InstallDir = (root / "link").string();
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_EQ(ui.messages.at(0).text, kSameFolder);

    ui.messages.clear();
    setup.state.InstallDir = (root / "EXTRACT").string();
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ReadFile(root / "EXTRACT/readme.txt"), "readme.txt");
}

TEST_F(Install, InstallFolderAndItsParentsAreCreated) {
    Package();
    ASSERT_FALSE(fs::exists(root / "Program Files"));
    ASSERT_TRUE(InstallFiles(setup));
    EXPECT_TRUE(fs::is_directory(installDir));
}

TEST_F(Install, InstallFolderThatCannotBeMadeFailsTheCopyStage) {
    Package();
    WriteFile(root / "blocked", "a file where a folder is needed");
    setup.state.InstallDir = (root / "blocked/Vexclean").string();
    EXPECT_FALSE(InstallFiles(setup));
    EXPECT_TRUE(setup.state.InstallFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              kCopyFailed + "\r\r" + (root / "blocked/Vexclean").string() + ": Not a directory");
    EXPECT_EQ(ui.messages[0].caption, "Warning");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    for (const std::string& name : PackageList(true))
        EXPECT_TRUE(fs::exists(extract / name)) << name;
}

// ---- uninstall entries ----

TEST_F(Install, UninstallEntriesAndTheEarlierProductsRemoved) {
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const char* product : {"Mantelo", "Harrowix"}) {
            std::string key = std::string(kUninstall) + product;
            SetRegistryValue(hive, key, true, std::string("x"), "Displayname", varString);
            SetRegistryValue(hive, key, true, std::string("x"), "UninstallString", varString);
            SetRegistryValue(hive, key + "\\Sub", true, true, "b", varBoolean);
            SetRegistryValue(hive, std::string("Software\\Quillon\\") + product + "\\Deep", true,
                             true, "b", varBoolean);
        }
    }
    SetRegistryValue(HKEY_CURRENT_USER, "Software\\Quillon\\Other", true, true, "b", varBoolean);
    setup.state.WindowsDir = "/w";
    WriteUninstallEntries(setup.state);
    std::string key = std::string(kUninstall) + "Vexclean";
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, key, "Displayname"), "Vexclean");
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, key, "UninstallString"), "/w/unVexclean.exe");
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const char* product : {"Mantelo", "Harrowix"}) {
            EXPECT_FALSE(RegistryKeyExists(hive, std::string(kUninstall) + product)) << product;
            EXPECT_FALSE(RegistryKeyExists(hive, std::string("Software\\Quillon\\") + product))
                << product;
        }
    }
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quillon\\Other"));
}

TEST_F(Install, UninstallEntriesWithoutEarlierProducts) {
    WriteUninstallEntries(setup.state);
    EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "Vexclean",
                                "UninstallString"),
              windowsDir.string() + "/unVexclean.exe");
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quillon"));
}

} // namespace
} // namespace vexsetup::testing
