// SPDX-License-Identifier: MIT
// The reg tool, run as a subprocess.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <thread>

#include "support.h"

using testsupport::readFile;
using testsupport::RunResult;
using testsupport::writeFile;

namespace {

class RegTool : public ::testing::Test {
protected:
    testsupport::TempEnvironment env;

    RunResult reg(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), REG_BIN);
        return testsupport::run(args, input);
    }
    // Runs a command that must succeed.
    void ok(const std::vector<std::string>& args) {
        RunResult r = reg(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "The operation completed successfully.\n");
    }
    // A failure is exit code 1 and exactly one line on stderr.
    std::string fails(const std::vector<std::string>& args, const std::string& input = {}) {
        RunResult r = reg(args, input);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
        return r.err;
    }
    // Answering no is a choice, not a failure: exit code 0, nothing on stderr.
    void cancelled(const std::vector<std::string>& args, const std::string& input) {
        RunResult r = reg(args, input);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("The operation was canceled by the user."), std::string::npos);
    }
};

const std::string kKey = "HKCU\\Software\\Examply\\Sweepapp";

TEST_F(RegTool, AddThenQueryPrintsLikeRegExe) {
    ok({"add", kKey, "/v", "id", "/d", "/opt/Sweepapp", "/f"});
    ok({"add", "hkey_current_user\\software\\examply\\SWEEPAPP", "/v", "news", "/t", "REG_DWORD",
        "/d", "1", "/f"});
    ok({"add", kKey, "/v", "big", "/t", "reg_qword", "/d", "0x100000000", "/f"});
    ok({"add", kKey, "/v", "path", "/t", "REG_EXPAND_SZ", "/d", "%WINDIR%\\x", "/f"});
    ok({"add", kKey, "/v", "list", "/t", "REG_MULTI_SZ", "/d", "one\\0two words", "/f"});
    ok({"add", kKey, "/v", "lupdt", "/t", "REG_BINARY", "/d", "00a0E6", "/f"});
    ok({"add", kKey, "/ve", "/d", "default text", "/f"});
    ok({"add", kKey + "\\Sub"});
    RunResult r = reg({"query", kKey});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\nHKEY_CURRENT_USER\\Software\\Examply\\Sweepapp\n"
                     "    id    REG_SZ    /opt/Sweepapp\n"
                     "    news    REG_DWORD    0x1\n"
                     "    big    REG_QWORD    0x100000000\n"
                     "    path    REG_EXPAND_SZ    %WINDIR%\\x\n"
                     "    list    REG_MULTI_SZ    one\\0two words\n"
                     "    lupdt    REG_BINARY    00A0E6\n"
                     "    (Default)    REG_SZ    default text\n"
                     "\nHKEY_CURRENT_USER\\Software\\Examply\\Sweepapp\\Sub\n"
                     "\n");

    r = reg({"query", kKey, "/v", "NEWS"});
    EXPECT_EQ(r.out,
              "\nHKEY_CURRENT_USER\\Software\\Examply\\Sweepapp\n    news    REG_DWORD    0x1\n\n");
    r = reg({"query", "HKCU\\Software\\Examply", "/s"});
    EXPECT_NE(r.out.find("\nHKEY_CURRENT_USER\\Software\\Examply\\Sweepapp\\Sub\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    id    REG_SZ    /opt/Sweepapp\n"), std::string::npos);
    r = reg({"query", "HKCU\\Software", "/v", "id", "/s"});
    EXPECT_NE(r.out.find("End of search: 1 match(es) found.\n"), std::string::npos) << r.out;
}

