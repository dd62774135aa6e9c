// SPDX-License-Identifier: MIT
#include "interchange/recipe_sources.h"

#include "db/utf8.h"
#include "text.h"

#include <cctype>

namespace cookvale {

namespace {

bool isLetter(unsigned char c) {
    return std::isalpha(c) != 0;
}

// The five bytes Windows-1252 leaves unassigned; a text holding one was not written in it.
bool unassignedIn1252(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

TextEncoding DetectEncoding(std::string_view bytes, bool sample) {
    if (bytes.starts_with("\xEF\xBB\xBF") || db::isValidUtf8(bytes)) return TextEncoding::Utf8;
    // A sample may cut the last character in two; that is no reason to doubt the rest.
    if (sample)
        for (std::size_t cut = 1; cut <= 3 && cut < bytes.size(); ++cut)
            if (db::isValidUtf8(bytes.substr(0, bytes.size() - cut))) return TextEncoding::Utf8;
    // Letters beside letters tell the code pages apart: in code page 437 the accented letters
    // are 0x80..0xA5 (where Windows-1252 has punctuation), in Windows-1252 0xC0..0xFF (where
    // code page 437 draws boxes). A tie goes to Windows-1252.
    long dos = 0, windows = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        if (unassignedIn1252(b)) {
            dos += 4;
            continue;
        }
        const bool besideLetter =
            (i > 0 && isLetter(static_cast<unsigned char>(bytes[i - 1]))) ||
            (i + 1 < bytes.size() && isLetter(static_cast<unsigned char>(bytes[i + 1])));
        if (!besideLetter) continue;
        if (b <= 0xA5) ++dos;
        if (b >= 0xC0) ++windows;
    }
    return dos > windows ? TextEncoding::Cp437 : TextEncoding::Windows1252;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Valid UTF-8 is UTF-8 whatever was chosen: no DOS or Windows text is valid UTF-8 by chance.
    if (db::isValidUtf8(bytes)) return std::string(bytes);
    if (encoding == TextEncoding::Detect || encoding == TextEncoding::Utf8)
        encoding = DetectEncoding(bytes);
    return encoding == TextEncoding::Cp437 ? text::cp437ToUtf8(bytes)
                                           : text::windows1252ToUtf8(bytes);
}

std::optional<TextEncoding> EncodingNamed(std::string_view name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "auto" || n == "detect") return TextEncoding::Detect;
    if (n == "utf-8" || n == "utf8") return TextEncoding::Utf8;
    if (n == "cp437" || n == "437" || n == "ibm437" || n == "dos") return TextEncoding::Cp437;
    if (n == "windows-1252" || n == "cp1252" || n == "1252" || n == "windows")
        return TextEncoding::Windows1252;
    return std::nullopt;
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Detect:
        return "auto";
    case TextEncoding::Utf8:
        return "utf-8";
    case TextEncoding::Cp437:
        return "cp437";
    case TextEncoding::Windows1252:
        return "windows-1252";
    }
    return "auto";
}

} // namespace cookvale
