// SPDX-License-Identifier: MIT
// What the setup changes on the computer: the product settings, the install routine (folder,
// product files, data folders, shortcuts, affiliate mark) and the uninstall entries.
// Messages go to setup.ui with the exact texts the user sees.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
// The Run entry as it is now (nothing when there is none), and putting it back after a failed
// install, so that log-on never starts a program that is not there.
std::optional<std::string> ReadRunEntry();
void RestoreRunEntry(const std::optional<std::string>& earlier);

// The product key's settings; values marked "if absent" keep what an earlier install wrote.
void WriteProductSettings(const SetupState& state);

// Creates InstallDir (and its parents when needed); false, after telling the user, when it is the
// extract folder itself.
bool CreateInstallFolder(Setup& setup);

// Logs (with an empty log file), Masters, Quarantine, Temp, Version, and the two data files moved
// in. A failure is reported and ends this stage only; always true.
bool CreateDataFolders(Setup& setup);

// The whole install routine. False when the install folder was refused (InstallFailed clear) or
// a product file could not be put in place (InstallFailed set; the user is told which and why, and
// the extract folder keeps the whole package). Throws LauncherError when the desktop shortcut
// cannot be made: the caller shows the error and the setup goes no further.
bool InstallFiles(Setup& setup);

// The uninstall entry, and the removal of the earlier products' uninstall entries and keys.
void WriteUninstallEntries(const SetupState& state);

} // namespace vexsetup
