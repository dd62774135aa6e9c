// SPDX-License-Identifier: MIT
// vexsetup --unattended run as a subprocess on a prepared sandbox, checked from the outside:
// the installed tree, the shortcuts, the registry through the reg tool, the printed page lines.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support.h"
#include "vexsetup/desktop_services.h"
#include "vexsetup/install.h"
#include "vexsetup/manifest.h"
#include "vexsetup/unattended.h"

namespace vexsetup::testing {
namespace {

// Runs the setup binary as a child process in a sandbox and checks what it leaves behind: the
// installed tree, the desktop entries, the registry values read back through the reg tool, and the
// page lines it prints. The Unattended fixture copies the binary into setupFolder and fills
// extract with a package whose files each carry distinct content. RunSetup prepends --unattended
// and goes through Exec, which is Spawn followed by Finish; Spawn writes the stdin file, redirects
// the three standard streams to files under root, and passes an environment holding only the
// sandbox folders, while Finish reaps the child and reads its output back. pathFirst and input are
// read on every Spawn, so they must be set before the run they should affect. The parameterized
// fixtures add a ScratchMount that TearDown unmounts before the sandbox's own teardown.
struct Outcome {
    // Stays -1 unless the child exited normally; a child ended by a signal, as in the kill test,
    // leaves it at -1.
    int code = -1;
    // The whole contents of the redirected stdout and stderr files, read only after the child has
    // been reaped.
    std::string out, err;
};

// Builds on Sandbox, whose folders root, home, setupFolder and extract are used by every test
// below.
class Unattended : public Sandbox {
protected:
    // The copy in setupFolder that the tests run, so SID.txt and Defs.ini written there sit beside
    // it.
    fs::path program;

    void SetUp() override {
        Sandbox::SetUp();
        // A copy beside its own SID.txt and Defs.ini, as the setup is delivered.
        program = setupFolder / "vexsetup";
        fs::copy_file(VEXSETUP_BIN, program);
        // Each package file gets the content "content of NAME", so later checks can tell which
        // file landed where and whether it was replaced.
        for (const std::string& name : PackageList(true))
            WriteFile(extract / name, "content of " + name);
        WriteFile(extract / "masters.mst", "m");
        WriteFile(extract / "version.ver", "v");
        // The autostart check runs the installed Vexclean.exe directly, so it needs the owner
        // execute bit.
        fs::permissions(extract / "Vexclean.exe", fs::perms::owner_exec, fs::perm_options::add);
    }

    // The environment of the run: only the sandbox's folders.
    std::vector<std::string> Environment() const {
        // pathFirst is empty by default; a test that sets it must end it with ":" itself, so its
        // folder is searched before /usr/bin and /bin.
        std::vector<std::string> env = {"PATH=" + pathFirst + "/usr/bin:/bin"};
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "REGISTRY_DIR", "TMP"})
            env.push_back(std::string(name) + "=" + std::getenv(name));
        return env;
    }

    // Read at each Spawn, so it also applies to every later Exec in the same test, including the
    // reg and gio runs.
    std::string pathFirst; // folders searched before the system's ("DIR:")
    // Persists between runs: after input is set to "y\n", every following Exec in that test reads
    // the same answer.
    std::string input;     // what the program reads on its standard input

    // Starts the program; Finish waits for it.
    pid_t Spawn(const std::string& file, const std::vector<std::string>& args) {
        // All runs share these three files, so each Spawn overwrites the previous output, and only
        // one child may be outstanding when Finish reads them back by name.
        fs::path outFile = root / "stdout", errFile = root / "stderr", inFile = root / "stdin";
        WriteFile(inFile, input);
        // argv[0] is also the path handed to execve, which does no PATH search, so file must be a
        // path and not a bare command name.
        std::vector<std::string> argv = {file};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv, cenv;
        // The char pointers point into argv and env, which stay alive until Spawn returns; the
        // child uses its own copy of them after fork.
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<std::string> env = Environment();
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            // Child side: the files are opened and dup'ed onto descriptors 0, 1 and 2 before
            // execve. If execve fails, _exit(127) ends the child without running the parent's exit
            // handlers, and Finish reports 127.
            int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int i = ::open(inFile.c_str(), O_RDONLY);
            ::dup2(i, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execve(cargv[0], cargv.data(), cenv.data());
            ::_exit(127);
        }
        // Returns at once with the child still running, so a caller can act during the run, as the
        // kill test does.
        return pid;
    }

    Outcome Finish(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // For example, a child killed by SIGKILL makes WIFEXITED false, which yields code -1
        // together with whatever output it wrote before dying.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(root / "stdout"),
                ReadFile(root / "stderr")};
    }

    Outcome Exec(const std::string& file, const std::vector<std::string>& args) {
        return Finish(Spawn(file, args));
    }

    // Tests that need --uninstall before --unattended call Exec directly instead.
    Outcome RunSetup(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--unattended"};
        all.insert(all.end(), args.begin(), args.end());
        return Exec(program.string(), all);
    }

    // One value as `reg query KEY /v NAME` prints it: "TYPE    DATA"; empty when absent.
    std::string Query(const std::string& key, const std::string& name) {
        // reg exits non-zero when the key or value is missing, which turns into "". For a reg
        // output line of four blanks, "sid", four blanks, "REG_SZ", four blanks, "12", the marker
        // ends after the second set of blanks and "REG_SZ    12" is returned.
        Outcome r = Exec(REG_BIN, {"query", key, "/v", name});
        if (r.code != 0) return "";
        std::string marker = "    " + name + "    ";
        std::size_t at = r.out.find(marker);
        // A distinct result, so an output format that does not match fails the checks instead of
        // passing as an absent value.
        if (at == std::string::npos) return "<unparsed>";
        std::size_t start = at + marker.size();
        // If the line has no newline, find returns npos and the huge length makes substr take the
        // rest of the output.
        return r.out.substr(start, r.out.find('\n', start) - start);
    }
};

