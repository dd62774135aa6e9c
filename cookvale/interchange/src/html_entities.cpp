// SPDX-License-Identifier: MIT
#include "text.h"

#include "utf8.h"

#include <algorithm>
#include <cctype>

namespace cookvale::text {

namespace {

struct Entity {
    std::string_view name, text;
};

constexpr Entity kEntities[] = {
#include "html_entities.inc"
};

// Numeric references that name a C1 control are read as Windows-1252, as browsers read them.
constexpr char16_t kC1[] = u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021"
                           u"\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                           u"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                           u"\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

bool isAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::size_t appendCharacterReference(std::string_view s, std::size_t at, std::string& out) {
    if (at >= s.size() || s[at] != '&') return 0;
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex) ++i;
        const std::size_t digits = i;
        std::uint32_t v = 0;
        for (; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            int d = std::isdigit(c)           ? c - '0'
                    : hex && std::isxdigit(c) ? std::tolower(c) - 'a' + 10
                                              : -1;
            if (d < 0) break;
            v = std::min<std::uint32_t>(v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                        0x110000);
        }
        if (i == digits) return 0;
        if (i < s.size() && s[i] == ';') ++i;
        if (v >= 0x80 && v < 0xA0) v = kC1[v - 0x80];
        appendUtf8(out, v);
        return i - at;
    }
    // The longest name of the list that the text starts with; names without ";" are the legacy
    // ones, taken only where the text has no ";" right after them.
    std::size_t end = i;
    while (end < s.size() && end - i < 40 && isAlnum(s[end])) ++end;
    const bool semicolon = end < s.size() && s[end] == ';';
    if (semicolon) {
        const std::string_view name = s.substr(i, end + 1 - i);
        auto it = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                                   [](const Entity& e, std::string_view n) { return e.name < n; });
        if (it != std::end(kEntities) && it->name == name) {
            out += it->text;
            return end + 1 - at;
        }
    }
    for (std::size_t len = end - i; len > 0; --len) {
        const std::string_view name = s.substr(i, len);
        auto it = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                                   [](const Entity& e, std::string_view n) { return e.name < n; });
        if (it != std::end(kEntities) && it->name == name) {
            out += it->text;
            return len + 1;
        }
    }
    return 0;
}

std::string decodeCharacterReferences(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            if (std::size_t used = appendCharacterReference(s, i, out)) {
                i += used;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

} // namespace cookvale::text
