// SPDX-License-Identifier: MIT
// A reader for the usual ini forms: [sections], key=value with blanks around '=', ';' and '#'
// comment lines, CR LF or LF line ends, an optional UTF-8 byte-order mark, and a value in double
// quotes (the quotes are dropped). Section and key names match without regard to case; the first
// of two equal keys in a section wins.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vexsetup {

class IniFile {
public:
    static IniFile Parse(std::string_view text);
    // Nothing when the file cannot be read.
    static std::optional<IniFile> Load(const std::string& path);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;

private:
    std::map<std::string, std::map<std::string, std::string>>
        sections_; // keys folded to lower case
};

} // namespace vexsetup
