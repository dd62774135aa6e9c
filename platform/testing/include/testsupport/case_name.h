// SPDX-License-Identifier: MIT
// Readable test names for table cases: a case's text becomes a name gtest accepts, so every case
// keeps the same name from build to build and `ctest -R` can find it.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

// Letters and digits are kept, every run of anything else becomes one '_'; an empty text is
// "empty". Texts that differ only in punctuation map to the same name, so tables whose cases
// could collide prefix an index (caseName(text, index)).
inline std::string caseName(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
}

inline std::string caseName(std::string_view text, std::size_t index) {
    return std::to_string(index) + "_" + caseName(text);
}

} // namespace testsupport
