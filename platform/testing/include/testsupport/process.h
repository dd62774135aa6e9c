// SPDX-License-Identifier: MIT
// A program run as a whole process, as a user runs it: what it was given on stdin, what it wrote,
// its exit code, and what it cost (wall time, processor time, peak resident memory).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct RunResult {
    int exitCode = -1; // 128 + the signal for a process killed by one
    std::string out;
    std::string err;
    double seconds = 0;    // wall time from start to exit
    double cpuSeconds = 0; // user and system time of the process (and of children it waited for)
    long maxRssKb = 0;
};

// Runs argv[0] (searched in PATH) with the current environment, feeding input on stdin.
inline RunResult run(const std::vector<std::string>& argv, const std::string& input = {}) {
    char tmpl[] = "/tmp/testsupport-run-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    std::ofstream(dir + "/in", std::ios::binary) << input;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open((dir + "/in").c_str(), O_RDONLY);
        int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    RunResult r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto secondsOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    r.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    r.maxRssKb = usage.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto slurp = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream s;
        s << file.rdbuf();
        return s.str();
    };
    r.out = slurp(dir + "/out");
    r.err = slurp(dir + "/err");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

} // namespace testsupport
