// SPDX-License-Identifier: MIT
#include "vexsetup/launchers.h"

#include "registry/desktopentry.h"
#include "vexsetup/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexsetup {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw LauncherError("Cannot create the shortcut " + path + ": " + std::strerror(error) + ".");
}

} // namespace

Launcher ProgramLauncher(const std::string& name, const std::string& program) {
    // GLib looks for the Exec line's first word as written, with a '%' doubled, and refuses the
    // launcher when that is not a program; through env the doubled sign is only an argument.
    if (program.find('%') != std::string::npos) return {name, {"/usr/bin/env", program}, program};
    return {name, {program}, program};
}

Launcher DocumentLauncher(const std::string& name, const std::string& document) {
    return {name, {"xdg-open", document}, {}};
}

std::string DataHome() {
    const char* v = std::getenv("XDG_DATA_HOME");
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

std::string ConfigHome() {
    const char* v = std::getenv("XDG_CONFIG_HOME");
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

std::string ProductIconPath() {
    return DataHome() + "/icons/hicolor/scalable/apps/" + kProductIcon + ".svg";
}

std::string ProductIconText() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
           "viewBox=\"0 0 48 48\">\n"
           "  <circle cx=\"24\" cy=\"24\" r=\"22\" fill=\"#004080\"/>\n"
           "  <path d=\"M13 24 L21 33 L36 14\" fill=\"none\" stroke=\"#ffffff\" "
           "stroke-width=\"5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
           "</svg>\n";
}

std::string MenuDirectoryPath() {
    return DataHome() + "/desktop-directories/quillon-vexclean.directory";
}

std::string MenuDirectoryText() {
    return std::string("[Desktop Entry]\nType=Directory\nVersion=1.0\nName=Vexclean\nIcon=") +
           kProductIcon + "\n";
}

std::string MenuFilePath() {
    return ConfigHome() + "/menus/applications-merged/quillon-vexclean.menu";
}

std::string MenuFileText(const std::vector<std::string>& desktopFileIds) {
    std::string text = "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                       "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>Vexclean</Name>\n"
                       "    <Directory>quillon-vexclean.directory</Directory>\n    <Include>\n";
    for (const std::string& id : desktopFileIds) {
        std::string escaped;
        for (char c : id) escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
        text += "      <Filename>" + escaped + "</Filename>\n";
    }
    return text + "    </Include>\n  </Menu>\n</Menu>\n";
}

std::string DesktopFileId(const std::string& launcherPath) {
    const std::string applications = DataHome() + "/applications/";
    std::string id = launcherPath.compare(0, applications.size(), applications) == 0
                         ? launcherPath.substr(applications.size())
                         : launcherPath.substr(launcherPath.rfind('/') + 1);
    for (char& c : id)
        if (c == '/') c = '-';
    return id;
}

std::string DesktopExecValue(const std::vector<std::string>& argv) {
    std::string exec;
    for (const std::string& a : argv) {
        if (!exec.empty()) exec += ' ';
        exec += registry::desktopExecArgument(a);
    }
    return registry::desktopEntryString(exec);
}

std::string DesktopEntryText(const Launcher& launcher) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" +
                       registry::desktopEntryString(launcher.name) +
                       "\nExec=" + DesktopExecValue(launcher.exec) + "\n";
    // A menu hides an entry whose program is gone, so a failed or removed install lists nothing dead.
    if (!launcher.tryExec.empty())
        text += "TryExec=" + registry::desktopEntryString(launcher.tryExec) + "\n";
    if (!launcher.icon.empty())
        text += "Icon=" + registry::desktopEntryString(launcher.icon) + "\n";
    text += "Terminal=false\nCategories=System;Security;\n";
    return text;
}

void WriteLauncher(const std::string& path, const Launcher& launcher, bool executable) {
    // A folder of the launcher's name cannot be replaced; say so rather than "is a directory".
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(path, EEXIST);
    if (int error = WriteFileOver(path, DesktopEntryText(launcher), executable ? 0755 : 0644))
        Fail(path, error);
}

std::string LauncherFileName(const std::string& shortcutName) {
    std::string file;
    for (char c : shortcutName)
        if (c != ' ') file += c;
    return file + ".desktop";
}

} // namespace vexsetup
