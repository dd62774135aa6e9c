// SPDX-License-Identifier: MIT
#include "vexsetup/launchers.h"

#include "registry/desktopentry.h"
#include "vexsetup/files.h"

#include <cerrno>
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
    return {name, {program}, program};
}

Launcher DocumentLauncher(const std::string& name, const std::string& document) {
    return {name, {"xdg-open", document}, {}};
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
