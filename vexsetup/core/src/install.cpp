// SPDX-License-Identifier: MIT
#include "vexsetup/install.h"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "text.h"
#include "vexsetup/distribution.h"
#include "vexsetup/files.h"
#include "vexsetup/registry_access.h"

namespace vexsetup {

namespace fs = std::filesystem;

namespace {

const char* const kRunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kBrowserKey = "Software\\Microsoft\\Internet Explorer\\Main";
const char* const kUninstallRoot = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const kEarlierProducts[] = {"Mantelo", "Harrowix"};

const char* const kCopyFailedText =
    "There was an error copying the program over.\r\rBe sure you have closed any previous version of the program "
    "that is running on your system,\r\rand be sure you have adequate disk space.";
const char* const kDataFoldersText =
    "Failed to create required subdirectory entries. Installation is not complete.\rPlease examine your Windows "
    "directory permissions.";
const char* const kSameFolderText =
    "You cannot extract files and install to the same directory.  Please choose a different extract directory and "
    "run setup again.";
const char* const kStartMenuText = "Failed to add program to the start menu. Continuing...";

std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The extract folder and the install folder name the same place: compared without regard to
// case and to trailing separators (a folder typed with one is still the same folder), and by
// identity on disk when both exist.
bool SameFolder(const std::string& extractDir, const std::string& installDir) {
    if (ToLower(WithoutTrailingSlashes(extractDir)) == ToLower(WithoutTrailingSlashes(installDir))) return true;
    std::error_code ec;
    return fs::equivalent(extractDir, installDir, ec) && !ec;
}

void CreateFolderIfMissing(const std::string& path) {
    if (!IsFolder(path)) fs::create_directory(path);  // throws when it cannot be made
}

void CreateEmptyFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) throw std::runtime_error("cannot create " + path);
}

void CopyStage(const SetupState& state) {
    // A folder that could not be made would otherwise leave every copy to fail in silence and the
    // setup to report an install that put nothing in place.
    if (!IsFolder(state.InstallDir)) throw std::runtime_error("no install folder " + state.InstallDir);
    const std::vector<std::string> packages = PackageList(state.NewsAbsent);
    for (const std::string& name : packages) SetNormalAttributes(state.ExtractDir + name);
    // A file that could not be copied stays in the extract folder, so nothing of the product is lost.
    std::set<std::string> kept;
    for (const std::string& name : CopyList(state.NewsAbsent))
        if (!MoveProductFile(state.ExtractDir + name, Join(state.InstallDir, name))) kept.insert(name);
    std::error_code ignored;
    fs::create_directories(state.WindowsDir, ignored);
    if (!MoveProductFile(state.ExtractDir + "unVexclean.exe", Join(state.WindowsDir, "unVexclean.exe")))
        kept.insert("unVexclean.exe");
    for (const std::string& name : packages)
        if (!kept.count(name)) DeleteFileQuietly(state.ExtractDir + name);
}

}  // namespace

std::vector<std::string> PackageList(bool newsAbsent) {
    std::vector<std::string> names = {"Vexclean.exe", "file_id.diz", "readme.txt", "pelnorhelp.chm",
                                      "unVexclean.exe", "Reseller.txt"};
    if (newsAbsent) names.push_back("PelnorNews.htm");
    for (const char* name :
         {"Bt01.exe", "ndn01.exe", "Image01.gif", "Image02.gif", "Image03.gif", "Image04.gif", "Image05.gif",
          "icon_adware.gif", "icon_adwarecookie.gif", "icon_memoryspy.gif", "icon_modemdialer.gif",
          "icon_registrykey.gif", "icon_spyfile.gif", "icon_spyfolder.gif", "icon_systemmonitor.gif",
          "icon_trojan.gif", "icon_worm.gif"})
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
        "Vexclean.lnk", "VexcleanHelp.lnk", "PelnorHelp.lnk",  "ReadMe.lnk",   "Uninstall.lnk",   "Mantelo.lnk",
        "ManteloHelp.lnk", "unMantelo.lnk", "Harrowix.lnk", "HarrowixHelp.lnk", "unHarrowix.lnk"};
    return names;
}

void WriteProductSettings(const SetupState& state) {
    const HKEY cu = HKEY_CURRENT_USER;
    SetRegistryValue(cu, kProductKey, true, state.InstallDir, "id", varString);
    SetRegistryValue(cu, kRunKey, true, Join(state.InstallDir, "Vexclean.exe /0"), "Vexclean", varString);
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
        MoveProductFile(s.ExtractDir + "masters.mst", Join(s.InstallDir, "Masters/masters.mst"));
        MoveProductFile(s.ExtractDir + "version.ver", Join(s.InstallDir, "Version/version.ver"));
    } catch (const std::exception&) {
        setup.ui.Message(kDataFoldersText, "Error", Icon::Plain, Buttons::Ok);
    }
    return true;
}

bool InstallFiles(Setup& setup) {
    SetupState& s = setup.state;
    s.InstallFailed = false;
    if (!CreateInstallFolder(setup)) return false;
    try {
        CopyStage(s);
    } catch (const std::exception&) {
        setup.ui.Message(kCopyFailedText, "Warning", Icon::Warning, Buttons::Ok);
        s.InstallFailed = true;
        return false;
    }
    CreateDataFolders(setup);
    if (s.AddDesktopIcon) {
        for (const char* name : {"Harrowix.lnk", "Mantelo.lnk"}) DeleteFileQuietly(Join(s.DesktopDir, name));
        std::error_code ignored;
        fs::create_directories(s.DesktopDir, ignored);
        CreateShortcut(Join(s.DesktopDir, "Vexclean.lnk"), Join(s.InstallDir, "Vexclean.exe"));
    }
    if (s.AddStartMenuLinks) {
        const std::string menu = Join(s.ProgramsDir, "Vexclean");
        try {
            for (const char* folder : {"Mantelo", "Harrowix", "Vexclean"})
                for (const std::string& name : EarlierStartMenuShortcuts())
                    DeleteFileQuietly(Join(Join(s.ProgramsDir, folder), name));
            fs::create_directories(menu);
        } catch (const std::exception&) {
        }
        try {
            CreateShortcut(Join(menu, "Vexclean.lnk"), Join(s.InstallDir, "Vexclean.exe"));
            CreateShortcut(Join(menu, "Vexclean Help.lnk"), Join(s.InstallDir, "pelnorhelp.chm"));
            CreateShortcut(Join(menu, "Read Me.lnk"), Join(s.InstallDir, "readme.txt"));
            CreateShortcut(Join(menu, "Uninstall.lnk"), Join(s.WindowsDir, "unVexclean.exe"));
        } catch (const std::exception&) {
            setup.ui.Message(kStartMenuText, "Information", Icon::Information, Buttons::Ok);
        }
    }
    WriteAffiliateMark();
    return true;
}

void WriteUninstallEntries(const SetupState& state) {
    const std::string uninstallKey = std::string(kUninstallRoot) + "Vexclean";
    SetRegistryValue(HKEY_LOCAL_MACHINE, uninstallKey, true, std::string("Vexclean"), "Displayname", varString);
    SetRegistryValue(HKEY_LOCAL_MACHINE, uninstallKey, true, Join(state.WindowsDir, "unVexclean.exe"),
                     "UninstallString", varString);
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
        for (const char* product : kEarlierProducts) DeleteRegistryKey(root, std::string("Software\\Quillon\\") + product);
}

}  // namespace vexsetup
