// SPDX-License-Identifier: MIT
// reg as a user meets it, one whole process per command, beside Wine's reg in the same run:
//   - query one value and add one value in a key of 1,000 and of 100,000 values;
//   - 1,000 adds of new values into each key, one process each: the mean cost of an add with the
//     rewrites of the whole hive those adds make, then a query while changes are appended;
//   - query a small key, and add a value to it, beside a 1 MB hive and a 100 MB hive (one 50 MB
//     string beside it), with the peak resident memory of each;
//   - a program using the registry library (bench_reg_settings) that opens its key, sets a value
//     and reads it back, 100 times in one process, beside the hive of 1,000 and of 100,000 values.
// Usage: bench_reg [REG [TIMES [SETTINGS [SETTINGS_OTHER]]]]. Given SETTINGS_OTHER (the same
// program built from other sources), only the last part runs, for both programs in turns, with
// their ratio.
// Prints medians of wall time and of processor time, and their ratios. Wine's side is skipped
// when Wine is missing.
#include "testsupport/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::RunResult;

struct Figure {
    double seconds = 0, cpuSeconds = 0;
    long maxRssKb = 0;
    bool failed = false;
};

// The medians of runs, the peak memory of any, and whether one failed.
Figure medianOf(const std::vector<RunResult>& runs) {
    std::vector<double> wall, cpu;
    Figure f;
    for (const RunResult& r : runs) {
        wall.push_back(r.seconds);
        cpu.push_back(r.cpuSeconds);
        f.maxRssKb = std::max(f.maxRssKb, r.maxRssKb);
        f.failed = f.failed || r.exitCode != 0;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    f.seconds = wall[wall.size() / 2];
    f.cpuSeconds = cpu[cpu.size() / 2];
    return f;
}

// Run k runs argvOf(k), so that each add writes data of its own.
Figure median(const std::function<std::vector<std::string>(int)>& argvOf, int times) {
    std::vector<RunResult> runs;
    for (int i = 0; i < times; ++i) runs.push_back(testsupport::run(argvOf(i)));
    return medianOf(runs);
}

Figure median(const std::vector<std::string>& argv, int times) {
    return median([&](int) { return argv; }, times);
}

// The mean of one run of each command.
Figure mean(const std::vector<std::vector<std::string>>& commands) {
    Figure f;
    for (const auto& argv : commands) {
        RunResult r = testsupport::run(argv);
        f.seconds += r.seconds / static_cast<double>(commands.size());
        f.cpuSeconds += r.cpuSeconds / static_cast<double>(commands.size());
        f.maxRssKb = std::max(f.maxRssKb, r.maxRssKb);
        f.failed = f.failed || r.exitCode != 0;
    }
    return f;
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

void print(const char* label, const Figure& f) {
    std::printf("  %-52s %8.4f s wall %8.4f s cpu %8ld KB%s\n", label, f.seconds, f.cpuSeconds,
                f.maxRssKb, f.failed ? "  (FAILED)" : "");
}

void ratio(const char* label, const Figure& a, const Figure& b) {
    std::printf("  ratio %-46s %6.2f wall %6.2f cpu\n", label, a.seconds / b.seconds,
                a.cpuSeconds / b.cpuSeconds);
}

std::vector<std::string> with(std::vector<std::string> prefix,
                              const std::vector<std::string>& args) {
    prefix.insert(prefix.end(), args.begin(), args.end());
    return prefix;
}

} // namespace

// The settings program, n sets and reads in one process, median of times runs, beside a hive of
// 1,000 and of 100,000 values: opening its key, and creating it where it already is (as an
// installer does); with other, that program too, the two run in turns.
void settingsFigures(const std::string& reg, const std::string& settings, const std::string& other,
                     const std::string& smallHive, const std::string& largeHive, int times) {
    const int n = 100;
    const std::string key = "Software\\Bench\\Settings";
    std::printf("A program setting and reading back %d values, one process (median of %d runs):\n",
                n, times);
    for (const auto& [label, dir] :
         {std::pair{"1,000", smallHive}, std::pair{"100,000", largeHive}}) {
        ::setenv("REGISTRY_DIR", dir.c_str(), 1);
        testsupport::run({reg, "add", "HKCU\\" + key, "/f"});
        for (const bool create : {false, true}) {
            // In turns, so that both meet the same machine; each run writes data of its own.
            std::vector<std::string> programs{settings};
            if (!other.empty()) programs.push_back(other);
            std::vector<std::vector<RunResult>> runs(programs.size());
            for (int i = 0; i < times; ++i)
                for (std::size_t p = 0; p < programs.size(); ++p) {
                    std::vector<std::string> argv{programs[p], key, std::to_string(n),
                                                  std::to_string(i * 2 + p) + (create ? "c" : "")};
                    if (create) argv.push_back("create");
                    runs[p].push_back(testsupport::run(argv));
                }
            std::vector<Figure> figures;
            for (const auto& results : runs) figures.push_back(medianOf(results));
            const std::string line = std::string("settings program") +
                                     (create ? " (create key)" : "") + ", hive of " + label +
                                     " values";
            print(line.c_str(), figures[0]);
            if (figures.size() > 1) {
                print((line + ", other build").c_str(), figures[1]);
                ratio((std::string("settings") + (create ? " (create key)" : "") +
                       ", other build / this, " + label)
                          .c_str(),
                      figures[1], figures[0]);
            }
        }
    }
}

// Many small changes beside a hive of 100 MB (one 50-million-character string), one process, the
// two builds in turns: what the rewrites of the whole hive cost them; then what a query of one
// key costs with the appended part as long as it has grown.
void hugeHiveFigures(const std::string& reg, const std::string& settings, const std::string& other,
                     const std::string& dir, const std::string& root, int times) {
    const int n = 1000;
    const std::string key = "Software\\Bench\\Settings";
    ::setenv("REGISTRY_DIR", dir.c_str(), 1);
    testsupport::run(
        {reg, "import",
         bigString(root + "/big.reg", "HKEY_CURRENT_USER\\Software\\Big", 50 * 1000 * 1000)});
    testsupport::run({reg, "add", "HKCU\\" + key, "/v", "setting0", "/d", "0", "/f"});
    const std::string hive = dir + "/HKEY_CURRENT_USER.reg";
    std::printf("%d sets and reads beside a hive of %.1f MB, one process (median of %d runs):\n", n,
                std::filesystem::file_size(hive) / 1e6, times);
    const Figure fresh = median({reg, "query", "HKCU\\" + key, "/v", "setting0"}, times);
    std::vector<std::string> programs{settings, other};
    std::vector<std::vector<RunResult>> runs(programs.size());
    // This build last, so that the query after them meets what it appended.
    for (int i = 0; i < times; ++i)
        for (std::size_t p : {1, 0})
            runs[p].push_back(testsupport::run(
                {programs[p], key, std::to_string(n), "h" + std::to_string(i * 2 + p)}));
    const Figure mine = medianOf(runs[0]), theirs = medianOf(runs[1]);
    print("settings program, 100 MB hive", mine);
    print("settings program, 100 MB hive, other build", theirs);
    ratio("settings, other build / this, 100 MB", theirs, mine);
    const Figure late = median({reg, "query", "HKCU\\" + key, "/v", "setting0"}, times);
    std::printf("  hive now %.2f MB\n", std::filesystem::file_size(hive) / 1e6);
    print("reg query /v beside it, after the import", fresh);
    print("reg query /v beside it, after those sets", late);
}

int main(int argc, char** argv) {
    const std::string reg = argc > 1 ? argv[1] : REG_BIN;
    const int times = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string settings = argc > 3 ? argv[3] : SETTINGS_BIN;
    const std::string otherSettings = argc > 4 ? argv[4] : "";
    char tmpl[] = "/tmp/bench-reg-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    ::setenv("REGISTRY_DIR", (root + "/registry").c_str(), 1);
    ::setenv("WINEPREFIX", (root + "/wineprefix").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::unsetenv("DISPLAY");
    const bool wine = otherSettings.empty() &&
                      std::system("command -v wine >/dev/null 2>&1") == 0 &&
                      testsupport::run({"wine", "wineboot", "-i"}).exitCode == 0;
    const std::string small = "HKEY_CURRENT_USER\\Software\\Bench\\Small",
                      large = "HKEY_CURRENT_USER\\Software\\Bench\\Large";
    // Each key in a hive of its own, so that the hive grows with the key.
    const std::string smallHive = root + "/registry-1000", largeHive = root + "/registry-100000";
    for (const auto& [key, n, dir] :
         {std::tuple{small, 1000, smallHive}, std::tuple{large, 100000, largeHive}}) {
        const std::string file = manyValues(root + "/values.reg", key, n);
        ::setenv("REGISTRY_DIR", dir.c_str(), 1);
        testsupport::run({reg, "import", file});
        if (wine) testsupport::run({"wine", "reg", "import", "Z:" + file});
    }
    if (!otherSettings.empty()) {
        settingsFigures(reg, settings, otherSettings, smallHive, largeHive, times);
        hugeHiveFigures(reg, settings, otherSettings, root + "/registry-huge", root, times);
        std::filesystem::remove_all(root);
        return 0;
    }
    std::printf("One key of many values (median of %d runs, whole processes):\n", times);
    auto query = [&](const std::string& key) {
        return std::vector<std::string>{"query", key, "/v", "v500"};
    };
    // Every add writes new data (an add that changes nothing writes nothing).
    auto add = [&](const std::string& key, const std::string& name = "v500") {
        return [=](int run) {
            return std::vector<std::string>{
                "add", key, "/v", name, "/d", "changed " + std::to_string(run) + " " + name, "/f"};
        };
    };
    auto withEach = [](std::vector<std::string> prefix,
                       std::function<std::vector<std::string>(int)> args) {
        return [=](int run) { return with(prefix, args(run)); };
    };
    ::setenv("REGISTRY_DIR", smallHive.c_str(), 1);
    const Figure q1 = median(with({reg}, query(small)), times);
    const Figure a1 = median(withEach({reg}, add(small)), times);
    ::setenv("REGISTRY_DIR", largeHive.c_str(), 1);
    const Figure q2 = median(with({reg}, query(large)), times);
    const Figure a2 = median(withEach({reg}, add(large)), times);
    print("reg query /v, 1,000 values", q1);
    print("reg query /v, 100,000 values", q2);
    print("reg add, 1,000 values", a1);
    print("reg add, 100,000 values", a2);
    Figure wq, wa;
    if (wine) {
        wq = median(with({"wine", "reg"}, query(large)), times);
        wa = median(withEach({"wine", "reg"}, add(large)), times);
        print("Wine reg query /v, 100,000 values", wq);
        print("Wine reg add, 100,000 values", wa);
    }
    ratio("query 100,000 / 1,000", q2, q1);
    ratio("add 100,000 / 1,000", a2, a1);
    if (wine) {
        ratio("query ours / Wine", q2, wq);
        ratio("add ours / Wine", a2, wa);
    }

    // New values, one process each: the rewrites of the whole hive these adds cause are in the
    // mean, and the query after them reads the changes appended since the last one.
    const int adds = 1000;
    std::printf("%d adds of new values, one process each (mean), then a query (median):\n", adds);
    std::vector<Figure> addMeans, queriesAfter;
    for (const auto& [key, dir] : {std::pair{small, smallHive}, std::pair{large, largeHive}}) {
        ::setenv("REGISTRY_DIR", dir.c_str(), 1);
        std::vector<std::vector<std::string>> commands;
        for (int i = 0; i < adds; ++i)
            commands.push_back(with({reg}, add(key, "new" + std::to_string(i))(0)));
        addMeans.push_back(mean(commands));
        queriesAfter.push_back(median(with({reg}, query(key)), times));
    }
    print("reg add of a new value, 1,000 values", addMeans[0]);
    print("reg add of a new value, 100,000 values", addMeans[1]);
    print("reg query /v after them, 1,000 values", queriesAfter[0]);
    print("reg query /v after them, 100,000 values", queriesAfter[1]);
    ratio("add of a new value 100,000 / 1,000", addMeans[1], addMeans[0]);
    ratio("query after them 100,000 / 1,000", queriesAfter[1], queriesAfter[0]);
    if (wine) ratio("add of a new value, ours / Wine's add", addMeans[1], wa);

    std::printf("A small key beside a large hive (median of %d runs):\n", times);
    const std::string other = "HKEY_CURRENT_USER\\Software\\Bench\\Other";
    const std::string hive = root + "/registry/HKEY_CURRENT_USER.reg";
    ::setenv("REGISTRY_DIR", (root + "/registry").c_str(), 1);
    testsupport::run({reg, "add", other, "/v", "x", "/d", "1", "/f"});
    testsupport::run(
        {reg, "import",
         bigString(root + "/big.reg", "HKEY_CURRENT_USER\\Software\\Big", 500 * 1000)});
    std::printf("  hive of %.1f MB\n", std::filesystem::file_size(hive) / 1e6);
    const Figure h1 = median({reg, "query", other}, times);
    auto addOther = [&](int run) {
        return std::vector<std::string>{reg, "add", other, "/v", "x", "/d", std::to_string(run),
                                        "/f"};
    };
    const Figure ha1 = median(addOther, times);
    testsupport::run(
        {reg, "import",
         bigString(root + "/big.reg", "HKEY_CURRENT_USER\\Software\\Big", 50 * 1000 * 1000)});
    std::printf("  hive of %.1f MB\n", std::filesystem::file_size(hive) / 1e6);
    const Figure h100 = median({reg, "query", other}, times);
    const Figure ha100 = median(addOther, times);
    print("reg query of a small key, 1 MB hive", h1);
    print("reg query of a small key, 100 MB hive", h100);
    print("reg add to a small key, 1 MB hive", ha1);
    print("reg add to a small key, 100 MB hive", ha100);
    ratio("query 100 MB / 1 MB", h100, h1);
    ratio("add 100 MB / 1 MB", ha100, ha1);
    settingsFigures(reg, settings, otherSettings, smallHive, largeHive, times);
    if (wine) testsupport::run({"wineserver", "-k"});
    std::filesystem::remove_all(root);
    return 0;
}
