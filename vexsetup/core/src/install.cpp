// SPDX-License-Identifier: MIT
#include "vexsetup/install.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "text.h"
#include "vexsetup/distribution.h"
#include "vexsetup/files.h"
#include "vexsetup/launchers.h"
#include "vexsetup/manifest.h"
#include "registry/folders.h"
#include "vexsetup/registry_access.h"

namespace vexsetup {

namespace fs = std::filesystem;

namespace {

const char* const kRunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";
const char* const kUninstallRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const kEarlierProducts[] = {"Mantelo", "Harrowix"};
// The data the install makes in its folder; the uninstall of an install without a manifest goes by
// the same names.
const char* const kLogFile = "Logs/VexcleanLog.txt";
const char* const kDataFolders[] = {"Masters", "Quarantine", "Temp", "Version"};
const char* const kMastersFile = "Masters/masters.mst";
const char* const kVersionFile = "Version/version.ver";
const char* const kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

const char* const kCopyFailedText =
    "There was an error copying the program over.\r\rBe sure you have closed any previous version "
    "of the program "
    "that is running on your system,\r\rand be sure you have adequate disk space.";
const char* const kDataFoldersText = "Failed to create required subdirectory entries. Installation "
                                     "is not complete.\rPlease examine your Windows "
                                     "directory permissions.";
const char* const kSameFolderText = "You cannot extract files and install to the same directory.  "
                                    "Please choose a different extract directory and "
                                    "run setup again.";
const char* const kStartMenuText = "Failed to add program to the start menu. Continuing...";
const char* const kCancelledText = "The installation was cancelled. Nothing was installed.";
const char* const kSettingsText =
    "The settings of Vexclean could not be written to the registry. Nothing was installed.";

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::uint64_t SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
               ? static_cast<std::uint64_t>(st.st_size)
               : 0;
}

// The extract folder and the install folder are the same place on disk (whatever their spelling:
// case, trailing separators, links). Names are not compared: on a case-sensitive file system
// "Tmp" and "tmp" are two folders.
bool SameFolder(const std::string& extractDir, const std::string& installDir) {
    struct stat a {
    }, b{};
    return ::stat(extractDir.c_str(), &a) == 0 && ::stat(installDir.c_str(), &b) == 0 &&
           S_ISDIR(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file or folder that could not be made, with the path and the system's reason.
class CopyFailure : public std::runtime_error {
public:
    CopyFailure(const std::string& path, int error)
        : std::runtime_error(path + ": " + std::strerror(error)) {}
};
// The same in the data-folder stage.
class DataFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class SettingsFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

std::string RegistryReason() {
    std::string why = registry::RegLastErrorText();
    if (why.empty())
        why = "the registry in " + registry::registryDirectory() + " cannot be written";
    return why;
}

// Counts files and bytes for the progress report; throws Cancelled when the user cancels.
class Progress {
public:
    Progress(const ProgressReport& report, const std::vector<std::string>& sources)
        : report_(report) {
        for (const std::string& s : sources)
            if (IsFile(s)) {
                ++now_.filesTotal;
                now_.bytesTotal += SizeOf(s);
            }
        Tell();
    }
    CopiedPiece Piece() {
        if (!report_) return {};
        return [this](std::size_t bytes) {
            now_.bytesDone += bytes;
            return report_(now_);
        };
    }
    void FileDone(const std::string& source) {
        if (IsFile(source)) ++now_.filesDone;
        Tell();
    }

private:
    void Tell() {
        if (report_ && !report_(now_)) throw Cancelled();
    }
    const ProgressReport& report_;
    CopyProgress now_;
};

// Puts one file in place, listing it in the manifest first when it is new, so that a run killed
// during the copy still leaves it listed.
void PlaceFile(const std::string& source, const std::string& target, mode_t mode,
               Progress& progress) {
    if (!Exists(target) && Exists(source)) NoteFile("file", target);
    int error = CopyProductFile(source, target, mode, progress.Piece());
    if (error == ECANCELED) throw Cancelled();
    if (error) throw CopyFailure(target, error);
    progress.FileDone(source);
}

void MakeFoldersOrFail(const std::string& path) {
    if (int error = MakeFolders(path)) throw CopyFailure(path, error);
}

// The copy stage: every product file, then the uninstaller. The sources stay until the whole
// install is done, so a failed one leaves the whole package for another try.
void CopyStage(const SetupState& state, Progress& progress) {
    MakeFoldersOrFail(state.InstallDir);
    const std::vector<std::string> packages = PackageList(state.NewsAbsent);
    for (const std::string& name : packages) SetNormalAttributes(state.ExtractDir + name);
    for (const std::string& name : CopyList(state.NewsAbsent))
        PlaceFile(state.ExtractDir + name, Join(state.InstallDir, name), InstalledMode(name),
                  progress);
    if (Exists(state.ExtractDir + "unVexclean.exe")) MakeFoldersOrFail(state.WindowsDir);
    PlaceFile(state.ExtractDir + "unVexclean.exe", Join(state.WindowsDir, "unVexclean.exe"),
              kProgramMode, progress);
}

void DataFolder(const std::string& path) {
    if (IsFolder(path)) return;
    if (::mkdir(path.c_str(), 0755) != 0) throw DataFailure(path + ": " + std::strerror(errno));
    NoteFile("folder", path);
}

// Logs with an empty log file, the four other folders, and the two data files moved in.
void DataStage(const SetupState& s, Progress& progress) {
    DataFolder(Join(s.InstallDir, "Logs"));
    const std::string log = Join(s.InstallDir, kLogFile);
    if (!Exists(log)) NoteFile("file", log);
    // Replaced, never truncated in place: a link there must not empty the file it points to.
    if (int error = WriteFileOver(log, "", kDocumentMode))
        throw DataFailure(log + ": " + std::strerror(error));
    for (const char* folder : kDataFolders) DataFolder(Join(s.InstallDir, folder));
    try {
        PlaceFile(s.ExtractDir + "masters.mst", Join(s.InstallDir, kMastersFile), kDocumentMode,
                  progress);
        PlaceFile(s.ExtractDir + "version.ver", Join(s.InstallDir, kVersionFile), kDocumentMode,
                  progress);
    } catch (const CopyFailure& e) {
        throw DataFailure(e.what());
    }
}

// Removes a shortcut name in both forms: the launcher and an older link file of the same name.
void DeleteShortcut(const std::string& folder, const std::string& linkName) {
    DeleteFileQuietly(Join(folder, linkName));
    const std::string stem = linkName.substr(0, linkName.rfind(".lnk"));
    DeleteFileQuietly(Join(folder, LauncherFileName(stem)));
}

void WriteNotedLauncher(const std::string& path, const Launcher& launcher, bool executable) {
    if (!Exists(path)) NoteFile("launcher", path);
    WriteLauncher(path, launcher, executable);
}

// A small file of the desktop's (icon, menu), listed when new. Throws LauncherError.
void WriteDesktopFile(const std::string& path, const std::string& text) {
    const std::string folder = path.substr(0, path.rfind('/'));
    if (int error = MakeFolders(folder))
        throw LauncherError("Cannot create the folder " + folder + ": " + std::strerror(error) +
                            ".");
    if (!Exists(path)) NoteFile("file", path);
    if (int error = WriteFileOver(path, text, kDocumentMode))
        throw LauncherError("Cannot write " + path + ": " + std::strerror(error) + ".");
}

// The uninstall command when the package brings no uninstaller: the setup's own copy.
std::vector<std::string> OwnUninstaller(const SetupState& s) {
    return {Join(s.InstallDir, "vexsetup"), "--uninstall", s.InstallDir};
}

std::string QuotedCommand(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        line += a.find_first_of(" \t\"") == std::string::npos ? a : "\"" + a + "\"";
    }
    return line;
}

} // namespace

std::vector<std::string> PackageList(bool newsAbsent) {
    std::vector<std::string> names = {"Vexclean.exe",   "file_id.diz",    "readme.txt",
                                      "pelnorhelp.chm", "unVexclean.exe", "Reseller.txt"};
    if (newsAbsent) names.push_back("PelnorNews.htm");
    for (const char* name :
         {"Bt01.exe", "ndn01.exe", "Image01.gif", "Image02.gif", "Image03.gif", "Image04.gif",
          "Image05.gif", "icon_adware.gif", "icon_adwarecookie.gif", "icon_memoryspy.gif",
          "icon_modemdialer.gif", "icon_registrykey.gif", "icon_spyfile.gif", "icon_spyfolder.gif",
          "icon_systemmonitor.gif", "icon_trojan.gif", "icon_worm.gif"})
        names.emplace_back(name);
    return names;
}

std::vector<std::string> CopyList(bool newsAbsent) {
    std::vector<std::string> names;
    for (const std::string& name : PackageList(newsAbsent))
        if (name != "unVexclean.exe" && name != "Reseller.txt") names.push_back(name);
    return names;
}

const std::vector<std::string>& EarlierStartMenuShortcuts() {
    static const std::vector<std::string> names = {
        "Vexclean.lnk",  "VexcleanHelp.lnk", "PelnorHelp.lnk",  "ReadMe.lnk",
        "Uninstall.lnk", "Mantelo.lnk",      "ManteloHelp.lnk", "unMantelo.lnk",
        "Harrowix.lnk",  "HarrowixHelp.lnk", "unHarrowix.lnk"};
    return names;
}

std::string RunCommand(const std::string& installDir) {
    const std::string program = Join(installDir, "Vexclean.exe");
    // A command line has no way to quote a '"' inside a quoted path, and the autostart entry made
    // from it would look for a program named with a doubled '%'. Such a path is passed to env,
    // as an argument where \" stands for a quote and '%' is only a character.
    if (program.find_first_of("\"%") != std::string::npos) {
        std::string escaped;
        for (char c : program) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        return "/usr/bin/env \"" + escaped + "\" /0";
    }
    // Quoted when it holds a blank, so that nothing has to guess where the path ends.
    const bool quote = program.find_first_of(" \t") != std::string::npos;
    return (quote ? "\"" + program + "\"" : program) + " /0";
}

std::string InstallFolderProblem(const std::string& dir) {
    if (dir.empty()) return "Please enter the folder to install Vexclean to.";
    if (dir.front() != '/')
        return "The install folder \"" + dir +
               "\" is not a full path. Please enter a folder that begins with /, such as " +
               "/home/you/Programs/Vexclean.";
    return {};
}

bool WriteProductSettings(const SetupState& state) {
    const HKEY cu = HKEY_CURRENT_USER;
    bool ok = SetNotedValue(cu, kProductKey, state.InstallDir, "id", varString);
    ok = ok && SetNotedValue(cu, kProductKey, false, "pp", varBoolean);
    auto ifAbsent = [&](const char* name, const RegistryValue& value, int type) {
        if (!ok || RegistryValueExists(cu, kProductKey, name)) return false;
        ok = SetNotedValue(cu, kProductKey, value, name, type);
        return ok;
    };
    ifAbsent("ot", std::int32_t{0}, varInteger);
    ifAbsent("news", true, varBoolean);
    ifAbsent("lupdt", CurrentDateTime(), varDate);
    for (const char* name : {"mp", "sm", "sr", "scaf", "ssda"}) ifAbsent(name, true, varBoolean);
    if (ifAbsent("hp", true, varBoolean)) {
        std::string startPage = GetRegistryString(cu, kBrowserKey, "Start Page");
        if (!startPage.empty() && startPage.back() == '/') {
            startPage.pop_back();
            ok = SetRegistryValue(cu, kBrowserKey, true, startPage, "Start Page", varString);
        }
        ok = ok && SetNotedValue(cu, kProductKey, startPage, "hpd", varString);
        ok = ok && SetNotedValue(cu, kProductKey, std::int32_t{1}, "hpt", varInteger);
    }
    return ok;
}

bool WriteRunEntry(const SetupState& state) {
    // The registry mirrors the value as an autostart entry; list it (and the folders it may make)
    // so that the uninstall knows it.
    const std::string autostart = ConfigHome() + "/autostart";
    for (const std::string& folder : {ConfigHome(), autostart})
        if (!Exists(folder)) NoteFile("folder", folder);
    if (!Exists(autostart + "/Vexclean.desktop"))
        NoteFile("autostart", autostart + "/Vexclean.desktop");
    return SetNotedValue(HKEY_CURRENT_USER, kRunKey, RunCommand(state.InstallDir), "Vexclean",
                         varString);
}

bool CreateInstallFolder(Setup& setup) {
    const std::string& dir = setup.state.InstallDir;
    // Every missing parent is made (and listed for the uninstall); a failure shows in the copy
    // stage, which names the folder and the reason.
    MakeFolders(dir);
    if (SameFolder(setup.state.ExtractDir, dir)) {
        setup.ui.Message(kSameFolderText, "Information", Icon::Information, Buttons::Ok);
        return false;
    }
    return true;
}

namespace {

// The desktop's entries, written once every file is in place: a run stopped before this point
// leaves nothing that starts, lists or uninstalls a program that is not there.
void DesktopEntries(Setup& setup) {
    SetupState& s = setup.state;
    const std::string program = Join(s.InstallDir, "Vexclean.exe");
    if (s.AddDesktopIcon || s.AddStartMenuLinks)
        WriteDesktopFile(ProductIconPath(), ProductIconText());
    if (s.AddDesktopIcon) {
        // An empty folder (its registry value gone) would put the shortcut in the root folder.
        if (s.DesktopDir.empty())
            throw LauncherError("There is no desktop folder to put the shortcut in.");
        for (const char* name : {"Harrowix.lnk", "Mantelo.lnk"}) DeleteShortcut(s.DesktopDir, name);
        MakeFolders(s.DesktopDir);
        // Desktops start only launchers marked executable; a failure reaches the caller.
        WriteNotedLauncher(Join(s.DesktopDir, "Vexclean.desktop"),
                           ProgramLauncher("Vexclean", program), true);
        setup.desktop.TrustLauncher(Join(s.DesktopDir, "Vexclean.desktop"));
    }
    if (s.AddStartMenuLinks && s.ProgramsDir.empty()) {
        setup.ui.Message(kStartMenuText, "Information", Icon::Information, Buttons::Ok);
    } else if (s.AddStartMenuLinks) {
        const std::string menu = Join(s.ProgramsDir, "Vexclean");
        for (const char* folder : {"Mantelo", "Harrowix", "Vexclean"})
            for (const std::string& name : EarlierStartMenuShortcuts())
                DeleteShortcut(Join(s.ProgramsDir, folder), name);
        MakeFolders(menu);
        try {
            std::vector<Launcher> launchers = {ProgramLauncher("Vexclean", program)};
            // A document that is not there gets no menu entry.
            if (IsFile(Join(s.InstallDir, "pelnorhelp.chm")))
                launchers.push_back(
                    DocumentLauncher("Vexclean Help", Join(s.InstallDir, "pelnorhelp.chm")));
            if (IsFile(Join(s.InstallDir, "readme.txt")))
                launchers.push_back(DocumentLauncher("Read Me", Join(s.InstallDir, "readme.txt")));
            const std::string uninstaller = Join(s.WindowsDir, "unVexclean.exe");
            if (!IsFile(uninstaller) && IsFile(Join(s.InstallDir, "vexsetup"))) {
                Launcher own = ProgramLauncher("Uninstall", Join(s.InstallDir, "vexsetup"));
                own.exec = OwnUninstaller(s);
                launchers.push_back(own);
            } else {
                launchers.push_back(ProgramLauncher("Uninstall", uninstaller));
            }
            std::vector<std::string> ids;
            for (const Launcher& launcher : launchers) {
                const std::string path = Join(menu, LauncherFileName(launcher.name));
                WriteNotedLauncher(path, launcher, false);
                ids.push_back(DesktopFileId(path));
            }
            WriteDesktopFile(MenuDirectoryPath(), MenuDirectoryText());
            WriteDesktopFile(MenuFilePath(), MenuFileText(ids));
        } catch (const std::exception&) {
            setup.ui.Message(kStartMenuText, "Information", Icon::Information, Buttons::Ok);
        }
    }
}

// Every folder a killed run may have left a partial copy in.
std::vector<std::string> CopyFolders(const SetupState& s) {
    std::vector<std::string> folders = {s.InstallDir, Join(s.InstallDir, "Logs"),
                                        Join(s.InstallDir, "Masters"),
                                        Join(s.InstallDir, "Version"), s.WindowsDir};
    // Launchers are written the same way.
    if (!s.DesktopDir.empty()) folders.push_back(s.DesktopDir);
    if (!s.ProgramsDir.empty()) folders.push_back(Join(s.ProgramsDir, "Vexclean"));
    return folders;
}

} // namespace

bool InstallFiles(Setup& setup, const ProgressReport& report) {
    SetupState& s = setup.state;
    s.InstallFailed = false;
    // What this install makes is noted for its own manifest, not for an earlier one.
    CloseJournal();
    auto fail = [&](const std::string& text, const std::string& caption, Icon icon) {
        RollBackJournal();
        setup.ui.Message(text, caption, icon, Buttons::Ok);
        s.InstallFailed = true;
        return false;
    };
    if (std::string problem = InstallFolderProblem(s.InstallDir); !problem.empty())
        return fail(problem, "Information", Icon::Information);
    // Without the product's program nothing could start: the Run value, the launchers and the
    // uninstall entry would all point at nothing.
    const std::string program = Join(s.InstallDir, "Vexclean.exe");
    if (!IsFile(s.ExtractDir + "Vexclean.exe") && !IsFile(program))
        return fail("The package has no Vexclean.exe: " + s.ExtractDir +
                        "Vexclean.exe is missing and Vexclean is not installed in " + s.InstallDir +
                        ". Nothing was installed.",
                    "Error", Icon::Error);
    if (!CreateInstallFolder(setup)) {
        RollBackJournal();
        return false;
    }
    std::vector<std::string> sources;
    for (const std::string& name : PackageList(s.NewsAbsent))
        sources.push_back(s.ExtractDir + name);
    sources.push_back(s.ExtractDir + "masters.mst");
    sources.push_back(s.ExtractDir + "version.ver");
    try {
        if (!IsFolder(s.InstallDir)) {
            int error = MakeFolders(s.InstallDir);
            throw CopyFailure(s.InstallDir, error ? error : ENOTDIR);
        }
        // The manifest is the first file written: a folder that cannot take it is named as such.
        if (int error = BeginJournal(s.InstallDir, s.NewsAbsent))
            throw CopyFailure(s.InstallDir, error);
        for (const std::string& folder : CopyFolders(s)) RemovePartialCopies(folder);
        if (!WriteProductSettings(s)) throw SettingsFailure(RegistryReason());
        std::vector<std::string> copied = sources;
        const bool ownUninstaller = !s.SetupProgram.empty() &&
                                    !IsFile(s.ExtractDir + "unVexclean.exe") &&
                                    !IsFile(Join(s.WindowsDir, "unVexclean.exe"));
        if (ownUninstaller) copied.push_back(s.SetupProgram);
        Progress progress(report, copied);
        CopyStage(s, progress);
        DataStage(s, progress);
        if (ownUninstaller)
            PlaceFile(s.SetupProgram, Join(s.InstallDir, "vexsetup"), kProgramMode, progress);
        DesktopEntries(setup);
        if (!WriteRunEntry(s)) throw SettingsFailure(RegistryReason());
        WriteAffiliateMark();
        if (int error = CompleteJournal()) throw CopyFailure(ManifestPath(s.InstallDir), error);
    } catch (const Cancelled&) {
        return fail(kCancelledText, "Information", Icon::Information);
    } catch (const CopyFailure& e) {
        return fail(std::string(kCopyFailedText) + "\r\r" + e.what(), "Warning", Icon::Warning);
    } catch (const DataFailure& e) {
        // The fixed text, then what really went wrong: the folders are rarely a Windows matter.
        return fail(std::string(kDataFoldersText) + "\r\r" + e.what(), "Error", Icon::Plain);
    } catch (const SettingsFailure& e) {
        return fail(std::string(kSettingsText) + "\r\r" + e.what(), "Error", Icon::Error);
    } catch (const LauncherError&) {
        // The page stays open for another try: start-up's values stay with it.
        RollBackJournal(true);
        s.InstallFailed = true;
        throw;
    }
    // Only now that everything is in place: a failed install leaves the whole package to retry.
    for (const std::string& source : sources) DeleteFileQuietly(source);
    return true;
}

std::vector<ManifestEntry> KnownInstall(const std::string& installDirGiven) {
    std::string installDir = installDirGiven;
    while (installDir.size() > 1 && installDir.back() == '/') installDir.pop_back();
    const HKEY cu = HKEY_CURRENT_USER, lm = HKEY_LOCAL_MACHINE;
    std::string recorded = GetRegistryString(cu, kProductKey, "id");
    while (recorded.size() > 1 && recorded.back() == '/') recorded.pop_back();
    if (installDir.empty() || recorded != installDir || !IsFile(Join(installDir, "Vexclean.exe")))
        return {};
    std::vector<ManifestEntry> entries;
    auto file = [&](const char* kind, const std::string& path) {
        entries.push_back({kind, {path}});
    };
    auto rootName = [&](HKEY root) { return std::string(root == lm ? "HKLM" : "HKCU"); };
    auto key = [&](HKEY root, const std::string& path) {
        entries.push_back({"key", {rootName(root), path}});
    };
    auto value = [&](HKEY root, const std::string& path, const std::string& name) {
        entries.push_back({"value", {rootName(root), path, name}});
    };
    file("folder", installDir);
    // The product's settings: what start-up, the options page and the install write there.
    key(cu, "Software\\Quillon");
    key(cu, "Software\\Quillon\\Vexclean");
    for (const char* name :
         {"sid", "cdc",   "dcc", "drc", "disp", "news", "auto", "lds", "id",  "pp",
          "ot",  "lupdt", "mp",  "sm",  "sr",   "scaf", "ssda", "hp",  "hpd", "hpt"})
        value(cu, kProductKey, name);
    for (const std::string& name : CopyList(true)) file("file", Join(installDir, name));
    const std::string windowsDir = registry::windowsFolder();
    const std::string uninstaller = Join(windowsDir, "unVexclean.exe");
    const std::string uninstallKey = std::string(kUninstallRoot) + "Vexclean";
    const std::string uninstallString = GetRegistryString(lm, uninstallKey, "UninstallString");
    if (uninstallString == uninstaller) file("file", uninstaller);
    file("folder", Join(installDir, "Logs"));
    file("file", Join(installDir, kLogFile));
    for (const char* folder : kDataFolders) file("folder", Join(installDir, folder));
    file("file", Join(installDir, kMastersFile));
    file("file", Join(installDir, kVersionFile));
    file("file", Join(installDir, "vexsetup"));
    // The desktop's entries.
    file("file", ProductIconPath());
    const std::string desktopDir = GetRegistryString(cu, kShellFoldersKey, "Desktop");
    if (!desktopDir.empty()) file("launcher", Join(desktopDir, "Vexclean.desktop"));
    const std::string programsDir = GetRegistryString(cu, kShellFoldersKey, "Programs");
    if (!programsDir.empty()) {
        const std::string menu = Join(programsDir, "Vexclean");
        file("folder", menu);
        for (const char* name : {"Vexclean", "Vexclean Help", "Read Me", "Uninstall"})
            file("launcher", Join(menu, LauncherFileName(name)));
    }
    file("file", MenuDirectoryPath());
    file("file", MenuFilePath());
    if (GetRegistryString(cu, kRunKey, "Vexclean") == RunCommand(installDir)) {
        file("autostart", ConfigHome() + "/autostart/Vexclean.desktop");
        value(cu, kRunKey, "Vexclean");
    }
    const std::string ownUninstaller =
        QuotedCommand({Join(installDir, "vexsetup"), "--uninstall", installDir});
    if (!uninstallString.empty() &&
        (uninstallString == uninstaller || uninstallString == ownUninstaller)) {
        key(lm, uninstallKey.substr(1));
        value(lm, uninstallKey, "Displayname");
        value(lm, uninstallKey, "UninstallString");
    }
    return entries;
}

bool WriteUninstallEntries(const SetupState& state) {
    const std::string uninstallKey = std::string(kUninstallRoot) + "Vexclean";
    const std::string uninstaller = Join(state.WindowsDir, "unVexclean.exe");
    const std::string command = !IsFile(uninstaller) && IsFile(Join(state.InstallDir, "vexsetup"))
                                    ? QuotedCommand(OwnUninstaller(state))
                                    : uninstaller;
    bool ok = SetNotedValue(HKEY_LOCAL_MACHINE, uninstallKey, std::string("Vexclean"),
                            "Displayname", varString);
    ok = ok &&
         SetNotedValue(HKEY_LOCAL_MACHINE, uninstallKey, command, "UninstallString", varString);
    for (const char* product : kEarlierProducts) {
        const std::string key = std::string(kUninstallRoot) + product;
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            if (RegistryKeyExists(root, key)) {
                DeleteRegistryValue(root, key, "Displayname");
                DeleteRegistryValue(root, key, "UninstallString");
            }
            DeleteRegistryKey(root, key);
        }
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (const char* product : kEarlierProducts)
            DeleteRegistryKey(root, std::string("Software\\Quillon\\") + product);
    return ok;
}

} // namespace vexsetup
