// SPDX-License-Identifier: MIT
// The SR28 importer's pieces, visible to the library and its tests only.
#pragma once

#include "datafolder/datafolder.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace db {
class Connection;
}

namespace datafolder::detail {

extern const std::string_view kSchemaSql;

// The SR files are Windows-1252 (curly quotes 0x91/0x92, accented letters); the database holds
// UTF-8. Throws std::invalid_argument naming the byte that has no character.
std::string decodeWindows1252(std::string_view bytes);

// Length in characters (code points) of valid UTF-8: field limits count characters, not bytes.
std::size_t utf8Length(std::string_view text);

// The importer's shortening rule for a text longer than its field: words of a fixed list of
// established abbreviations ("American" -> "Amer.", "without" -> "w/o", ...) are replaced one at
// a time from the left until the text fits. Returns the text unchanged when it fits already, and
// nothing when the list cannot make it fit (the caller reports an error then; nothing is cut).
std::optional<std::string> shortenToFit(std::string_view text, std::size_t maxChars);

// Fills the food tables in conn (schema already created, inside the caller's transaction).
ImportReport importSr28(db::Connection& conn, const std::filesystem::path& sourceFolder);

} // namespace datafolder::detail
