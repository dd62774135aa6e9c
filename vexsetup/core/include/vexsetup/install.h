// SPDX-License-Identifier: MIT
// What the setup changes on the computer: the product settings, the install routine (folder,
// product files, data folders, shortcuts, affiliate mark) and the uninstall entries.
// Messages go to setup.ui with the exact texts the user sees.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexsetup/manifest.h"
#include "vexsetup/setup.h"

namespace vexsetup {

// The product files waiting in ExtractDir, in install order ("PelnorNews.htm" only when newsAbsent).
std::vector<std::string> PackageList(bool newsAbsent);
// The package list without the uninstaller and "Reseller.txt": the files copied into InstallDir.
std::vector<std::string> CopyList(bool newsAbsent);

// The eleven earlier shortcut names removed from each Start-menu folder.
const std::vector<std::string>& EarlierStartMenuShortcuts();

// The Run entry's command for a product installed in installDir.
std::string RunCommand(const std::string& installDir);

// What the setup makes for an install in installDir, by the lists it installs from, in the order it
// makes it: what the uninstall goes by for an install made before the setup kept a manifest. Empty
// unless the registry records installDir as the product's folder and Vexclean.exe is there. The
// Run value and the uninstall entry are listed only when they name this install; the maker's mark
// (HKLM Software\Quillon), shared with the maker's other products, is not listed.
std::vector<ManifestEntry> KnownInstall(const std::string& installDir);

// Why a folder typed as the install folder cannot be one (it must be a full path); empty when it
// can.
std::string InstallFolderProblem(const std::string& dir);

// The product key's settings; values marked "if absent" keep what an earlier install wrote.
// False when the registry refused a write.
bool WriteProductSettings(const SetupState& state);
// The Run value (and so the autostart entry). False when the registry refused it.
bool WriteRunEntry(const SetupState& state);

// Creates InstallDir (and its parents when needed); false, after telling the user, when it is the
// extract folder itself.
bool CreateInstallFolder(Setup& setup);

// How far the copy is: files and bytes of everything the install puts in place.
struct CopyProgress {
    int filesDone = 0, filesTotal = 0;
    std::uint64_t bytesDone = 0, bytesTotal = 0;
};
// Called as the copy goes on; false cancels the install.
using ProgressReport = std::function<bool(const CopyProgress&)>;

// The whole install routine: the folder, the product settings, the files, the data folders, then
// the desktop's entries (icon, launchers, submenu, Run value and autostart entry) last, and the
// affiliate mark. Everything it creates is listed in the install folder's manifest as it goes.
// False when the install folder was refused (InstallFailed clear) or the install could not be
// completed or was cancelled (InstallFailed set): the user was told why, what this run created is
// removed again, and the extract folder keeps the whole package. Throws LauncherError when the
// desktop shortcut cannot be made (after the same clean-up): the caller shows the error.
bool InstallFiles(Setup& setup, const ProgressReport& progress = {});

// The uninstall entry, and the removal of the earlier products' uninstall entries and keys.
// False when the registry refused the uninstall entry.
bool WriteUninstallEntries(const SetupState& state);

} // namespace vexsetup
