// SPDX-License-Identifier: MIT
// UTF-8, the encoding of every text the tables hold: field limits count its characters, and
// texts that arrive from outside (files, command lines) are checked or converted to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace db {

// True when text is well-formed UTF-8: no stray continuation bytes, no overlong forms,
// no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// Characters (code points) of valid UTF-8.
std::size_t utf8Length(std::string_view text);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c);

} // namespace db
