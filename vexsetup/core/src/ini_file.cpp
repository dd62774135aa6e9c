// SPDX-License-Identifier: MIT
#include "vexsetup/ini_file.h"

#include "text.h"

namespace vexsetup {

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string section;
    for (const std::string& raw : SplitLines(text)) {
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            section = ToLower(Trim(
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key = ToLower(Trim(line.substr(0, eq)));
        std::string_view value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (key.empty()) continue;
        ini.sections_[section].emplace(key, std::string(value));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
    auto text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    return Parse(*text);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    auto s = sections_.find(ToLower(section));
    if (s == sections_.end()) return fallback;
    auto k = s->second.find(ToLower(key));
    return k == s->second.end() ? fallback : k->second;
}

} // namespace vexsetup
