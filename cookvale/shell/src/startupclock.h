// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace cookvale {

// Milliseconds since the process was started by the kernel (from /proc/self/stat, so the
// loader and static initialisers count too); since fallbackStart when that cannot be read.
double millisecondsSinceProcessStart(std::chrono::steady_clock::time_point fallbackStart);

} // namespace cookvale
