// SPDX-License-Identifier: MIT
// The product's shortcuts as the Linux desktop knows them: freedesktop launchers (".desktop"
// files) that a menu lists and a desktop shows.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vexsetup {

// The product's icon name: every launcher and the submenu show it from the icon theme.
inline constexpr const char* kProductIcon = "vexclean";

struct Launcher {
    std::string name;              // Name=, what the menu or desktop shows
    std::vector<std::string> exec; // the command: program and arguments, unquoted
    std::string tryExec;           // a program the menu must find, or empty
    std::string icon = kProductIcon;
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

// ${XDG_DATA_HOME:-$HOME/.local/share} and ${XDG_CONFIG_HOME:-$HOME/.config}.
std::string DataHome();
std::string ConfigHome();

// The product's icon as the user's icon theme holds it (a scalable picture under hicolor, where
// every theme falls back), and its text.
std::string ProductIconPath();
std::string ProductIconText();

// The "Vexclean" submenu: its directory entry (name and icon) and the menu file that puts the
// launchers in it (by their desktop file ids).
std::string MenuDirectoryPath();
std::string MenuDirectoryText();
std::string MenuFilePath();
std::string MenuFileText(const std::vector<std::string>& desktopFileIds);
// A launcher's id: its path below $XDG_DATA_HOME/applications with '/' as '-'; just its file name
// when it lies elsewhere.
std::string DesktopFileId(const std::string& launcherPath);

// The file name of a shortcut name's launcher ("Read Me" -> "ReadMe.desktop": blanks are left out
// of desktop file names).
std::string LauncherFileName(const std::string& shortcutName);

} // namespace vexsetup
