// SPDX-License-Identifier: MIT
// Number and text conversions shared by the RPF and HTML code. They never follow the
// process locale: Qt sets it from the environment, and a decimal comma would make files
// written on one machine unreadable on another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cookvale::text {

// As printf "%.<significant>g" in the C locale.
std::string general(double v, int significant);
// As printf "%<width>.<decimals>f" in the C locale.
std::string fixed(double v, int decimals, int width = 0);

// The value strtod reads from the start of s (leading blanks skipped, 0 when nothing is a
// number), in the C locale.
double number(const std::string& s);
// A double narrowed to single precision; values beyond its range become infinities
// rather than undefined behaviour.
float toSingle(double v);
// Truncated toward zero and clamped to the 32-bit range; NaN gives -1, as no number.
std::int32_t toInt32(double v);

// Lines of a memo split at CR, LF or CR LF; a final line break adds no line.
std::vector<std::string> splitLines(std::string_view memo);

// Bytes of a Windows-1252 text as UTF-8. The five bytes that code page leaves unassigned
// become the control characters of the same number, so nothing is lost.
std::string windows1252ToUtf8(std::string_view bytes);
// Bytes of a DOS text in code page 437 as UTF-8 (0x00..0x7F as ASCII, line breaks kept).
std::string cp437ToUtf8(std::string_view bytes);

// The character reference at s[at] ("&amp;", "&frac13;", "&#233;", "&#xE9;", legacy names
// such as "&eacute" without their ";") appended to out as UTF-8, as an HTML5 parser reads it
// in text. Returns the bytes taken, 0 when there is no reference there ("&" stays as it is).
std::size_t appendCharacterReference(std::string_view s, std::size_t at, std::string& out);
// Every character reference of s decoded.
std::string decodeCharacterReferences(std::string_view s);

// &, <, >, " and ' as character references, so a value shows as text and never as markup,
// in element content and in attributes quoted either way.
std::string escapeHtml(std::string_view s);

// ASCII letters in lower case, every other byte as it is, whatever the process locale.
std::string lowerAscii(std::string_view s);
// s without the spaces and tabs around it, nor a line's trailing CR.
std::string_view trimBlanks(std::string_view s);

inline bool startsWith(std::string_view s, std::string_view prefix) {
    return s.starts_with(prefix);
}

} // namespace cookvale::text
