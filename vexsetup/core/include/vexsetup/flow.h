// SPDX-License-Identifier: MIT
// The setup's steps as the pages trigger them, free of any window: the windowed pages and the
// unattended mode call the same functions in the same order.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vexsetup/install.h"
#include "vexsetup/setup.h"

namespace vexsetup {

// Before any window: the folders from the registry, the distribution files beside the setup
// program (setupFolder), and the running product (asked to close, or QuitAtStart set).
// False when the setup must end now.
bool StartUp(Setup& setup, const std::string& setupFolder);

// The platform's version record, and the one system the setup refuses: Windows 95 (version 4.0
// of the 9x family, platform id 1). Every other version, and a failed query, lets the setup go on.
struct VersionRecord {
    unsigned major = 0, minor = 0, platformId = 0;
};
// On Linux: the kernel's version with the platform id of the NT family (2).
std::optional<VersionRecord> QueryVersionRecord();
enum class WindowsVersion { Windows95, Other };
WindowsVersion ClassifyWindowsVersion(const std::optional<VersionRecord>& record);
inline constexpr const char* kWindows95Text = "This program is not designed for Windows 95.";

// The install folder the folder dialog proposes in a folder: joined with "Quillon/Vexclean" by one
// separator (none added after a folder that ends in one, as a root does).
std::string InstallFolderIn(const std::string& folder);

// The options page is created: extract and Windows folders, shortcut flags cleared, the default
// install folder in ChosenDir, NewsAbsent.
void CreateOptionsPage(Setup& setup);

// The options page becomes visible: the reseller code is read again from the extract folder.
void ShowOptionsPage(Setup& setup);

// The setup ends without having installed (the licence declined, Close before Install): what
// start-up wrote (the distribution values, the registry's files made on first use) is taken back.
void LeaveNothingBehind(Setup& setup);

// Completed; Aborted: the setup ends (the user was told why); Refused: the folder in the field
// cannot be installed to (the user was told), the page stays open and nothing changed.
enum class InstallResult { Completed, Aborted, Refused };

// "Install" with InstallDir already set from the field: settings, files, then (only when the
// files are in place) the e-mail page (emailPage runs it modally) and the uninstall entries.
// progress hears how the copy goes and may cancel it. Throws what the install routine throws
// (the desktop shortcut); the caller shows it.
InstallResult DoTheInstall(Setup& setup, bool addDesktopIcon, bool addStartMenuLinks,
                           const std::function<void()>& emailPage,
                           const ProgressReport& progress = {});

// "SEND" on the e-mail page. False when the address was refused (the user was told; the page
// stays open); true when the page closes. Request errors are ignored.
bool SendEmailOptIn(Setup& setup, const std::string& emailAddress, bool emailMe);

bool IsValidEmail(const std::string& address);

struct CompletionChoices {
    bool runNow = true;
    bool viewNotes = true;
    bool loadAtStartup = true;
    bool autoUpdates = true;
    bool viewNews = true;
};

// "Close" on the completion panel: the closing page, the grace period, the three choices into the
// registry, then the product and the release notes when ticked.
void CloseCompletionPanel(Setup& setup, const CompletionChoices& choices);

} // namespace vexsetup
