// SPDX-License-Identifier: MIT
#include "startupclock.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace cookvale {

namespace {

// The process start in seconds since boot: field 22 of /proc/self/stat, in clock ticks. The
// command name (field 2) may hold spaces and parentheses, so fields are counted after its last ')'.
std::optional<double> processStartSinceBoot() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field)) return std::nullopt;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return std::nullopt;
    try {
        return static_cast<double>(std::stoull(field)) / static_cast<double>(ticks);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

double millisecondsSinceProcessStart(std::chrono::steady_clock::time_point fallbackStart) {
    timespec now{};
    if (auto start = processStartSinceBoot(); start && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const double elapsed =
            (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - *start);
        if (elapsed >= 0) return elapsed * 1000.0;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     fallbackStart)
        .count();
}

} // namespace cookvale
