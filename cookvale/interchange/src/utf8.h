// SPDX-License-Identifier: MIT
// A code point appended as UTF-8; what is none (0, surrogates, beyond U+10FFFF) as U+FFFD.
#pragma once

#include "db/utf8.h"

#include <cstdint>
#include <string>

namespace cookvale::text {

inline void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    db::appendUtf8(out, static_cast<char32_t>(cp));
}

} // namespace cookvale::text
