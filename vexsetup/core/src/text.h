// SPDX-License-Identifier: MIT
// Small text and file helpers shared inside the core.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexsetup {

// Lines split at CR LF, LF or CR, as a text-file loader sees them.
std::vector<std::string> SplitLines(std::string_view text);
std::string_view Trim(std::string_view s);
std::string ToLower(std::string_view s);
// Decimal with an optional sign and blanks around it; nothing for anything else or out of range.
std::optional<int> ParseInt(std::string_view s);
std::optional<std::string> ReadWholeFile(const std::string& path);
// The file's lines; nothing when it cannot be read.
std::optional<std::vector<std::string>> LoadLines(const std::string& path);

} // namespace vexsetup
