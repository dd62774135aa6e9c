// SPDX-License-Identifier: MIT
// The setup's process-wide state and the two interfaces through which the install core meets the
// outside: the user (messages) and the desktop (web pages, programs, the running product's window).
// The windowed pages and the unattended mode each supply their own SetupUi; tests script both.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vexsetup {

// Registry key paths (relative to HKEY_CURRENT_USER unless the caller uses them under HKLM).
inline constexpr const char* kProductKey = "\\Software\\Quillon\\Vexclean";
inline constexpr const char* kMakerKey = "\\Software\\Quillon";
inline constexpr const char* kProductCode = "64000";
inline constexpr const char* kApplicationTitle = "Vexclean Setup";
inline constexpr const char* kProductWindowTitle = "Quillon Vexclean (tm)";

// Folders are Linux paths. ExtractDir ends with '/'; the others have no trailing separator unless
// the user typed one.
struct SetupState {
    std::string ExtractDir;
    std::string ChosenDir;
    std::string InstallDir;
    std::string WindowsDir;
    std::string ProgramFilesDir;
    std::string ProgramsDir;
    std::string DesktopDir;
    bool AddDesktopIcon = false;
    bool AddStartMenuLinks = false;
    bool NewsAbsent = false;
    int ResellerCode = 1;
    bool InstallFailed = false;
    bool QuitAtStart = false;
    // The setup program itself. When the package brings no uninstaller, a copy of it goes into
    // the install folder and the Uninstall launcher runs its --uninstall. Empty: no copy.
    std::string SetupProgram;
    // The registry's files and folders that did not exist when the setup started.
    std::vector<std::string> NewRegistryFiles;
};

enum class Icon { Plain, Information, Warning, Error };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

class SetupUi {
public:
    virtual ~SetupUi() = default;
    // A modal message; returns the button pressed (Ok for Buttons::Ok).
    virtual Answer Message(const std::string& text, const std::string& caption, Icon icon,
                           Buttons buttons) = 0;
    // Lets pending window events run, then waits (the closing page's grace period).
    virtual void Settle(std::chrono::milliseconds wait) = 0;
};

using WindowId = unsigned long;

class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows a maker page in the user's browser (OpenMakerPage).
    virtual void OpenPage(const std::string& url) = 0;
    // Requests a maker page and discards its text (DownloadHTML); throws on failure.
    virtual void RequestPage(const std::string& url) = 0;
    virtual bool Connected() = 0;
    // The top-level window titled kProductWindowTitle, if one is open.
    virtual std::optional<WindowId> FindRunningProduct() = 0;
    virtual void PostCloseRequest(WindowId window) = 0;
    // Starts a program without waiting for it; false when it could not be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
    // Tells the desktop that a launcher the setup wrote on it may be started (desktops that ask
    // before starting an untrusted launcher keep this mark beside the file).
    virtual void TrustLauncher(const std::string& path) = 0;
};

// What every step of the setup works on: one per process.
struct Setup {
    SetupState state;
    SetupUi& ui;
    Desktop& desktop;
};

} // namespace vexsetup