TEST_F(RegTool, BadInputFailsWithOneLineAndChangesNothing) {
    ok({"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "7", "/f"});
    const std::string before = readFile(env.hive("HKEY_CURRENT_USER"));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", kKey},
        {"query", "HKCR\\Software"},
        {"query", "HKCU\\Software\\Nope"},
        {"query", kKey, "/v", "missing"},
        {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "4294967296", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "-1", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "12abc", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_BINARY", "/d", "zz", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_BINARY", "/d", "0x12", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/f"}, // a number needs /d
        {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "0x", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_MULTI_SZ", "/s", "##", "/d", "a##b", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_LINK", "/d", "a", "/f"},
        {"add", "HKCU\\", "/f"},
        {"add", "HKCU\\Software\\New\\\\", "/f"},
        {"delete", kKey, "/va", "/v", "n", "/f"},
        {"add", kKey, "/v", "n", "/t", "REG_WORD", "/d", "1", "/f"},
        {"add", kKey, "/v", "n", "/ve", "/f"},
        {"add", kKey, "/v"},
        {"add", "HKCU\\Software\\\\Bad", "/f"},
        {"delete", "HKCU\\Software\\Nope", "/f"},
        {"delete", kKey, "/v", "missing", "/f"},
        {"delete", "HKCU", "/f"},
        {"export", "HKCU\\Software\\Nope", env.root() + "/x.reg"},
        {"import", env.root() + "/none.reg"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        fails(args);
    }
    EXPECT_EQ(readFile(env.hive("HKEY_CURRENT_USER")), before);
}

TEST_F(RegTool, WithoutForceItAsks) {
    ok({"add", kKey, "/v", "n", "/d", "old", "/f"});
    cancelled({"add", kKey, "/v", "n", "/d", "new"}, "n\n");
    fails({"add", kKey, "/v", "n", "/d", "new"}, "");
    EXPECT_NE(reg({"query", kKey, "/v", "n"}).out.find("old"), std::string::npos);
    RunResult r = reg({"add", kKey, "/v", "n", "/d", "new"}, "yes\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Value n exists, overwrite(Yes/No)?"), std::string::npos);
    EXPECT_NE(reg({"query", kKey, "/v", "n"}).out.find("new"), std::string::npos);
    cancelled({"delete", kKey}, "n\n");
    EXPECT_EQ(reg({"delete", kKey}, "y\n").exitCode, 0);
    fails({"query", kKey});
}

TEST_F(RegTool, DeleteValueAndKeyTree) {
    ok({"add", kKey + "\\A\\B", "/v", "x", "/d", "1", "/f"});
    ok({"add", kKey, "/v", "x", "/d", "1", "/f"});
    ok({"delete", kKey, "/v", "X", "/f"});
    fails({"query", kKey, "/v", "x"});
    ok({"delete", "HKEY_CURRENT_USER\\software\\examply\\sweepapp", "/f"});
    fails({"query", kKey + "\\A\\B"});
    EXPECT_EQ(reg({"query", "HKCU\\Software\\Examply"}).exitCode, 0);
}

TEST_F(RegTool, ExportAndImportRoundTrip) {
    ok({"add", kKey, "/v", "id", "/d", "C:\\Program Files\\\"Vex\"", "/f"});
    ok({"add", kKey, "/v", "blob", "/t", "REG_BINARY", "/d", std::string(300, 'f'), "/f"});
    ok({"add", kKey, "/v", "list", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"});
    ok({"add", kKey + "\\Sub", "/v", "n", "/t", "REG_DWORD", "/d", "0xdeadbeef", "/f"});
    const std::string file = env.root() + "/vex.reg";
    ok({"export", kKey, file});
    const std::string exported =
        testsupport::readRegText(file); // as regedit writes: UTF-16LE, CRLF
    EXPECT_EQ(exported.rfind("Windows Registry Editor Version "
                             "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Examply\\Sweepapp]\r\n",
                             0),
              0u)
        << exported;
    EXPECT_NE(exported.find("\"id\"=\"C:\\\\Program Files\\\\\\\"Vex\\\"\"\r\n"), std::string::npos)
        << exported;
    EXPECT_NE(exported.find("\"n\"=dword:deadbeef\r\n"), std::string::npos);
    cancelled({"export", kKey, file}, "no\n"); // an existing file is not replaced unasked
    const std::string before = reg({"query", kKey, "/s"}).out;
    ok({"delete", kKey, "/f"});
    ok({"import", file});
    EXPECT_EQ(reg({"query", kKey, "/s"}).out, before);
}

// What an export leaves at a path that already holds something.
struct ExportTarget {
    const char* label;
    // Makes the target at path (in folder dir); returns what the test later checks through.
    std::function<void(const std::string& dir, const std::string& path)> make;
    bool succeeds;
    std::function<void(const std::string& dir, const std::string& path,
                       const std::string& exported)>
        check;
};

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

const std::string kOld = "old text\n";

const std::vector<ExportTarget> kExportTargets = {
    {"regular_file",
     [](const std::string&, const std::string& p) {
         writeFile(p, kOld);
         ::chmod(p.c_str(), 0644);
     },
     true,
     [](const std::string&, const std::string& p, const std::string& exported) {
         EXPECT_EQ(readFile(p), exported);
         EXPECT_EQ(modeOf(p) & 07777, 0644u);
     }},
    {"private_file_stays_private",
     [](const std::string&, const std::string& p) {
         writeFile(p, kOld);
         ::chmod(p.c_str(), 0600);
     },
     true,
     [](const std::string&, const std::string& p, const std::string& exported) {
         EXPECT_EQ(readFile(p), exported);
         EXPECT_EQ(modeOf(p) & 07777, 0600u);
     }},
    {"read_only_file_is_refused",
     [](const std::string&, const std::string& p) {
         writeFile(p, kOld);
         ::chmod(p.c_str(), 0444);
     },
     false,
     [](const std::string&, const std::string& p, const std::string&) {
         EXPECT_EQ(readFile(p), kOld);
         EXPECT_EQ(modeOf(p) & 07777, 0444u);
     }},
    {"symbolic_link_writes_the_file_it_names",
     [](const std::string& dir, const std::string& p) {
         std::filesystem::create_directories(dir + "/elsewhere");
         writeFile(dir + "/elsewhere/real.reg", kOld);
         ::chmod((dir + "/elsewhere/real.reg").c_str(), 0640);
         std::filesystem::create_symlink("elsewhere/real.reg", p);
     },
     true,
     [](const std::string& dir, const std::string& p, const std::string& exported) {
         EXPECT_TRUE(S_ISLNK(modeOf(p)));
         EXPECT_EQ(readFile(dir + "/elsewhere/real.reg"), exported);
         EXPECT_EQ(modeOf(dir + "/elsewhere/real.reg") & 07777, 0640u);
         EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/elsewhere"), {}), 1);
     }},
    {"dangling_link_creates_the_file_it_names",
     [](const std::string&, const std::string& p) {
         std::filesystem::create_symlink("made.reg", p);
     },
     true,
     [](const std::string& dir, const std::string& p, const std::string& exported) {
         EXPECT_TRUE(S_ISLNK(modeOf(p)));
         EXPECT_EQ(readFile(dir + "/made.reg"), exported);
     }},
    {"hard_link_keeps_both_names",
     [](const std::string& dir, const std::string& p) {
         writeFile(p, kOld);
         std::filesystem::create_hard_link(p, dir + "/other-name.reg");
     },
     true,
     [](const std::string& dir, const std::string& p, const std::string& exported) {
         EXPECT_EQ(readFile(p), exported);
         EXPECT_EQ(readFile(dir + "/other-name.reg"), exported);
         EXPECT_EQ(std::filesystem::hard_link_count(p), 2u);
     }},
    {"fifo_is_written_to",
     [](const std::string&, const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     true,
     [](const std::string& dir, const std::string& p, const std::string& exported) {
         EXPECT_TRUE(S_ISFIFO(modeOf(p)));
         EXPECT_EQ(readFile(dir + "/from-fifo"), exported);
     }},
    {"directory_is_refused",
     [](const std::string&, const std::string& p) { std::filesystem::create_directories(p); },
     false,
     [](const std::string&, const std::string& p, const std::string&) {
         EXPECT_TRUE(std::filesystem::is_empty(p));
     }},
};

class ExportTargets : public RegTool, public ::testing::WithParamInterface<ExportTarget> {};

TEST_P(ExportTargets, AreWrittenAsACommandWritingToAPathShould) {
    const ExportTarget& c = GetParam();
    ok({"add", kKey, "/v", "id", "/d", "/opt/Sweepapp", "/f"});
    const std::string reference = env.root() + "/reference.reg";
    ok({"export", kKey, reference});
    const std::string exported = readFile(reference);
    const std::string dir = env.root() + "/target";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/out.reg";
    c.make(dir, path);
    // A FIFO needs its reader before the writer can open it.
    std::thread reader;
    if (S_ISFIFO(modeOf(path)))
        reader = std::thread([&] { writeFile(dir + "/from-fifo", readFile(path)); });
    if (c.succeeds) {
        ok({"export", kKey, path, "/y"});
    } else {
        std::string err = fails({"export", kKey, path, "/y"});
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
    if (reader.joinable()) reader.join();
    c.check(dir, path, exported);
    // Nothing is left beside the target.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().rfind(".out.reg.", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportTargets, ::testing::ValuesIn(kExportTargets),
                         [](const testing::TestParamInfo<ExportTarget>& target) {
                             return std::string(target.param.label);
                         });

TEST_F(RegTool, AKilledExportLeavesTheOldFileOrTheNewOneAndNothingBeside) {
    // A large key makes each export take long enough to be killed in the middle of one.
    std::string bulk = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\"
                       "Examply\\Sweepapp]\n";
    for (int i = 0; i < 60; ++i)
        bulk += "\"v" + std::to_string(i) + "\"=\"" + std::string(100000, 'a') + "\"\n";
    writeFile(env.root() + "/bulk.reg", bulk);
    ok({"import", env.root() + "/bulk.reg"});
    const std::string dir = env.root() + "/out";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/vex.reg";
    writeFile(file, kOld);
    ::chmod(file.c_str(), 0600);
    const std::string complete = env.root() + "/complete.reg";
    ok({"export", kKey, complete});
    const std::string exported = readFile(complete);
    int killedEarly = 0;
    for (int round = 0; round < 12; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(REG_BIN, REG_BIN, "export", kKey.c_str(), file.c_str(), "/y", nullptr);
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 15 * round));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killedEarly;
        const std::string now = readFile(file);
        EXPECT_TRUE(now == kOld || now == exported) << "round " << round << ": " << now.size();
        EXPECT_EQ(modeOf(file) & 07777, 0600u);
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path(), file);
    }
    EXPECT_GT(killedEarly, 0);
}

TEST_F(RegTool, ImportsRegeditFilesWithDeletionsAndContinuations) {
    ok({"add", kKey, "/v", "gone", "/d", "1", "/f"});
    ok({"add", "HKLM\\Software\\Examply\\Mantelo\\Sub", "/f"});
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                       "; a comment\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Examply\\Sweepapp]\r\n"
                       "\"gone\"=-\r\n"
                       "\"path\"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,\\\r\n"
                       "  00,00\r\n"
                       "@=\"d\"\r\n"
                       "[-HKEY_LOCAL_MACHINE\\Software\\Examply\\Mantelo]\r\n";
    // regedit writes UTF-16LE with a byte order mark.
    std::string wide = "\xFF\xFE";
    for (char c : text) wide += std::string{c, '\0'};
    writeFile(env.root() + "/in.reg", wide);
    ok({"import", env.root() + "/in.reg"});
    RunResult r = reg({"query", kKey});
    EXPECT_EQ(r.out.find("gone"), std::string::npos);
    EXPECT_NE(r.out.find("    path    REG_EXPAND_SZ    %WINDIR%\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    (Default)    REG_SZ    d\n"), std::string::npos);
    fails({"query", "HKLM\\Software\\Examply\\Mantelo"});
}

TEST_F(RegTool, ImportsEscapesUtf8AndRegedit4Text) {
    struct Case {
        const char* label;
        std::string file;
        std::string exported; // the value line our export then holds
    };
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Examply\\Sweepapp]\r\n";
    for (const Case& c : {
             Case{"line breaks",
                  "Windows Registry Editor Version 5.00\r\n" + key + "\"v\"=\"a\\nb\\r\\\\n\"\r\n",
                  "\"v\"=\"a\\nb\\r\\\\n\""},
             Case{"UTF-8 without a byte order mark",
                  "Windows Registry Editor Version 5.00\n" + key +
                      "\"caf\xC3\xA9\"=\"\xE2\x82\xAC\"\n",
                  "\"caf\xC3\xA9\"=\"\xE2\x82\xAC\""},
             Case{"REGEDIT4 is Windows-1252", "REGEDIT4\r\n" + key + "\"caf\xE9\"=\"\x80\"\r\n",
                  "\"caf\xC3\xA9\"=\"\xE2\x82\xAC\""},
             Case{"REGEDIT4 string data in hex",
                  "REGEDIT4\r\n" + key + "\"v\"=hex(2):25,e9,25,00\r\n",
                  "\"v\"=hex(2):25,00,e9,00,25,00,00,00"},
         }) {
        SCOPED_TRACE(c.label);
        reg({"delete", kKey, "/f"});
        writeFile(env.root() + "/in.reg", c.file);
        ok({"import", env.root() + "/in.reg"});
        ok({"export", kKey, env.root() + "/out.reg", "/y"});
        EXPECT_NE(
            testsupport::readRegText(env.root() + "/out.reg").find("\r\n" + c.exported + "\r\n"),
            std::string::npos)
            << testsupport::readRegText(env.root() + "/out.reg");
    }
}

TEST_F(RegTool, ABadImportNamesItsLineAndChangesNothing) {
    ok({"add", kKey, "/v", "keep", "/d", "1", "/f"});
    const std::string before = readFile(env.hive("HKEY_CURRENT_USER"));
    writeFile(
        env.root() + "/bad.reg",
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Examply\\Sweepapp]\n"
        "\"keep\"=-\n\"new\"=\"1\"\n\"oops\"=dword:xyz\n");
    std::string err = fails({"import", env.root() + "/bad.reg"});
    EXPECT_NE(err.find(env.root() + "/bad.reg:6:"), std::string::npos) << err;
    EXPECT_EQ(readFile(env.hive("HKEY_CURRENT_USER")), before);
}

// An import that names two hives changes both or neither. Each way the second hive's write can
// really fail leaves both hive files as they were, says so, and leaves nothing beside them; once
// the cause is gone, the same import goes through.
struct TwoHiveFailure {
    const char* name;
    const char* first;  // the hives the import changes, by long name
    const char* second; // the one whose write fails
    // Makes that write fail; returns why when it cannot here (the test is then skipped).
    std::function<std::string(const testsupport::TempEnvironment& env)> breakIt;
    std::function<void(const testsupport::TempEnvironment& env)> mendIt;
    bool limitFileSize = false; // reg may write no file larger than 32 KiB
};
void PrintTo(const TwoHiveFailure& c, std::ostream* os) {
    *os << c.name;
}

// The immutable flag: even root may not rename over such a file.
bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// A lock file that cannot be opened, whoever asks: a folder in its place.
TwoHiveFailure lockTaken(const char* name, const char* first, const char* second) {
    const std::string lock = std::string("/registry/.") + second + ".lock";
    return {name, first, second,
            [lock](const testsupport::TempEnvironment& env) {
                std::filesystem::remove(env.root() + lock);
                std::filesystem::create_directory(env.root() + lock);
                return std::string();
            },
            [lock](const testsupport::TempEnvironment& env) {
                std::filesystem::remove(env.root() + lock);
            }};
}

const TwoHiveFailure kTwoHiveFailures[] = {
    // A disk error while the second hive's new file is written: it outgrows the file size limit.
    {"second_hive_too_large_to_write", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
     [](const testsupport::TempEnvironment&) { return std::string(); },
     [](const testsupport::TempEnvironment&) {}, true},
    lockTaken("second_lock_cannot_be_taken", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"),
    lockTaken("users_hive_lock_cannot_be_taken", "HKEY_CURRENT_USER", "HKEY_USERS"),
    // Both new files are written; putting the second in place fails after the first was.
    {"second_rename_fails", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
     [](const testsupport::TempEnvironment& env) {
         return setImmutable(env.hive("HKEY_CURRENT_USER"), true)
                    ? std::string()
                    : std::string("this user or file system cannot make a file immutable");
     },
     [](const testsupport::TempEnvironment& env) {
         setImmutable(env.hive("HKEY_CURRENT_USER"), false);
     }},
};

class TwoHiveImport : public RegTool, public ::testing::WithParamInterface<TwoHiveFailure> {};

TEST_P(TwoHiveImport, ChangesBothHivesOrNeither) {
    const TwoHiveFailure& c = GetParam();
    auto keyIn = [](const std::string& hive) {
        return hive + (hive == "HKEY_USERS" ? "\\.DEFAULT" : "") + "\\Software\\Examply\\Sweepapp";
    };
    for (const char* hive : {c.first, c.second})
        ok({"add", keyIn(hive), "/v", "kept", "/d", "1", "/f"});
    // The second hive's part is large, so that its new file is the larger one.
    const std::string file = env.root() + "/both.reg";
    writeFile(file, "Windows Registry Editor Version 5.00\r\n\r\n[" + keyIn(c.first) +
                        "]\r\n\"imported\"=\"small\"\r\n\"kept\"=-\r\n\r\n[" + keyIn(c.second) +
                        "]\r\n\"imported\"=\"" + std::string(100000, 'x') + "\"\r\n");
    const std::string firstBefore = readFile(env.hive(c.first));
    const std::string secondBefore = readFile(env.hive(c.second));
    if (std::string why = c.breakIt(env); !why.empty()) GTEST_SKIP() << why;
    RunResult r =
        c.limitFileSize
            ? testsupport::run({"sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"",
                                REG_BIN, "import", file})
            : reg({"import", file});
    c.mendIt(env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ERROR: Cannot import " + file + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; no hive was changed\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(readFile(env.hive(c.first)) == firstBefore) << c.first << " changed";
    EXPECT_TRUE(readFile(env.hive(c.second)) == secondBefore) << c.second << " changed";
    for (const auto& entry : std::filesystem::directory_iterator(env.root() + "/registry")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(entry.path().extension() == ".lock" ||
                    (entry.path().extension() == ".reg" && name[0] != '.'))
            << name;
    }
    // Nothing half-done stands in the way of doing it again.
    ok({"import", file});
    for (const char* hive : {c.first, c.second}) {
        RunResult q = reg({"query", keyIn(hive)});
        EXPECT_NE(q.out.find("    imported    REG_SZ    "), std::string::npos) << hive;
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, TwoHiveImport, ::testing::ValuesIn(kTwoHiveFailures),
                         [](const auto& p) { return std::string(p.param.name); });

// A hive whose last appended change a writer left cut short (no end line): neither an export nor
// the next write of the hive whole carries any of its lines, whole ones included, and the complete
// change before it goes out merged. Cut at each kind of place in the change.
struct CutChange {
    const char* name;
    const char* after; // the change's text reached the disk up to the end of this
};

class HiveEndingInACutChange : public RegTool, public ::testing::WithParamInterface<CutChange> {
protected:
    static std::string block(const std::string& body) {
        const std::string begin = ";[change]\r\n";
        return begin + body +
               ";[end of change: " + std::to_string(2 * (begin.size() + body.size())) +
               " bytes]\r\n";
    }
    static inline const std::string kCutBody =
        "[HKEY_CURRENT_USER\\Software\\Examply\\Sweepapp]\r\n\"torn\"=\"1\"\r\n\"keep\"=-\r\n\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Examply\\Other]\r\n\r\n";
};

TEST_P(HiveEndingInACutChange, GoesOutWithoutIt) {
    // The hive as reg leaves it (written whole with its index, then one change appended), and the
    // start of a second change as a writer killed part way leaves it.
    writeFile(env.root() + "/base.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Examply\\Other]\r\n\"o\"=\"1\"\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Examply\\Sweepapp]\r\n\"keep\"=\"1\"\r\n");
    ok({"import", env.root() + "/base.reg"});
    ok({"add", kKey, "/v", "done", "/d", "1", "/f"});
    const std::string path = env.hive("HKEY_CURRENT_USER");
    ASSERT_NE(testsupport::readRegText(path).find(";[change]"), std::string::npos);
    const std::string full = block(kCutBody);
    const std::size_t at = full.find(GetParam().after);
    ASSERT_NE(at, std::string::npos);
    writeFile(path, readFile(path) +
                        testsupport::wideText(full.substr(0, at + std::strlen(GetParam().after))));
    auto check = [&](const std::string& text, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_NE(text.find("\"done\"=\"1\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"keep\"=\"1\""), std::string::npos) << text;
        EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Examply\\Other]"), std::string::npos)
            << text;
        for (const char* line : {"\"torn\"", "\"keep\"=-", "[-", ";[change]"})
            EXPECT_EQ(text.find(line), std::string::npos) << line << " in\n" << text;
    };
    ok({"export", "HKCU\\Software\\Examply", env.root() + "/key.reg", "/y"});
    check(testsupport::readRegText(env.root() + "/key.reg"), "export of the key");
    ok({"export", "HKCU", env.root() + "/hive.reg", "/y"});
    check(testsupport::readRegText(env.root() + "/hive.reg"), "export of the hive");
    // The next change writes the hive whole.
    ok({"add", kKey, "/v", "later", "/d", "1", "/f"});
    const std::string hive = testsupport::readRegText(env.hive("HKEY_CURRENT_USER"));
    check(hive, "the hive written whole");
    EXPECT_NE(hive.find("\"later\"=\"1\""), std::string::npos) << hive;
}

const CutChange kCutChanges[] = {
    {"after_its_first_line", ";[change]\r\n"},
    {"after_its_key_line", "Sweepapp]\r\n"},
    {"after_a_whole_value_line", "\"torn\"=\"1\"\r\n"},
    {"in_a_value_line", "\"torn\"=\"1\"\r\n\"ke"},
    {"after_a_deletion", "\"keep\"=-\r\n"},
    {"after_a_key_deletion", "Other]\r\n"},
    {"before_its_end_line", "Other]\r\n\r\n"},
    {"in_its_end_line", ";[end of change: "},
    {"before_its_last_line_break", " bytes]"},
    {"between_cr_and_lf", " bytes]\r"},
};

INSTANTIATE_TEST_SUITE_P(Cuts, HiveEndingInACutChange, ::testing::ValuesIn(kCutChanges),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RegTool, ADamagedHiveIsReportedByFileAndLineAndKept) {
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"x\"=bogus\n";
    writeFile(env.hive("HKEY_CURRENT_USER"), damaged);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"query", "HKCU\\Software"},
                                               {"add", kKey, "/v", "a", "/d", "b", "/f"},
                                               {"delete", "HKCU\\Software", "/f"}}) {
        std::string err = fails(args);
        EXPECT_NE(err.find(env.hive("HKEY_CURRENT_USER") + ":4:"), std::string::npos) << err;
    }
    EXPECT_EQ(readFile(env.hive("HKEY_CURRENT_USER")), damaged);
    ok({"add", "HKLM\\Software\\Examply", "/v", "mo", "/d", "1",
        "/f"}); // the other hive still works
}

std::string levels(int n) {
    std::string p = "HKCU\\Deep";
    for (int i = 1; i < n; ++i) p += "\\k";
    return p;
}

TEST_F(RegTool, DeepKeysStopAtWindowsLimitAndNeverCrash) {
    // 20 KB of command line: refused outright instead of a hive thousands of levels deep.
    std::string err = fails({"add", levels(10000), "/v", "x", "/d", "1", "/f"});
    EXPECT_NE(err.find("deeper than 512 levels"), std::string::npos) << err;
    fails({"add", levels(513), "/f"});
    fails({"add", "HKCU\\" + std::string(256, 'n'), "/f"});
    ok({"add", levels(512), "/v", "x", "/d", "1", "/f"});
    RunResult r = reg({"query", "HKCU\\Deep", "/s"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(levels(512).substr(4) + "\n    x    REG_SZ    1\n"), std::string::npos);
    const std::string file = env.root() + "/deep.reg";
    ok({"export", "HKCU\\Deep", file});
    ok({"delete", "HKCU\\Deep", "/f"});
    ok({"import", file});
    EXPECT_EQ(reg({"query", "HKCU\\Deep", "/s"}).out, r.out);
    // An import file past the limit is refused as a whole.
    writeFile(file, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Other]\n\n[" +
                        levels(75000) + "]\n");
    err = fails({"import", file});
    EXPECT_NE(err.find(":5: invalid key path: key path deeper than 512 levels"), std::string::npos)
        << err;
    fails({"query", "HKCU\\Other"});
}

TEST_F(RegTool, AKeyTooDeepInAHiveIsReportedWithTheCommandThatRemovesIt) {
    std::string deep = "HKEY_CURRENT_USER\\Software\\Deep";
    for (int i = 0; i < 520; ++i) deep += "\\k";
    writeFile(env.hive("HKEY_CURRENT_USER"),
              "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Kept]\n"
              "\"a\"=\"1\"\n[" +
                  deep + "]\n");
    RunResult r = reg({"query", "HKCU\\Software\\Kept"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("    a    REG_SZ    1\n"), std::string::npos);
    const std::string prefix = "remove it with: reg delete \"";
    const std::size_t at = r.err.find(prefix);
    ASSERT_EQ(r.err.rfind("WARNING: ", 0), 0u) << r.err;
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::size_t start = at + prefix.size();
    const std::string named = r.err.substr(start, r.err.find('"', start) - start);
    EXPECT_EQ(std::count(named.begin(), named.end(), '\\'), 513); // the first key too deep
    ok({"delete", named, "/f"});
    r = reg({"query", "HKCU\\Software\\Deep", "/s"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testsupport::readRegText(env.hive("HKEY_CURRENT_USER")).find(named),
              std::string::npos);
}

TEST_F(RegTool, AnEndlessImportFailsAtOnce) {
    ok({"add", kKey, "/v", "keep", "/d", "1", "/f"});
    const std::string before = readFile(env.hive("HKEY_CURRENT_USER"));
    std::string err = fails({"import", "/dev/zero"});
    EXPECT_NE(err.find("/dev/zero:1: line longer than"), std::string::npos) << err;
    err = fails({"import", env.root()});
    EXPECT_NE(err.find("Is a directory"), std::string::npos) << err;
    EXPECT_EQ(readFile(env.hive("HKEY_CURRENT_USER")), before);
}

// reg query's search: what /f, /k, /d, /c, /e, /t, /se and /z show.
TEST_F(RegTool, QuerySearchesNamesDataAndTypes) {
    ok({"add", kKey, "/v", "Path", "/d", "C:\\Vex", "/f"});
    ok({"add", kKey, "/v", "count", "/t", "REG_DWORD", "/d", "7", "/f"});
    ok({"add", kKey, "/v", "list", "/t", "REG_MULTI_SZ", "/d", "a\\0vex", "/f"});
    ok({"add", kKey + "\\VexPlugins", "/f"});
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> shown, hidden;
        int matches;
    };
    const std::vector<Case> cases = {
        {"type alone", {"/t", "REG_DWORD"}, {"count    REG_DWORD    0x7"}, {"Path"}, 1},
        {"two types", {"/t", "REG_DWORD,REG_SZ"}, {"count", "Path"}, {"list"}, 2},
        {"names and data, any case",
         {"/f", "VEX"},
         {"Path    REG_SZ", "list    REG_MULTI_SZ    a\\0vex", "\\VexPlugins"},
         {"count"},
         3},
        {"data only", {"/f", "vex", "/d"}, {"Path", "list"}, {"VexPlugins"}, 2},
        {"key names only", {"/f", "vex", "/k"}, {"\\VexPlugins"}, {"Path"}, 1},
        {"case-sensitive", {"/f", "Vex", "/c"}, {"Path", "VexPlugins"}, {"list"}, 2},
        {"exact", {"/f", "path", "/e"}, {"Path"}, {"list"}, 1},
        {"search with a type", {"/f", "vex", "/t", "REG_MULTI_SZ"}, {"list"}, {"Path"}, 1},
        {"separator and type numbers",
         {"/t", "REG_MULTI_SZ", "/se", "#", "/z"},
         {"list    REG_MULTI_SZ (7)    a#vex"},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{"query", kKey};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = reg(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const auto& text : c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
        for (const auto& text : c.hidden) EXPECT_EQ(r.out.find(text), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("End of search: " + std::to_string(c.matches) + " match(es) found."),
                  std::string::npos)
            << r.out;
    }
    fails({"query", kKey, "/t", "REG_NOPE"});
    fails({"query", kKey, "/k"});
    fails({"query", kKey, "/f", "a", "/f", "b"});
}

// A query reads one key (or one value) through the hive's index; it must answer exactly as a
// read of the whole hive does, which it falls back to when the index is gone or out of date.
TEST_F(RegTool, AQueryThroughTheIndexAnswersAsTheWholeHive) {
    ok({"add", kKey, "/ve", "/d", "default", "/f"});
    ok({"add", kKey, "/v", "caf\xC3\xA9", "/d", "\xE2\x82\xAC", "/f"});
    ok({"add", kKey, "/v", "blob", "/t", "REG_BINARY", "/d", std::string(400, 'e'), "/f"});
    ok({"add", kKey, "/v", "last", "/t", "REG_DWORD", "/d", "7", "/f"});
    ok({"add", kKey + "\\Sub A", "/v", "x", "/d", "1", "/f"});
    ok({"add", kKey + "\\Sub A\\Deeper", "/f"});
    ok({"add", kKey + "\\sub_b", "/f"});
    ok({"add", "HKCU\\Software\\Examply\\Sweepapp2", "/v", "y", "/d", "2", "/f"});
    // Changes appended after the indexed text: values and keys deleted, set again and made.
    ok({"delete", kKey, "/v", "blob", "/f"});
    ok({"add", kKey, "/v", "LAST", "/t", "REG_DWORD", "/d", "8", "/f"});
    ok({"delete", kKey + "\\sub_b", "/f"});
    ok({"add", kKey + "\\Sub C\\Below", "/v", "z", "/d", "3", "/f"});
    ok({"delete", kKey + "\\Sub A", "/v", "x", "/f"});
    ok({"add", kKey + "\\Sub A", "/v", "x", "/d", "again", "/f"});
    ASSERT_NE(testsupport::readRegText(env.hive("HKEY_CURRENT_USER")).find(";[change]"),
              std::string::npos);
    const std::vector<std::vector<std::string>> queries = {
        {"query", kKey},
        {"query", "HKCU\\SOFTWARE\\examply\\SWEEPAPP"},
        {"query", kKey, "/v", "CAF\xC3\x89"},
        {"query", kKey, "/v", "blob"},
        {"query", kKey, "/v", "last"},
        {"query", kKey, "/ve"},
        {"query", kKey, "/v", "missing"},
        {"query", kKey + "\\Sub A"},
        {"query", kKey + "\\Sub A\\Deeper", "/ve"},
        {"query", kKey + "\\Missing"},
        {"query", kKey + "\\sub_b"},
        {"query", kKey + "\\Sub C"},
        {"query", kKey + "\\Sub C\\Below", "/v", "z"},
        {"query", "HKCU\\Software\\Examply"},
        {"query", "HKCU"},
    };
    // The index is kept with the user's caches.
    std::string index;
    for (const auto& entry : std::filesystem::directory_iterator(env.root() + "/cache/registry"))
        if (entry.path().string().find("HKEY_CURRENT_USER.index") != std::string::npos)
            index = entry.path().string();
    ASSERT_FALSE(index.empty());
    std::vector<RunResult> indexed;
    for (const auto& q : queries) indexed.push_back(reg(q));
    std::filesystem::remove(index);
    for (std::size_t i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(queries[i].back());
        RunResult whole = reg(queries[i]);
        EXPECT_EQ(indexed[i].exitCode, whole.exitCode);
        EXPECT_EQ(indexed[i].out, whole.out);
        EXPECT_EQ(indexed[i].err, whole.err);
    }
    // An index that describes another state of the hive is not used.
    ok({"add", kKey, "/v", "later", "/d", "1", "/f"});
    const std::string current = readFile(index);
    ok({"add", kKey, "/v", "later", "/d", "2", "/f"});
    writeFile(index, current);
    EXPECT_NE(reg({"query", kKey, "/v", "later"}).out.find("REG_SZ    2"), std::string::npos);
}

TEST_F(RegTool, RunValueAddedByRegStartsAtLogon) {
    ok({"add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "Blockapp", "/d",
        "/usr/bin/blockapp", "/f"});
    EXPECT_NE(readFile(env.autostart("Blockapp")).find("\nExec=/usr/bin/blockapp\n"),
              std::string::npos);
    ok({"delete", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "Blockapp",
        "/f"});
    EXPECT_FALSE(std::filesystem::exists(env.autostart("Blockapp")));
}

} // namespace
