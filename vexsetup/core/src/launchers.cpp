// SPDX-License-Identifier: MIT
#include "vexsetup/launchers.h"

#include "registry/desktopentry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexsetup {

namespace {

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void Fail(const std::string& path, int error) {
    throw LauncherError("Cannot create the shortcut " + path + ": " + std::strerror(error) + ".");
}

}  // namespace

Launcher ProgramLauncher(const std::string& name, const std::string& program) { return {name, {program}, program}; }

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
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + registry::desktopEntryString(launcher.name) +
                       "\nExec=" + DesktopExecValue(launcher.exec) + "\n";
    // A menu hides an entry whose program is gone, so a failed or removed install lists nothing dead.
    if (!launcher.tryExec.empty()) text += "TryExec=" + registry::desktopEntryString(launcher.tryExec) + "\n";
    text += "Terminal=false\nCategories=System;Security;\n";
    return text;
}

void WriteLauncher(const std::string& path, const Launcher& launcher, bool executable) {
    const std::string text = DesktopEntryText(launcher);
    std::string temp = FolderOf(path) + "/.vexsetup-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) Fail(path, errno);
    int error = 0;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0 && !error) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : ENOSPC;
        else {
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (!error && ::fchmod(fd, executable ? 0755 : 0644) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error) {
        // A folder of the launcher's name cannot be replaced; say so rather than "is a directory".
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) error = EEXIST;
    }
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        Fail(path, error);
    }
}

std::string LauncherFileName(const std::string& shortcutName) {
    std::string file;
    for (char c : shortcutName)
        if (c != ' ') file += c;
    return file + ".desktop";
}

}  // namespace vexsetup
