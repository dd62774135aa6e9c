// SPDX-License-Identifier: MIT
// reg as a user meets it, one whole process per command, beside Wine's reg in the same run:
//   - query one value and add one value in a key of 1,000 and of 100,000 values;
//   - query a small key of a 1 MB hive and of a 100 MB hive (one 50 MB string beside it), with
//     the peak resident memory of each.
// Prints the median of several runs and the ratios. Wine's side is skipped when Wine is missing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    long maxRssKb = 0;
    int exitCode = -1;
};

Run runOnce(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.maxRssKb = usage.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

Run median(const std::vector<std::string>& argv, int times) {
    std::vector<Run> runs;
    for (int i = 0; i < times; ++i) runs.push_back(runOnce(argv));
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run m = runs[runs.size() / 2];
    for (const Run& r : runs) m.maxRssKb = std::max(m.maxRssKb, r.maxRssKb);
    for (const Run& r : runs)
        if (r.exitCode != 0) m.exitCode = r.exitCode;
    return m;
}

// A .reg file (UTF-8, which both tools read) with one key of n values.
std::string manyValues(const std::string& path, const std::string& key, int n) {
    std::ofstream out(path, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\r\n\r\n[" << key << "]\r\n";
    for (int i = 0; i < n; ++i) out << "\"v" << i << "\"=\"value number " << i << "\"\r\n";
    return path;
}

std::string bigString(const std::string& path, const std::string& key, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\r\n\r\n[" << key << "]\r\n\"big\"=\""
        << std::string(bytes, 'x') << "\"\r\n";
    return path;
}

void print(const char* label, const Run& r) {
    std::printf("  %-58s %8.3f s %8ld KB%s\n", label, r.seconds, r.maxRssKb,
                r.exitCode ? "  (FAILED)" : "");
}

} // namespace

int main(int argc, char** argv) {
    const std::string reg = argc > 1 ? argv[1] : REG_BIN;
    const int times = argc > 2 ? std::atoi(argv[2]) : 5;
    char tmpl[] = "/tmp/bench-reg-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    ::setenv("REGISTRY_DIR", (root + "/registry").c_str(), 1);
    ::setenv("WINEPREFIX", (root + "/wineprefix").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::unsetenv("DISPLAY");
    const bool wine = std::system("command -v wine >/dev/null 2>&1") == 0 &&
                      runOnce({"wine", "wineboot", "-i"}).exitCode == 0;
    const std::string small = "HKEY_CURRENT_USER\\Software\\Bench\\Small",
                      large = "HKEY_CURRENT_USER\\Software\\Bench\\Large";
    // Each key in a hive of its own, so that the hive grows with the key.
    const std::string smallHive = root + "/registry-1000", largeHive = root + "/registry-100000";
    for (const auto& [key, n, dir] :
         {std::tuple{small, 1000, smallHive}, std::tuple{large, 100000, largeHive}}) {
        const std::string file = manyValues(root + "/values.reg", key, n);
        ::setenv("REGISTRY_DIR", dir.c_str(), 1);
        runOnce({reg, "import", file});
        if (wine) runOnce({"wine", "reg", "import", "Z:" + file});
    }
    std::printf("One key of many values (median of %d runs, whole processes):\n", times);
    struct Row {
        const char* label;
        std::vector<std::string> args;
    };
    auto query = [&](const std::string& key) {
        return std::vector<std::string>{"query", key, "/v", "v500"};
    };
    auto add = [&](const std::string& key) {
        return std::vector<std::string>{"add", key, "/v", "v500", "/d", "changed", "/f"};
    };
    auto with = [](std::vector<std::string> prefix, const std::vector<std::string>& args) {
        prefix.insert(prefix.end(), args.begin(), args.end());
        return prefix;
    };
    ::setenv("REGISTRY_DIR", smallHive.c_str(), 1);
    const Run q1 = median(with({reg}, query(small)), times);
    const Run a1 = median(with({reg}, add(small)), times);
    ::setenv("REGISTRY_DIR", largeHive.c_str(), 1);
    const Run q2 = median(with({reg}, query(large)), times);
    const Run a2 = median(with({reg}, add(large)), times);
    print("reg query /v, 1,000 values", q1);
    print("reg query /v, 100,000 values", q2);
    print("reg add, 1,000 values", a1);
    print("reg add, 100,000 values", a2);
    Run wq, wa;
    if (wine) {
        wq = median(with({"wine", "reg"}, query(large)), times);
        wa = median(with({"wine", "reg"}, add(large)), times);
        print("Wine reg query /v, 100,000 values", wq);
        print("Wine reg add, 100,000 values", wa);
    }
    std::printf("  ratios: query 100,000/1,000 %.2f, add 100,000/1,000 %.2f\n",
                q2.seconds / q1.seconds, a2.seconds / a1.seconds);
    if (wine)
        std::printf("  ratios: query ours/Wine %.2f, add ours/Wine %.2f\n", q2.seconds / wq.seconds,
                    a2.seconds / wa.seconds);

    std::printf("A small key beside a large hive (median of %d runs):\n", times);
    const std::string other = "HKEY_CURRENT_USER\\Software\\Bench\\Other";
    ::setenv("REGISTRY_DIR", (root + "/registry").c_str(), 1);
    runOnce({reg, "add", other, "/v", "x", "/d", "1", "/f"});
    runOnce({reg, "import",
             bigString(root + "/big.reg", "HKEY_CURRENT_USER\\Software\\Big", 500 * 1000)});
    const Run h1 = median({reg, "query", other}, times);
    std::printf("  hive of %.1f MB\n",
                std::filesystem::file_size(root + "/registry/HKEY_CURRENT_USER.reg") / 1e6);
    runOnce({reg, "import",
             bigString(root + "/big.reg", "HKEY_CURRENT_USER\\Software\\Big", 50 * 1000 * 1000)});
    std::printf("  hive of %.1f MB\n",
                std::filesystem::file_size(root + "/registry/HKEY_CURRENT_USER.reg") / 1e6);
    const Run h100 = median({reg, "query", other}, times);
    print("reg query of a small key, 1 MB hive", h1);
    print("reg query of a small key, 100 MB hive", h100);
    std::printf("  ratio: 100 MB/1 MB %.2f\n", h100.seconds / h1.seconds);
    if (wine) runOnce({"wineserver", "-k"});
    std::filesystem::remove_all(root);
    return 0;
}
