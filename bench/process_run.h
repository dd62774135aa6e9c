// SPDX-License-Identifier: MIT
// A program run to its end as the whole-process benchmarks measure it: its wall time, and its
// processor time and peak resident memory as the system counts them for that process alone.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

struct ProcessRun {
    bool ok = false;       // started and exited with 0
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user and system time of the process
    double peakMiB = 0;    // peak resident memory
    std::string out;       // stdout, with keepOutput
};

struct ProcessOptions {
    bool keepOutput = false;           // else stdout goes to /dev/null; stderr always does
    std::vector<std::string> extraEnv; // NAME=VALUE added to this process's environment
};

// Runs args[0] (found on PATH when it has no slash) with the rest as its arguments.
inline ProcessRun runProcess(const std::vector<std::string>& args,
                             const ProcessOptions& options = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    for (const auto& e : options.extraEnv) envText.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    ProcessRun result;
    char outName[] = "/tmp/cookvale-bench-out-XXXXXX";
    int outFd = -1;
    if (options.keepOutput && (outFd = ::mkstemp(outName)) < 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
        };
        result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (outFd >= 0) {
        ::close(outFd);
        std::ifstream in(outName);
        result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ::unlink(outName);
    }
    return result;
}

// The processes' own figures beside their time: processor time (cpu_ms, the mean of the
// iterations' processes) and peak resident memory (peak_MiB, the largest). Wall time on a shared
// machine also holds the waits for the disk and for other work.
inline void countProcess(benchmark::State& state, const ProcessRun& r) {
    benchmark::Counter& cpu = state.counters["cpu_ms"];
    cpu.value += r.cpuSeconds * 1000.0;
    cpu.flags = benchmark::Counter::kAvgIterations;
    benchmark::Counter& peak = state.counters["peak_MiB"];
    peak.value = std::max(peak.value, r.peakMiB);
}

} // namespace bench
