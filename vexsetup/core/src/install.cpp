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
#include "vexsetup/registry_access.h"

namespace vexsetup {

namespace fs = std::filesystem;

namespace {

const char* const kRunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";
const char* const kUninstallRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const kEarlierProducts[] = {"Mantelo", "Harrowix"};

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

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

void CreateFolderIfMissing(const std::string& path) {
    if (!IsFolder(path) && ::mkdir(path.c_str(), 0755) != 0) throw CopyFailure(path, errno);
}

void CreateEmptyFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) throw CopyFailure(path, errno);
}

void CopyStage(const SetupState& state) {
    // A folder that could not be made would otherwise leave every copy to fail.
    if (!IsFolder(state.InstallDir)) {
        int error = ::mkdir(state.InstallDir.c_str(), 0755) == 0 ? 0 : errno;
        if (!IsFolder(state.InstallDir))
            throw CopyFailure(state.InstallDir, error ? error : ENOTDIR);
    }
    const std::vector<std::string> packages = PackageList(state.NewsAbsent);
    for (const std::string& name : packages) SetNormalAttributes(state.ExtractDir + name);
    for (const std::string& name : CopyList(state.NewsAbsent)) {
        const std::string target = Join(state.InstallDir, name);
        if (int error = CopyProductFile(state.ExtractDir + name, target, InstalledMode(name)))
            throw CopyFailure(target, error);
    }
    std::error_code ignored;
    fs::create_directories(state.WindowsDir, ignored);
    const std::string uninstaller = Join(state.WindowsDir, "unVexclean.exe");
    if (int error = CopyProductFile(state.ExtractDir + "unVexclean.exe", uninstaller, kProgramMode))
        throw CopyFailure(uninstaller, error);
    // Only now that every file is in place: a failed install leaves the whole package to retry.
    for (const std::string& name : packages) DeleteFileQuietly(state.ExtractDir + name);
}

// Moves a data file into its folder; throws when it cannot be copied.
void MoveDataFile(const std::string& source, const std::string& target) {
    if (int error = CopyProductFile(source, target, kDocumentMode))
        throw CopyFailure(target, error);
    DeleteFileQuietly(source);
}

// Removes a shortcut name in both forms: the launcher and an older link file of the same name.
void DeleteShortcut(const std::string& folder, const std::string& linkName) {
    DeleteFileQuietly(Join(folder, linkName));
    const std::string stem = linkName.substr(0, linkName.rfind(".lnk"));
    DeleteFileQuietly(Join(folder, LauncherFileName(stem)));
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
    // Quoted when it holds a blank: the program does not exist yet when the entry is written, so
    // nothing else could tell where its path ends.
    const bool quote = program.find_first_of(" \t") != std::string::npos;
    return (quote ? "\"" + program + "\"" : program) + " /0";
}

std::optional<std::string> ReadRunEntry() {
    if (!RegistryValueExists(HKEY_CURRENT_USER, kRunKey, "Vexclean")) return std::nullopt;
    return GetRegistryString(HKEY_CURRENT_USER, kRunKey, "Vexclean");
}

void RestoreRunEntry(const std::optional<std::string>& earlier) {
    if (earlier)
        SetRegistryValue(HKEY_CURRENT_USER, kRunKey, true, *earlier, "Vexclean", varString);
    else
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, "Vexclean");
}

void WriteProductSettings(const SetupState& state) {
    const HKEY cu = HKEY_CURRENT_USER;
    SetRegistryValue(cu, kProductKey, true, state.InstallDir, "id", varString);
    SetRegistryValue(cu, kRunKey, true, RunCommand(state.InstallDir), "Vexclean", varString);
    SetRegistryValue(cu, kProductKey, true, false, "pp", varBoolean);
    auto ifAbsent = [&](const char* name, const RegistryValue& value, int type) {
        if (RegistryValueExists(cu, kProductKey, name)) return false;
        SetRegistryValue(cu, kProductKey, true, value, name, type);
        return true;
    };
    ifAbsent("ot", std::int32_t{0}, varInteger);
    ifAbsent("news", true, varBoolean);
    ifAbsent("lupdt", CurrentDateTime(), varDate);
    for (const char* name : {"mp", "sm", "sr", "scaf", "ssda"}) ifAbsent(name, true, varBoolean);
    if (ifAbsent("hp", true, varBoolean)) {
        std::string startPage = GetRegistryString(cu, kBrowserKey, "Start Page");
        if (!startPage.empty() && startPage.back() == '/') {
            startPage.pop_back();
            SetRegistryValue(cu, kBrowserKey, true, startPage, "Start Page", varString);
        }
        SetRegistryValue(cu, kProductKey, true, startPage, "hpd", varString);
        SetRegistryValue(cu, kProductKey, true, std::int32_t{1}, "hpt", varInteger);
    }
}

