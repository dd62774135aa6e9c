// SPDX-License-Identifier: MIT
// Starting programs and opening pages without waiting for them.
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vexsetup/desktop_services.h"

namespace vexsetup {

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through a close-on-exec pipe; an exec that works closes
    // it without a word. The middle child exits at once, so nobody is left to reap the program.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t program = ::fork();
        if (program == 0) {
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
                // A browser's chatter must not mix with the setup's own messages.
                ::dup2(devnull, STDERR_FILENO);
                if (devnull > STDERR_FILENO) ::close(devnull);
            }
            ::execvp(args[0], args.data());
            int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (program < 0) {
            int error = errno;
            (void)!::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

bool OpenMakerPage(const std::string& url) {
    return StartDetached({"xdg-open", url});
}

void SystemDesktop::OpenPage(const std::string& url) {
    OpenMakerPage(url);
}
void SystemDesktop::RequestPage(const std::string& url) {
    DownloadHTML(url);
}
bool SystemDesktop::Connected() {
    return IsConnected();
}
std::optional<WindowId> SystemDesktop::FindRunningProduct() {
    return FindTopLevelWindow(kProductWindowTitle);
}
void SystemDesktop::PostCloseRequest(WindowId window) {
    CloseTopLevelWindow(window);
}
bool SystemDesktop::Start(const std::vector<std::string>& argv) {
    return StartDetached(argv);
}
void SystemDesktop::TrustLauncher(const std::string& path) {
    // Without gio the desktop has no such mark to keep; the executable bit is all it asks for.
    StartDetached({"gio", "set", path, "metadata::trusted", "true"});
}

} // namespace vexsetup
