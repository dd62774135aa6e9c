// SPDX-License-Identifier: MIT
#include "interchange/recipe_sources.h"

#include "db/utf8.h"
#include "text.h"

namespace cookvale {

std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (db::isValidUtf8(bytes)) return std::string(bytes);
    // Files from Windows programs come in its ANSI code page.
    return text::windows1252ToUtf8(bytes);
}

} // namespace cookvale