// The common start of every page line the setup prints; each test appends its own query.
const std::string kBase = "https://www.quillon.example/php/disp0201.php?pc=64000";

TEST_F(Unattended, FullInstallOnAFreshMachine) {
    // CRLF line endings as the files are delivered; the sid value read back later is "12" without
    // them.
    WriteFile(setupFolder / "SID.txt", "12\r\n");
    // "dcc = D1" has blanks around "=" and "mo=9" has none; both are read, as the registry checks
    // for dcc and mo show.
    WriteFile(setupFolder / "Defs.ini", "[Distribution]\r\ndcc = D1\r\n[Affiliate]\r\nmo=9\r\n");
    WriteFile(extract / "Reseller.txt", "XSS\r\n");
    // The product: a program that says it was started, and with which arguments.
    const fs::path started = root / "started";
    // Overwrites the package's Vexclean.exe, so the tree check below skips that name and the
    // autostart check can see the arguments.
    WriteFile(extract / "Vexclean.exe", "#!/bin/sh\necho \"$@\" > '" + started.string() + "'\n");
    // A folder with a blank and a non-ASCII letter, under a parent that does not exist yet.
    const fs::path dir = root / "Programme Übersicht/Quillon Vexclean";
    Outcome r = RunSetup({"--dir", dir.string(), "--email", "ann@example.de", "--no-auto-updates"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The installed tree, and nothing of the package left behind.
    for (const std::string& name : CopyList(true)) {
        // Vexclean.exe now holds the script, not "content of Vexclean.exe".
        if (name != "Vexclean.exe") {
            EXPECT_EQ(ReadFile(dir / name), "content of " + name) << name;
        }
    }
    // The uninstaller goes here, not into the install folder; the Uninstall launcher and
    // UninstallString both point at it.
    const fs::path windows = home / ".local/share/windows";
    EXPECT_EQ(ReadFile(windows / "unVexclean.exe"), "content of unVexclean.exe");
    for (const char* folder : {"Logs", "Masters", "Quarantine", "Temp", "Version"})
        EXPECT_TRUE(fs::is_directory(dir / folder));
    EXPECT_EQ(fs::file_size(dir / "Logs/VexcleanLog.txt"), 0u);
    EXPECT_EQ(ReadFile(dir / "Masters/masters.mst"), "m");
    EXPECT_EQ(ReadFile(dir / "Version/version.ver"), "v");
    // After the copy, no package file is left in extract.
    EXPECT_TRUE(fs::is_empty(extract));

    // The shortcuts: launchers a freedesktop menu lists, each passing validation.
    const fs::path menu = home / ".local/share/applications/Vexclean";
    // Each Exec line must parse back into exactly this argv, so paths with blanks stay single
    // arguments. Help and readme open through xdg-open, and the rest run the program directly.
    const std::pair<fs::path, std::vector<std::string>> launchers[] = {
        {home / "Desktop/Vexclean.desktop", {(dir / "Vexclean.exe").string()}},
        {menu / "Vexclean.desktop", {(dir / "Vexclean.exe").string()}},
        {menu / "VexcleanHelp.desktop", {"xdg-open", (dir / "pelnorhelp.chm").string()}},
        {menu / "ReadMe.desktop", {"xdg-open", (dir / "readme.txt").string()}},
        {menu / "Uninstall.desktop", {(windows / "unVexclean.exe").string()}}};
    for (auto& [file, argv] : launchers) {
        EXPECT_EQ(DesktopFileProblems(file), "");
        EXPECT_EQ(ParseExec(ReadDesktopEntry(file)["Exec"]), argv) << file;
    }

    // The log-on entry starts the installed program, as the desktop would run it.
    const fs::path autostart = home / ".config/autostart/Vexclean.desktop";
    EXPECT_EQ(DesktopFileProblems(autostart), "");
    std::vector<std::string> exec = ParseExec(ReadDesktopEntry(autostart)["Exec"]);
    // Exactly the program and one argument; the direct run below relies on that shape.
    ASSERT_EQ(exec.size(), 2u);
    // Run by path with no shell, as the desktop would. The script writes its arguments to started,
    // and echo adds the newline seen in "/0\n".
    Outcome run = Exec(exec[0], {exec[1]});
    EXPECT_EQ(run.code, 0) << exec[0];
    EXPECT_EQ(ReadFile(started), "/0\n");

    // The registry.
    const std::string product = "HKCU\\Software\\Quillon\\Vexclean";
    EXPECT_EQ(Query(product, "id"), "REG_SZ    " + dir.string());
    // The Run value quotes the program path because the folder holds a blank; it carries the same
    // /0 argument as the autostart entry.
    EXPECT_EQ(Query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexclean"),
              "REG_SZ    \"" + dir.string() + "/Vexclean.exe\" /0");
    EXPECT_EQ(Query(product, "sid"), "REG_SZ    12");
    EXPECT_EQ(Query(product, "dcc"), "REG_SZ    D1");
    EXPECT_EQ(Query(product, "pp"), "REG_DWORD    0x0");
    EXPECT_EQ(Query(product, "hpt"), "REG_DWORD    0x1");
    EXPECT_EQ(Query(product, "news"), "REG_DWORD    0x1");
    // auto is 0x0 because of --no-auto-updates.
    EXPECT_EQ(Query(product, "auto"), "REG_DWORD    0x0");
    EXPECT_EQ(Query(product, "lds"), "REG_DWORD    0x1");
    // Only the type is checked, since the data depends on when the run happens.
    EXPECT_EQ(Query(product, "lupdt").substr(0, 10), "REG_BINARY");
    // mo comes from the Affiliate section of Defs.ini and goes under the HKLM key, not the
    // per-user one.
    EXPECT_EQ(Query("HKLM\\Software\\Quillon", "mo"), "REG_SZ    9");
    const std::string uninstall =
        "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean";
    EXPECT_EQ(Query(uninstall, "Displayname"), "REG_SZ    Vexclean");
    EXPECT_EQ(Query(uninstall, "UninstallString"),
              "REG_SZ    " + (windows / "unVexclean.exe").string());

    // The pages: the opt-in is requested only when the machine has a connection.
    const std::string query = "&rc=-2&dcc=D1&mo=9&sid=12";
    std::string expected;
    // The request line, which carries the e-mail address, comes before the open line and only with
    // a connection; the open line is printed either way.
    if (IsConnected()) expected += "request " + kBase + query + "&ps=R&oc=21&ead=ann@example.de\n";
    expected += "open " + kBase + query + "&oc=11&ps=F\n";
    EXPECT_EQ(r.out, expected);
}

TEST_F(Unattended, ReinstallWithoutShortcutsKeepsEarlierSettings) {
    // No SID.txt, no Defs.ini and no --dir, so the default folder is used.
    Outcome first = RunSetup({"--no-news", "--no-load-at-startup"});
    ASSERT_EQ(first.code, 0) << first.err;
    const fs::path dir = home / ".local/opt/Quillon/Vexclean"; // the default folder
    EXPECT_TRUE(fs::exists(dir / "PelnorNews.htm"));
    // Without --email, the output holds only the open line, whatever the connection, and its query
    // has no sid or dcc.
    EXPECT_EQ(first.out, "open " + kBase + "&rc=1&mo=2&oc=11&ps=F\n");

    // A refreshed package whose contents start with "new", so the second copy can be told apart
    // from the first.
    for (const std::string& name : PackageList(true)) WriteFile(extract / name, "new " + name);
    // A file unrelated to the product, which must survive a run that creates no shortcuts.
    WriteFile(home / "Desktop/Mantelo.lnk", "old");
    // The second run leaves desktop icon and start menu off, and every other option at its
    // default.
    Outcome second = RunSetup({"--no-desktop-icon", "--no-start-menu"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(ReadFile(dir / "readme.txt"), "new readme.txt");
    // "news" existed, so the news page is left where it was on both sides.
    EXPECT_EQ(ReadFile(dir / "PelnorNews.htm"), "content of PelnorNews.htm");
    EXPECT_EQ(ReadFile(extract / "PelnorNews.htm"), "new PelnorNews.htm");
    // The unrelated .lnk is still there.
    EXPECT_TRUE(fs::exists(home / "Desktop/Mantelo.lnk"));
    EXPECT_EQ(Query("HKCU\\Software\\Quillon\\Vexclean", "news"),
              "REG_DWORD    0x1"); // the completion's choice
    EXPECT_EQ(Query("HKCU\\Software\\Quillon\\Vexclean", "lds"), "REG_DWORD    0x1");
}

TEST_F(Unattended, ExtractFolderAsInstallFolderEndsTheSetup) {
    // The trailing "/" must not hide that this is the extract folder itself.
    Outcome r = RunSetup({"--dir", extract.string() + "/"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Information: You cannot extract files and install to the same directory.  "
                     "Please choose a different "
                     "extract directory and run setup again.\n");
    EXPECT_EQ(r.out, "");
    // The check happens before anything is copied: the package is untouched and no uninstall entry
    // exists.
    EXPECT_EQ(ReadFile(extract / "readme.txt"), "content of readme.txt");
    EXPECT_EQ(Query("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean",
                    "Displayname"),
              "");
}

TEST_F(Unattended, DesktopShortcutErrorEndsTheSetupWithTheStandardMessage) {
    // Writing a file inside it makes Vexclean.desktop a folder, so the shortcut cannot be created
    // at that path.
    WriteFile(home / "Desktop/Vexclean.desktop/blocker", "x");
    Outcome r = RunSetup({});
    EXPECT_EQ(r.code, 1);
    // The message ends with the system's reason for the failure.
    EXPECT_EQ(r.err, "Vexclean Setup: Cannot create the shortcut " +
                         (home / "Desktop/Vexclean.desktop").string() + ": File exists.\n");
    EXPECT_EQ(r.out, "");
}

struct FailedCopyCase {
    const char* name;
    // Selects the kind of mount made over the install folder.
    ScratchMount::Kind kind;
    const char* named; // what the message names, after the folder
};

class FailedCopy : public Unattended, public ::testing::WithParamInterface<FailedCopyCase> {
protected:
    ScratchMount mount;
    // Unmounts first, so the sandbox's teardown does not meet a mounted folder under root.
    void TearDown() override {
        mount.Unmount();
        Unattended::TearDown();
    }
};

// A folder that cannot take the product ends the setup with exit 1, the reason on screen, and no
// entry anywhere that would start, list or uninstall a program that is not there.
TEST_P(FailedCopy, EndsWithExitOneAndLeavesNoEntry) {
    // 256 KiB, too large for the Tiny mount; on the read-only mount the copy fails whatever the
    // size.
    WriteFile(extract / "Vexclean.exe", std::string(256 * 1024, 'x'));
    const fs::path dir = root / "full";
    // A non-empty result is the reason the mount could not be made, and the test is skipped with
    // it.
    std::string skip = mount.Make(dir, GetParam().kind);
    if (!skip.empty()) GTEST_SKIP() << skip;
    Outcome r = RunSetup({"--dir", dir.string()});
    EXPECT_EQ(r.code, 1);
    // rfind with position 0 returns 0 only when err starts with the text.
    EXPECT_EQ(r.err.rfind("Warning: There was an error copying the program over.", 0), 0u) << r.err;
    // On the read-only folder the message names the folder itself; on the full one it names the
    // file being copied.
    EXPECT_NE(r.err.find(dir.string() + GetParam().named + ": "), std::string::npos) << r.err;
    EXPECT_EQ(Query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexclean"), "");
    EXPECT_FALSE(fs::exists(home / ".config/autostart/Vexclean.desktop"));
    EXPECT_EQ(Query("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean",
                    "Displayname"),
              "");
    EXPECT_FALSE(fs::exists(home / "Desktop/Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(home / ".local/share/applications/Vexclean"));
    // The package stays complete in extract, so another run can still install from it.
    for (const std::string& name : PackageList(true))
        EXPECT_TRUE(fs::exists(extract / name)) << name;
}

// The name generator turns each case's name field into the test name, so every name must be unique
// and valid as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCopy,
    ::testing::Values(FailedCopyCase{"read_only_folder", ScratchMount::Kind::ReadOnly, ""},
                      FailedCopyCase{"full_folder", ScratchMount::Kind::Tiny, "/Vexclean.exe"}),
    [](const auto& p) { return std::string(p.param.name); });

// A second run with the package gone (already installed) keeps the product where it is.
TEST_F(Unattended, RunAgainWithAnEmptyExtractFolderKeepsTheProduct) {
    ASSERT_EQ(RunSetup({}).code, 0);
    // Removes every package file but keeps the folder, which has no subfolders.
    for (const fs::path& p : fs::directory_iterator(extract)) fs::remove(p);
    Outcome again = RunSetup({});
    EXPECT_EQ(again.code, 0) << again.err;
    const fs::path dir = home / ".local/opt/Quillon/Vexclean";
    // The second run neither removed nor blanked the installed files.
    for (const std::string& name : CopyList(true))
        EXPECT_EQ(ReadFile(dir / name), "content of " + name) << name;
}

// ---- failures: a message, exit 1, the package kept, nothing that points at the product ----

enum class Blocker {
    // Logs exists as a plain file, so the subfolder cannot be created.
    LogsIsAFile,
    // A Tiny mount on Masters, paired with a 256 KiB masters.mst.
    NoSpaceForMasters,
    // The extract folder exists but holds no files.
    EmptyExtractFolder,
    // The extract folder is removed entirely.
    NoExtractFolder,
    // root/registry, the folder that holds the registry files, is mounted read-only.
    ReadOnlyRegistry
};

struct FailureCase {
    const char* name;
    Blocker blocker;
    std::string message; // how the setup's message begins
    bool packageKept;    // false where there is no package to keep
};

// Same mount handling as FailedCopy: unmounted before the sandbox's teardown.
class Failure : public Unattended, public ::testing::WithParamInterface<FailureCase> {
protected:
    ScratchMount mount;
    void TearDown() override {
        mount.Unmount();
        Unattended::TearDown();
    }
};

TEST_P(Failure, IsReportedWithExitOneAndLeavesNoEntry) {
    const fs::path dir = root / "inst";
    switch (GetParam().blocker) {
    case Blocker::LogsIsAFile:
        // WriteFile also creates dir, so the install goes into an existing folder that already
        // holds Logs as a file.
        WriteFile(dir / "Logs", "a file where the folder belongs");
        break;
    case Blocker::NoSpaceForMasters:
        if (std::string skip = mount.Make(dir / "Masters", ScratchMount::Kind::Tiny); !skip.empty())
            GTEST_SKIP() << skip;
        // Larger than the Tiny mount under Masters can hold.
        WriteFile(extract / "masters.mst", std::string(256 * 1024, 'm'));
        break;
    case Blocker::EmptyExtractFolder:
        for (const fs::path& p : fs::directory_iterator(extract)) fs::remove(p);
        break;
    case Blocker::NoExtractFolder:
        fs::remove_all(extract);
        break;
    case Blocker::ReadOnlyRegistry:
        if (std::string skip = mount.Make(root / "registry", ScratchMount::Kind::ReadOnly);
            !skip.empty())
            GTEST_SKIP() << skip;
        break;
    }
    // The package as it was before the run, from file name to content; it stays empty when extract
    // is gone.
    std::map<std::string, std::string> package;
    if (fs::exists(extract))
        for (const fs::path& p : fs::directory_iterator(extract))
            package[p.filename().string()] = ReadFile(p);
    Outcome r = RunSetup({"--dir", dir.string()});
    EXPECT_EQ(r.code, 1);
    // The message must start with the case's text.
    EXPECT_EQ(r.err.rfind(GetParam().message, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    // The extract folder is compared only where a package existed to keep.
    if (GetParam().packageKept) {
        std::map<std::string, std::string> after;
        for (const fs::path& p : fs::directory_iterator(extract))
            after[p.filename().string()] = ReadFile(p);
        EXPECT_EQ(after, package);
    }
    EXPECT_FALSE(fs::exists(dir / "Vexclean.exe"));
    // No manifest either, so a later uninstall finds no record of this failed install.
    EXPECT_FALSE(fs::exists(dir / kManifestName));
    EXPECT_EQ(Query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexclean"), "");
    EXPECT_EQ(Query("HKCU\\Software\\Quillon\\Vexclean", "id"), "");
    EXPECT_EQ(Query("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean",
                    "Displayname"),
              "");
    EXPECT_FALSE(fs::exists(home / ".config/autostart/Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(home / "Desktop/Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(home / ".local/share/applications/Vexclean"));
}

// Two blockers share one message; they differ only in which subfolder fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failure,
    ::testing::Values(
        FailureCase{"logs_is_a_file", Blocker::LogsIsAFile,
                    "Error: Failed to create required subdirectory entries.", true},
        FailureCase{"no_space_for_masters", Blocker::NoSpaceForMasters,
                    "Error: Failed to create required subdirectory entries.", true},
        FailureCase{"empty_extract_folder", Blocker::EmptyExtractFolder,
                    "Error: The package has no Vexclean.exe", false},
        FailureCase{"no_extract_folder", Blocker::NoExtractFolder,
                    "Error: The package has no Vexclean.exe", false},
        FailureCase{"read_only_registry", Blocker::ReadOnlyRegistry,
                    "Error: The settings of Vexclean could not be written to the registry.", true}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// ---- a run killed in the middle of the copy ----

std::vector<fs::path> PartialCopies(const fs::path& folder) {
    std::vector<fs::path> found;
    // The error_code forms make a folder that does not exist yet give an empty list instead of
    // throwing; the loop stops at the first error.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(".vexsetup-", 0) == 0) found.push_back(it->path());
    return found;
}

TEST_F(Unattended, KilledDuringTheCopyLeavesNoEntryAndARunAgainCleansUp) {
    const fs::path dir = home / ".local/opt/Quillon/Vexclean";
    {
        // 300 blocks of 1 MiB, so the copy lasts long enough to be caught while it runs.
        std::ofstream big(extract / "Vexclean.exe", std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 300; ++i) big << block;
    }
    // Spawn instead of RunSetup, so the test can poll while the setup runs; --unattended is passed
    // by hand.
    pid_t pid = Spawn(program.string(), {"--unattended"});
    bool caught = false;
    // Up to 20000 polls with a 500 µs sleep each, about ten seconds plus the time spent scanning.
    for (int i = 0; i < 20000 && !caught; ++i) {
        caught = !PartialCopies(dir).empty();
        if (!caught) ::usleep(500);
    }
    ::kill(pid, SIGKILL);
    Outcome killed = Finish(pid);
    // Checked before the exit code, since a copy that finished first makes the code check
    // meaningless.
    ASSERT_TRUE(caught) << "the copy ended before it could be interrupted: " << killed.err;
    // -1 confirms the child died from the signal rather than exiting on its own.
    ASSERT_EQ(killed.code, -1);

    // Nothing starts, lists or uninstalls the program that is not there.
    EXPECT_EQ(Query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexclean"), "");
    EXPECT_FALSE(fs::exists(home / ".config/autostart/Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(home / "Desktop/Vexclean.desktop"));
    EXPECT_FALSE(fs::exists(home / ".local/share/applications/Vexclean"));
    for (const std::string& name : PackageList(true))
        EXPECT_TRUE(fs::exists(extract / name)) << name;

    // Running again finishes the first install: the partial copy gone, the news page (only for
    // a first install) in place.
    Outcome again = RunSetup({});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(PartialCopies(dir), std::vector<fs::path>{});
    // 300 << 20 is 314572800 bytes, the full 300 MiB.
    EXPECT_EQ(fs::file_size(dir / "Vexclean.exe"), 300u << 20);
    EXPECT_EQ(ReadFile(dir / "PelnorNews.htm"), "content of PelnorNews.htm");
    // The manifest holds a line reading "complete" once the install has finished.
    EXPECT_NE(ReadFile(dir / kManifestName).find("\ncomplete\n"), std::string::npos);
}

// ---- every launcher starts, whatever the folder is called ----

struct FolderNameCase {
    const char* name;
    // A folder name under root, made of characters that need care in a launcher's Exec line.
    std::string folder;
};

class FolderName : public Unattended, public ::testing::WithParamInterface<FolderNameCase> {};

TEST_P(FolderName, EveryLauncherPassesValidationAndStartsWithGio) {
    // Each launcher is started through gio, as a desktop would start it, so the test needs gio
    // installed.
    if (::access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio is not installed";
    const fs::path dir = root / GetParam().folder / "Vexclean";
    const fs::path log = root / "launched";
    // The script appends its own path and then its arguments joined by blanks. A launcher with no
    // arguments therefore yields "PATH " with a trailing blank, hence the product + " " entries
    // below.
    const std::string record = "#!/bin/sh\necho \"$0 $*\" >> '" + log.string() + "'\n";
    WriteFile(extract / "Vexclean.exe", record);
    WriteFile(extract / "unVexclean.exe", record);
    WriteFile(root / "bin/xdg-open", "#!/bin/sh\necho \"xdg-open $*\" >> '" + log.string() + "'\n");
    // owner_all replaces the existing permissions with read, write and execute for the owner.
    for (const fs::path& p :
         {extract / "Vexclean.exe", extract / "unVexclean.exe", root / "bin/xdg-open"})
        fs::permissions(p, fs::perms::owner_all);
    // PATH becomes root/bin:/usr/bin:/bin for the setup and for gio, so the fake xdg-open comes
    // first.
    pathFirst = (root / "bin").string() + ":";
    Outcome r = RunSetup({"--dir", dir.string()});
    ASSERT_EQ(r.code, 0) << r.err;

    const fs::path menu = home / ".local/share/applications/Vexclean";
    const std::string product = (dir / "Vexclean.exe").string();
    const std::pair<fs::path, std::string> launchers[] = {
        {home / "Desktop/Vexclean.desktop", product + " "},
        {menu / "Vexclean.desktop", product + " "},
        {menu / "VexcleanHelp.desktop", "xdg-open " + (dir / "pelnorhelp.chm").string()},
        {menu / "ReadMe.desktop", "xdg-open " + (dir / "readme.txt").string()},
        {menu / "Uninstall.desktop", (home / ".local/share/windows/unVexclean.exe").string() + " "},
        {home / ".config/autostart/Vexclean.desktop", product + " /0"},
    };
    for (const auto& [file, said] : launchers) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(DesktopFileProblems(file), "");
        // Cleared before each launch, so each check sees only the line of this launcher.
        fs::remove(log);
        Outcome launched = Exec("/usr/bin/gio", {"launch", file.string()});
        EXPECT_EQ(launched.code, 0) << launched.err;
        // The launched program may write after gio has returned, so this polls up to 100 times at
        // 50 ms, about five seconds, until the log is non-empty.
        for (int i = 0; i < 100 && ReadFile(log).empty(); ++i) ::usleep(50 * 1000);
        EXPECT_EQ(ReadFile(log), said + "\n");
    }
    // The .directory file of the menu folder must pass validation too.
    EXPECT_EQ(
        DesktopFileProblems(home / ".local/share/desktop-directories/quillon-vexclean.directory"),
        "");
}

// Blanks, non-ASCII letters, a double quote, a percent sign, a dollar sign and an apostrophe are
// each treated specially by the Exec key's quoting rules or by a shell.
INSTANTIATE_TEST_SUITE_P(Cases, FolderName,
                         ::testing::Values(FolderNameCase{"blanks", "Quillon Programs"},
                                           FolderNameCase{"non_ascii", "Übersicht Çà"},
                                           FolderNameCase{"double_quote", "Say \"hi\""},
                                           FolderNameCase{"percent", "100% sure"},
                                           FolderNameCase{"dollar", "$HOME here"},
                                           FolderNameCase{"apostrophe", "Ann's"}),
                         [](const ::testing::TestParamInfo<FolderNameCase>& p) {
                             return std::string(p.param.name);
                         });

// ---- the uninstall ----

// Every path below folder with its kind and, for a file, its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    // Throws if folder does not exist. The is_directory check follows symlinks, so a link to a
    // folder is recorded as "folder", and the iterator does not descend into such links.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        tree[fs::relative(e.path(), folder).string()] = e.is_directory() ? "folder"
                                                        : e.is_symlink()
                                                            ? "link"
                                                            : "file " + ReadFile(e.path());
    return tree;
}

TEST_F(Unattended, UninstallRemovesWhatSetupWroteAndNothingElse) {
    WriteFile(home / "Documents/letter.txt", "mine");
    WriteFile(home / ".config/autostart/other.desktop", "someone else's");
    // Taken before the setup runs, so the comparison after the uninstall shows what the setup left
    // behind.
    const auto before = Snapshot(home);
    ASSERT_EQ(RunSetup({}).code, 0);
    const fs::path dir = home / ".local/opt/Quillon/Vexclean";
    // A file the setup did not install; it keeps Quarantine and every parent up to home.
    WriteFile(dir / "Quarantine/found.dat", "the user's");

    // No folder given, so the default install folder is the one removed.
    Outcome r = Exec(program.string(), {"--uninstall", "--unattended"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "Vexclean Uninstall: Vexclean has been removed.\nKept " +
                         (dir / "Quarantine").string() +
                         ": it holds files setup did not install.\n");
    // Only the chain of folders down to the kept file, and the file itself, may differ from the
    // state before the install.
    auto expected = before;
    for (const char* kept :
         {".local", ".local/opt", ".local/opt/Quillon", ".local/opt/Quillon/Vexclean",
          ".local/opt/Quillon/Vexclean/Quarantine"})
        expected[kept] = "folder";
    expected[".local/opt/Quillon/Vexclean/Quarantine/found.dat"] = "file the user's";
    EXPECT_EQ(Snapshot(home), expected);
    // The whole keys are gone, not just their values: querying a key returns non-zero.
    for (const char* key : {"HKCU\\Software\\Quillon\\Vexclean", "HKLM\\Software\\Quillon"})
        EXPECT_NE(Exec(REG_BIN, {"query", key}).code, 0) << key;
    EXPECT_EQ(Query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexclean"), "");
}

TEST_F(Unattended, UninstallAsksFirstAndNamesWhatItCannotRemove) {
    ASSERT_EQ(RunSetup({"--no-desktop-icon"}).code, 0);
    const fs::path dir = home / ".local/opt/Quillon/Vexclean";

    // Declining leaves everything in place and gives exit 1.
    input = "n\n";
    Outcome declined = Exec(program.string(), {"--uninstall", dir.string()});
    EXPECT_EQ(declined.code, 1);
    EXPECT_NE(declined.err.find("Remove Vexclean and everything its setup installed from " +
                                dir.string() + "?"),
              std::string::npos)
        << declined.err;
    EXPECT_TRUE(fs::exists(dir / "Vexclean.exe"));

    // The mount stops the uninstall from removing Temp. It is unmounted right after that run, so
    // the next run and the teardown can remove the folder.
    ScratchMount busy; // a folder another file system is mounted on cannot go
    if (std::string skip = busy.Make(dir / "Temp", ScratchMount::Kind::ReadOnly); !skip.empty())
        GTEST_SKIP() << skip;
    input = "y\n";
    Outcome r = Exec(program.string(), {"--uninstall", dir.string()});
    busy.Unmount();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Vexclean could not be removed completely. These are left:\n" +
                         (dir / "Temp").string() + ": "),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "Vexclean.exe"));
    // What is left stays listed for another try, which now succeeds.
    Outcome again = Exec(program.string(), {"--uninstall", "--unattended", dir.string()});
    EXPECT_EQ(again.code, 0) << again.err;
    // Parents that became empty, up to .local/opt, are removed here, unlike in the no-manifest
    // case below.
    EXPECT_FALSE(fs::exists(home / ".local/opt"));
}

// An install made before the setup kept a manifest: the uninstall goes by the lists the setup
// installs from, and keeps what the user put there. Folders it cannot know it made (the install
// folder's parents, the desktop's and the Windows folder) stay, empty.
TEST_F(Unattended, UninstallOfAnInstallWithoutAManifestGoesByTheSetupsLists) {
    WriteFile(home / "Documents/letter.txt", "mine");
    const auto before = Snapshot(home);
    ASSERT_EQ(RunSetup({}).code, 0);
    const fs::path dir = home / ".local/opt/Quillon/Vexclean";
    // ASSERT, so the test really runs without a manifest.
    ASSERT_TRUE(fs::remove(dir / kManifestName));
    WriteFile(dir / "Quarantine/found.dat", "the user's");
    WriteFile(dir / "notes.txt", "the user's too");

    Outcome r = Exec(program.string(), {"--uninstall", "--unattended"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "Vexclean Uninstall: Vexclean has been removed.\nKept " +
                         (dir / "Quarantine").string() +
                         ": it holds files setup did not install.\n");
    std::map<std::string, std::string> left;
    // Keeps only the paths the install and uninstall added, compared with the state before the
    // install.
    for (const auto& [path, what] : Snapshot(home))
        if (!before.count(path)) left[path] = what;
    const std::map<std::string, std::string> expected = {
        {".config", "folder"},
        {".config/autostart", "folder"},
        {".config/menus", "folder"},
        {".config/menus/applications-merged", "folder"},
        {".local", "folder"},
        {".local/opt", "folder"},
        {".local/opt/Quillon", "folder"},
        {".local/opt/Quillon/Vexclean", "folder"},
        {".local/opt/Quillon/Vexclean/Quarantine", "folder"},
        {".local/opt/Quillon/Vexclean/Quarantine/found.dat", "file the user's"},
        {".local/opt/Quillon/Vexclean/notes.txt", "file the user's too"},
        {".local/share", "folder"},
        {".local/share/applications", "folder"},
        {".local/share/desktop-directories", "folder"},
        {".local/share/icons", "folder"},
        {".local/share/icons/hicolor", "folder"},
        {".local/share/icons/hicolor/scalable", "folder"},
        {".local/share/icons/hicolor/scalable/apps", "folder"},
        {".local/share/windows", "folder"},
        {"Desktop", "folder"},
    };
    EXPECT_EQ(left, expected);
    EXPECT_NE(Exec(REG_BIN, {"query", "HKCU\\Software\\Quillon\\Vexclean"}).code, 0);
    EXPECT_EQ(Query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Vexclean"), "");
    EXPECT_NE(
        Exec(REG_BIN,
             {"query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean"})
            .code,
        0);
}

TEST_F(Unattended, UninstallWithoutAManifestRemovesNothing) {
    const fs::path dir = root / "elsewhere";
    // A product file with no manifest beside it must stay.
    WriteFile(dir / "Vexclean.exe", "x");
    Outcome r = Exec(program.string(), {"--uninstall", "--unattended", dir.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Vexclean Uninstall: There is no record of what setup installed in " +
                         dir.string() + " (" + (dir / kManifestName).string() +
                         " is missing). Nothing was removed.\n");
    EXPECT_TRUE(fs::exists(dir / "Vexclean.exe"));
}

// Without an uninstaller in the package, the menu's Uninstall runs the setup's own copy.
TEST_F(Unattended, WithoutAnUninstallerTheSetupItselfUninstalls) {
    // Without unVexclean.exe in the package, the setup keeps a copy of itself as dir/vexsetup for
    // the uninstall.
    fs::remove(extract / "unVexclean.exe");
    ASSERT_EQ(RunSetup({}).code, 0);
    const fs::path dir = home / ".local/opt/Quillon/Vexclean";
    const fs::path launcher = home / ".local/share/applications/Vexclean/Uninstall.desktop";
    EXPECT_EQ(DesktopFileProblems(launcher), "");
    auto entry = ReadDesktopEntry(launcher);
    const std::vector<std::string> argv = ParseExec(entry["Exec"]);
    EXPECT_EQ(argv,
              (std::vector<std::string>{(dir / "vexsetup").string(), "--uninstall", dir.string()}));
    EXPECT_EQ(Query("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexclean",
                    "UninstallString"),
              "REG_SZ    " + (dir / "vexsetup").string() + " --uninstall " + dir.string());
    // --unattended goes between --uninstall and the folder to skip the question; the run removes
    // the folder that holds the running copy.
    Outcome r = Exec(argv[0], {argv[1], "--unattended", argv[2]});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(Unattended, InvalidAddressIsReportedAndThePageSkipped) {
    if (!IsConnected()) GTEST_SKIP() << "the address is checked only with a connection";
    // The page is skipped, but the install still ends with exit 0.
    Outcome r = RunSetup({"--email", "ann@example", "--no-start-menu"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "Information: Please enter a valid email address\n");
    EXPECT_EQ(r.out.find("request "), std::string::npos);
}

TEST_F(Unattended, UsageErrors) {
    // An unknown option, --dir and --email without values, --dir without --unattended, and no
    // arguments at all.
    const std::vector<std::vector<std::string>> cases = {{"--unattended", "--bogus"},
                                                         {"--unattended", "--dir"},
                                                         {"--unattended", "--email"},
                                                         {"--dir", "/x"},
                                                         {}};
    for (const auto& args : cases) {
        Outcome r = Exec(program.string(), args);
        // Usage errors give exit 2, apart from the exit 1 of failures.
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage: vexsetup --unattended"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(extract / "readme.txt"));
    // No registry file was written, and the package was left where it was.
    EXPECT_FALSE(fs::exists(root / "registry/HKEY_CURRENT_USER.reg"));
}

// Calls the parser directly, with no fixture and no subprocess.
TEST(UnattendedArguments, EachOptionAndItsDefault) {
    std::string error;
    // With no options, dir and email are empty and every on/off choice is on.
    auto defaults = ParseUnattendedArguments({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->dir);
    EXPECT_FALSE(defaults->email);
    EXPECT_TRUE(defaults->desktopIcon && defaults->startMenu && defaults->news &&
                defaults->autoUpdates && defaults->loadAtStartup);

    auto all = ParseUnattendedArguments({"--no-desktop-icon", "--no-start-menu", "--no-news",
                                         "--no-auto-updates", "--no-load-at-startup", "--email",
                                         "a@b.cd", "--dir", "/opt/Q/"},
                                        &error);
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->desktopIcon || all->startMenu || all->news || all->autoUpdates ||
                 all->loadAtStartup);
    EXPECT_EQ(all->email, "a@b.cd");
    EXPECT_EQ(all->dir, "/opt/Q/"); // as typed, trailing separator and all

    auto relative = ParseUnattendedArguments({"--dir", "sub/Q"}, &error);
    ASSERT_TRUE(relative);
    // A relative --dir is made absolute against the current folder.
    EXPECT_EQ(relative->dir, (fs::current_path() / "sub/Q").string());

    // An empty --dir value is rejected.
    EXPECT_FALSE(ParseUnattendedArguments({"--dir", ""}, &error));
    EXPECT_FALSE(ParseUnattendedArguments({"--email"}, &error));
    EXPECT_EQ(error, "--email needs a value");
    // The parser takes only the options that follow --unattended, so --unattended itself counts as
    // an unknown argument here.
    EXPECT_FALSE(ParseUnattendedArguments({"--unattended"}, &error));
    EXPECT_EQ(error, "unknown argument --unattended");
}

} // namespace
} // namespace vexsetup::testing
