// SPDX-License-Identifier: MIT
#include "vexsetup/flow.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "registry/folders.h"
#include "vexsetup/distribution.h"
#include "vexsetup/install.h"
#include "vexsetup/manifest.h"
#include "vexsetup/registry_access.h"

namespace vexsetup {

namespace {

const char* const kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool StartUp(Setup& setup, const std::string& setupFolder) {
    SetupState& s = setup.state;
    ResetJournal();
    // The registry makes its files on first use; a setup that ends without installing takes back
    // those it made.
    s.NewRegistryFiles.clear();
    const std::string registryDir = registry::registryDirectory();
    for (std::string folder = registryDir; folder.size() > 1 && !Exists(folder);
         folder = folder.substr(0, folder.rfind('/')))
        s.NewRegistryFiles.push_back(folder);
    // Each hive is a file with a lock file beside it.
    for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"})
        for (const std::string& file :
             {registryDir + "/" + hive + ".reg", registryDir + "/." + hive + ".lock"})
            if (!Exists(file)) s.NewRegistryFiles.insert(s.NewRegistryFiles.begin(), file);
    s.ProgramFilesDir = GetRegistryString(HKEY_CURRENT_USER, kCurrentVersionKey, "ProgramFilesDir");
    if (s.ProgramFilesDir.empty())
        s.ProgramFilesDir =
            GetRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir");
    s.ProgramsDir = GetRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, "Programs");
    s.DesktopDir = GetRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, "Desktop");
    ImportDistributionFiles(setupFolder);

    if (auto window = setup.desktop.FindRunningProduct()) {
        Answer a = setup.ui.Message("There is another version of this program already running on "
                                    "your system.\r\rDo you want us to close it "
                                    "for you ? ",
                                    "Information", Icon::Information, Buttons::YesNo);
        if (a != Answer::Yes) {
            setup.ui.Message("Please run the Setup program again when you have closed the program.",
                             "Error", Icon::Information, Buttons::Ok);
            s.QuitAtStart = true;
            return false;
        }
        setup.desktop.PostCloseRequest(*window);
    }
    return true;
}

std::optional<VersionRecord> QueryVersionRecord() {
    struct utsname name {};
    if (::uname(&name) != 0) return std::nullopt;
    VersionRecord record;
    record.platformId = 2;
    if (std::sscanf(name.release, "%u.%u", &record.major, &record.minor) != 2) return std::nullopt;
    return record;
}

WindowsVersion ClassifyWindowsVersion(const std::optional<VersionRecord>& record) {
    if (record && record->major == 4 && record->minor == 0 && record->platformId == 1)
        return WindowsVersion::Windows95;
    return WindowsVersion::Other;
}

std::string InstallFolderIn(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder + "Quillon/Vexclean";
    return folder + "/Quillon/Vexclean";
}

void CreateOptionsPage(Setup& setup) {
    SetupState& s = setup.state;
    s.ExtractDir = registry::tempFolder();
    s.WindowsDir = registry::windowsFolder();
    s.AddDesktopIcon = false;
    s.AddStartMenuLinks = false;
    // An upgrade goes where the product is; a folder the registry records in another form than
    // a full path (an older setup's) is not proposed.
    const std::string recorded = GetRegistryString(HKEY_CURRENT_USER, kProductKey, "id");
    s.ChosenDir =
        InstallFolderProblem(recorded).empty() ? recorded : s.ProgramFilesDir + "/Quillon/Vexclean";
    // A first install that was killed half-way left "news" behind; running again is still a first
    // install.
    s.NewsAbsent = !RegistryValueExists(HKEY_CURRENT_USER, kProductKey, "news") ||
                   (!recorded.empty() && InterruptedFirstInstall(recorded));
}

void LeaveNothingBehind(Setup& setup) {
    RollBackJournal();
    // Files first (they are listed first), then the folders that held them.
    for (const std::string& path : setup.state.NewRegistryFiles) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ::rmdir(path.c_str());
        else
            ::unlink(path.c_str());
    }
}

void ShowOptionsPage(Setup& setup) {
    setup.state.ResellerCode = ReadResellerCode(setup.state.ExtractDir);
}

InstallResult DoTheInstall(Setup& setup, bool addDesktopIcon, bool addStartMenuLinks,
                           const std::function<void()>& emailPage, const ProgressReport& progress) {
    SetupState& s = setup.state;
    // A folder that is no full path would be taken from wherever the setup was started, and
    // every entry would hold a path that leads nowhere: the user types it again.
    if (std::string problem = InstallFolderProblem(s.InstallDir); !problem.empty()) {
        setup.ui.Message(problem, "Information", Icon::Information, Buttons::Ok);
        return InstallResult::Refused;
    }
    s.AddDesktopIcon = addDesktopIcon;
    s.AddStartMenuLinks = addStartMenuLinks;
    s.WindowsDir = registry::windowsFolder();
    if (!InstallFiles(setup, progress) || s.InstallFailed) return InstallResult::Aborted;
    if (emailPage) emailPage();
    if (!WriteUninstallEntries(s)) {
        setup.ui.Message("Vexclean is installed in " + s.InstallDir +
                             ", but its uninstall entry could not be written to the registry.",
                         "Error", Icon::Error, Buttons::Ok);
        return InstallResult::Aborted;
    }
    return InstallResult::Completed;
}

bool SendEmailOptIn(Setup& setup, const std::string& emailAddress, bool emailMe) {
    if (!setup.desktop.Connected()) return true;
    if (!IsValidEmail(emailAddress)) {
        setup.ui.Message("Please enter a valid email address", "Information", Icon::Plain,
                         Buttons::Ok);
        return false;
    }
    if (emailMe) {
        try {
            setup.desktop.RequestPage(OptInPageURL(setup.state, emailAddress));
        } catch (const std::exception&) {
            // The opt-in is a courtesy to the maker; the setup goes on without it.
        }
    }
    return true;
}

bool IsValidEmail(const std::string& address) {
    std::size_t at = address.find('@');
    if (at == std::string::npos || address.find('.') == std::string::npos) return false;
    if (address.find('@', at + 1) != std::string::npos) return false;
    std::size_t dot = address.rfind('.');
    std::size_t k = dot > at ? address.size() - 1 - dot : address.size() - at;
    return k == 2 || k == 3;
}

void CloseCompletionPanel(Setup& setup, const CompletionChoices& choices) {
    SetupState& s = setup.state;
    setup.desktop.OpenPage(ClosingPageURL(s));
    setup.ui.Settle(std::chrono::milliseconds(2000));
    SetNotedValue(HKEY_CURRENT_USER, kProductKey, choices.viewNews, "news", varBoolean);
    SetNotedValue(HKEY_CURRENT_USER, kProductKey, choices.autoUpdates, "auto", varBoolean);
    SetNotedValue(HKEY_CURRENT_USER, kProductKey, choices.loadAtStartup, "lds", varBoolean);
    const std::string product = s.InstallDir + "/Vexclean.exe";
    if (choices.runNow && IsExecutableFile(product)) setup.desktop.Start({product});
    if (choices.viewNotes) {
        const std::string readme = s.InstallDir + "/readme.txt";
        const std::string notepad = s.WindowsDir + "/notepad.exe";
        if (IsExecutableFile(notepad))
            setup.desktop.Start({notepad, readme});
        else
            setup.desktop.Start({"xdg-open", readme});
    }
}

} // namespace vexsetup