bool CreateInstallFolder(Setup& setup) {
    const std::string& dir = setup.state.InstallDir;
    if (::mkdir(dir.c_str(), 0755) != 0) {
        for (std::size_t i = 0; i + 1 < dir.size(); ++i)
            if (dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0755);
        ::mkdir(dir.c_str(), 0755);
    }
    if (SameFolder(setup.state.ExtractDir, dir)) {
        setup.ui.Message(kSameFolderText, "Information", Icon::Information, Buttons::Ok);
        return false;
    }
    return true;
}

bool CreateDataFolders(Setup& setup) {
    const SetupState& s = setup.state;
    try {
        CreateFolderIfMissing(Join(s.InstallDir, "Logs"));
        CreateEmptyFile(Join(s.InstallDir, "Logs/VexcleanLog.txt"));
        for (const char* folder : {"Masters", "Quarantine", "Temp", "Version"})
            CreateFolderIfMissing(Join(s.InstallDir, folder));
        MoveDataFile(s.ExtractDir + "masters.mst", Join(s.InstallDir, "Masters/masters.mst"));
        MoveDataFile(s.ExtractDir + "version.ver", Join(s.InstallDir, "Version/version.ver"));
    } catch (const std::exception& e) {
        // The fixed text, then what really went wrong: the folders are rarely a Windows matter.
        setup.ui.Message(std::string(kDataFoldersText) + "\r\r" + e.what(), "Error", Icon::Plain,
                         Buttons::Ok);
    }
    return true;
}

bool InstallFiles(Setup& setup) {
    SetupState& s = setup.state;
    s.InstallFailed = false;
    if (!CreateInstallFolder(setup)) return false;
    try {
        CopyStage(s);
    } catch (const std::exception& e) {
        setup.ui.Message(std::string(kCopyFailedText) + "\r\r" + e.what(), "Warning", Icon::Warning,
                         Buttons::Ok);
        s.InstallFailed = true;
        return false;
    }
    CreateDataFolders(setup);
    const std::string program = Join(s.InstallDir, "Vexclean.exe");
    if (s.AddDesktopIcon) {
        // An empty folder (its registry value gone) would put the shortcut in the root folder.
        if (s.DesktopDir.empty())
            throw LauncherError("There is no desktop folder to put the shortcut in.");
        for (const char* name : {"Harrowix.lnk", "Mantelo.lnk"}) DeleteShortcut(s.DesktopDir, name);
        std::error_code ignored;
        fs::create_directories(s.DesktopDir, ignored);
        // Desktops start only launchers marked executable; a failure reaches the caller.
        WriteLauncher(Join(s.DesktopDir, "Vexclean.desktop"), ProgramLauncher("Vexclean", program),
                      true);
        setup.desktop.TrustLauncher(Join(s.DesktopDir, "Vexclean.desktop"));
    }
    if (s.AddStartMenuLinks && s.ProgramsDir.empty()) {
        setup.ui.Message(kStartMenuText, "Information", Icon::Information, Buttons::Ok);
    } else if (s.AddStartMenuLinks) {
        const std::string menu = Join(s.ProgramsDir, "Vexclean");
        try {
            for (const char* folder : {"Mantelo", "Harrowix", "Vexclean"})
                for (const std::string& name : EarlierStartMenuShortcuts())
                    DeleteShortcut(Join(s.ProgramsDir, folder), name);
            fs::create_directories(menu);
        } catch (const std::exception&) {}
        try {
            const Launcher launchers[] = {
                ProgramLauncher("Vexclean", program),
                DocumentLauncher("Vexclean Help", Join(s.InstallDir, "pelnorhelp.chm")),
                DocumentLauncher("Read Me", Join(s.InstallDir, "readme.txt")),
                ProgramLauncher("Uninstall", Join(s.WindowsDir, "unVexclean.exe")),
            };
            for (const Launcher& launcher : launchers)
                WriteLauncher(Join(menu, LauncherFileName(launcher.name)), launcher, false);
        } catch (const std::exception&) {
            setup.ui.Message(kStartMenuText, "Information", Icon::Information, Buttons::Ok);
        }
    }
    WriteAffiliateMark();
    return true;
}

void WriteUninstallEntries(const SetupState& state) {
    const std::string uninstallKey = std::string(kUninstallRoot) + "Vexclean";
    SetRegistryValue(HKEY_LOCAL_MACHINE, uninstallKey, true, std::string("Vexclean"), "Displayname",
                     varString);
    SetRegistryValue(HKEY_LOCAL_MACHINE, uninstallKey, true,
                     Join(state.WindowsDir, "unVexclean.exe"), "UninstallString", varString);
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
}

} // namespace vexsetup
