// SPDX-License-Identifier: MIT
#include "text.h"

#include "db/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace cookvale::text {

// Precision counts significant digits, as with %g, so general(2.5, 15) gives "2.5": trailing zeros
// are dropped, and an exponent appears only where %g would choose one.
std::string general(double v, int significant) {
    char buf[64];
    // std::to_chars ignores the locale, so the decimal point is always '.', even where printf
    // would write a comma under the process locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant);
    return std::string(buf, r.ptr);
}

// Width pads on the left with spaces and never cuts the number: fixed(2.5, 0, 2) rounds 2.5 to
// even, giving "2", then pads it to " 2", while fixed(313.0, 0, 2) stays "313".
std::string fixed(double v, int decimals, int width) {
    // The longest double in fixed notation has 309 integer digits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // The size is cast to int so the comparison stays signed, and a width of 0 or less never pads.
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

double number(const std::string& s) {
    // The C locale is made once, on the first call, and kept for the life of the process; strtod_l
    // then reads '.' as the decimal point whatever locale the process has.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // With no end pointer, a text holding no number and the text "0" both give 0, and anything
    // after the number is ignored, so "1,5" gives 1.
    return strtod_l(s.c_str(), nullptr, c);
}

float toSingle(double v) {
    // NaN stays NaN; the range checks that follow are needed because converting a double outside
    // float's range is undefined behaviour.
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    // Any value above the largest float becomes infinity, even one just above it that rounding
    // would have brought down to that largest float.
    if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

std::int32_t toInt32(double v) {
    if (std::isnan(v)) return -1;
    // Bounds are tested before the cast because casting an out-of-range double is undefined
    // behaviour; 2147483647.5 gives the maximum and -2147483648.5 the minimum.
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<std::int32_t>(v);
}

// Each line is copied out of memo as the loop walks it byte by byte: "Mix.\r\nRest.\rFry.\n" gives
// Mix., Rest. and Fry.; an empty memo gives no lines; "\n\n" gives two empty lines.
std::vector<std::string> splitLines(std::string_view memo) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < memo.size(); ++i) {
        if (memo[i] != '\r' && memo[i] != '\n') continue;
        lines.emplace_back(memo.substr(start, i - start));
        // A CR followed directly by LF is one break, so the LF is stepped over here instead of
        // ending an empty line.
        if (memo[i] == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; a memo that ends in a break leaves start at
    // its end and adds nothing.
    if (start < memo.size()) lines.emplace_back(memo.substr(start));
    return lines;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    // 0x80..0x9F; the rest of the page is Latin-1, whose byte is its code point.
    static constexpr char16_t kHigh[] = u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021"
                                        u"\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                                        u"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                                        u"\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";
    std::string out;
    // Reserving a quarter more only guesses at the growth: every byte from 0x80 up takes two or
    // three UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        // The cast to unsigned char is needed because char may be signed, which would make bytes
        // from 0x80 up negative, so they would fail the range test and give a wrong table index.
        auto b = static_cast<unsigned char>(ch);
        db::appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

std::string cp437ToUtf8(std::string_view bytes) {
    // kHigh holds the code points for bytes 0x80..0xFF in order and is indexed by b - 0x80; each
    // byte below 0x80 goes out as the code point of its own value.
    static constexpr char16_t kHigh[] = u"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA"
                                        u"\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
                                        u"\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF"
                                        u"\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192"
                                        u"\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF"
                                        u"\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB"
                                        u"\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555"
                                        u"\u2563\u2551\u2557\u255D\u255C\u255B\u2510"
                                        u"\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A"
                                        u"\u2554\u2569\u2566\u2560\u2550\u256C\u2567"
                                        u"\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A"
                                        u"\u2518\u250C\u2588\u2584\u258C\u2590\u2580"
                                        u"\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6"
                                        u"\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229"
                                        u"\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0"
                                        u"\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0";
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        db::appendUtf8(out, b >= 0x80 ? kHigh[b - 0x80] : b);
    }
    return out;
}

// Each of the five characters becomes a reference, and every other byte, UTF-8 sequences included,
// is copied unchanged; escaping twice therefore turns "&amp;" into "&amp;amp;".
std::string escapeHtml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Only the bytes 'A'..'Z' change, so the bytes of UTF-8 sequences, all 0x80 or more, are never
// altered, whether char is signed or not.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The result views the same storage as s, so the text it came from must outlive it; a CR is
// stripped only at the end: " \tTitle: x \r" gives "Title: x".
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace cookvale::text
