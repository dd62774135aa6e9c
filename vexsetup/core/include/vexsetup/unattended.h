// SPDX-License-Identifier: MIT
// The whole setup without a window, as a user would run it who accepts every default but what the
// options change. The maker pages it would open or request are printed ("open URL",
// "request URL") instead; messages go to the error stream as "Caption: text".
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vexsetup {

struct UnattendedOptions {
    std::optional<std::string> dir;   // --dir DIR: typed into the install-folder field
    std::optional<std::string> email; // --email ADDRESS: sent on the e-mail page (skipped without)
    bool desktopIcon = true;          // --no-desktop-icon
    bool startMenu = true;            // --no-start-menu
    bool news = true;                 // --no-news
    bool autoUpdates = true;          // --no-auto-updates
    bool loadAtStartup = true;        // --no-load-at-startup
    std::string setupProgram;         // the running program (see SetupState::SetupProgram)
};

// The arguments after --unattended. Nothing, with error set, for a usage error.
std::optional<UnattendedOptions> ParseUnattendedArguments(const std::vector<std::string>& args,
                                                          std::string* error);

// Exit code: 0 after a complete install, 1 when the setup ended early.
int RunUnattended(const UnattendedOptions& options, const std::string& setupFolder,
                  std::ostream& out, std::ostream& err);

// `vexsetup --uninstall [--unattended] [DIR]`: the arguments after the program name.
struct UninstallOptions {
    std::string dir; // empty: the folder the registry records
    bool unattended = false;
};
// Nothing when the arguments do not ask for an uninstall; error set for a usage error.
std::optional<UninstallOptions> ParseUninstallArguments(const std::vector<std::string>& args,
                                                        std::string* error);

// The uninstall without a window: with unattended, no question; otherwise the question is asked
// on in and answered with y or yes. Messages go to err as "Caption: text".
int RunUninstall(const UninstallOptions& options, std::istream& in, std::ostream& err);

extern const char* const kUsage;

} // namespace vexsetup
