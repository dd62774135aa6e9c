// SPDX-License-Identifier: MIT
// The product's shortcuts as the Linux desktop knows them: freedesktop launchers (".desktop"
// files) that a menu lists and a desktop shows.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vexsetup {

struct Launcher {
    std::string name;              // Name=, what the menu or desktop shows
    std::vector<std::string> exec; // the command: program and arguments, unquoted
    std::string tryExec;           // a program the menu must find, or empty
};

// A program started directly, and a document opened with the desktop's default application.
Launcher ProgramLauncher(const std::string& name, const std::string& program);
Launcher DocumentLauncher(const std::string& name, const std::string& document);

// The Exec= value of a command: each argument quoted where the format asks for it, '%' doubled,
// and the whole escaped as a string value.
std::string DesktopExecValue(const std::vector<std::string>& argv);

// The whole text of the launcher's file.
std::string DesktopEntryText(const Launcher& launcher);

// Why a launcher could not be written, in words a user can act on.
class LauncherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the launcher to path, replacing a file or link of that name in one step. executable
// marks it trusted for desktops that start only executable launchers. Throws LauncherError.
void WriteLauncher(const std::string& path, const Launcher& launcher, bool executable);

// The file name of a shortcut name's launcher ("Read Me" -> "ReadMe.desktop": blanks are left out
// of desktop file names).
std::string LauncherFileName(const std::string& shortcutName);

} // namespace vexsetup
