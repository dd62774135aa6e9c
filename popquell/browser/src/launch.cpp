// SPDX-License-Identifier: MIT
#include "browser/launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace browser {

namespace {

void closeBoth(int fds[2]) {
    if (fds[0] >= 0) ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
}

// Runs the program in a session of its own, toChild becoming its fd 3 and fromChild its fd 4
// (when given). Detached, it forks twice, so the program belongs to no one here and leaves no
// process to wait for; else it is our child, its id in *pid, for the caller to follow and reap.
// Returns whether the program could be run: a failed exec is reported through a pipe of its own.
bool spawn(const std::string& program, const std::vector<std::string>& arguments, int toChild,
           int fromChild, std::string* error, pid_t* pid = nullptr) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        if (error) *error = std::strerror(errno);
        closeBoth(report);
        return false;
    }
    if (child == 0) {
        if (pid == nullptr && ::fork() != 0) ::_exit(0);
        ::setsid();
        if (toChild >= 0) {
            // Out of the way of 3 and 4 first, then into place (dup2 clears close-on-exec).
            const int in = ::fcntl(toChild, F_DUPFD, 10);
            const int out = ::fcntl(fromChild, F_DUPFD, 10);
            if (in < 0 || out < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0) ::_exit(127);
        }
        ::execvp(argv[0], argv.data());
        const int failed = errno;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &failed, sizeof failed);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    if (pid == nullptr)
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int failed = 0;
    ssize_t n;
    while ((n = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof failed)) {
        if (pid != nullptr)
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        if (error)
            *error = failed == ENOENT ? "the program \"" + program + "\" was not found"
                                      : "the program \"" + program + "\" could not be run (" +
                                            std::strerror(failed) + ")";
        return false;
    }
    if (pid != nullptr) *pid = child;
    return true;
}

} // namespace

std::optional<PipeEnds> launchWithPipe(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       std::string* error) {
    // A write to a browser that has just ended must fail, not end this program.
    std::signal(SIGPIPE, SIG_IGN);
    int commands[2] = {-1, -1};
    int answers[2] = {-1, -1};
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        closeBoth(commands);
        closeBoth(answers);
        return std::nullopt;
    }
    std::vector<std::string> all{"--remote-debugging-pipe"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    pid_t pid = -1;
    const bool started = spawn(program, all, commands[0], answers[1], error, &pid);
    ::close(commands[0]);
    ::close(answers[1]);
    if (!started) {
        ::close(commands[1]);
        ::close(answers[0]);
        return std::nullopt;
    }
    return PipeEnds{answers[0], commands[1], pid};
}

bool launchPlain(const std::string& program, const std::vector<std::string>& arguments,
                 std::string* error) {
    return spawn(program, arguments, -1, -1, error);
}

} // namespace browser
