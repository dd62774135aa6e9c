// SPDX-License-Identifier: MIT
// The order in which a person reads a list of names. SQLite's NOCASE folds ASCII letters only,
// so "Émincé" would sort after every name from A to Z; this order folds the case and the
// accents of the Latin letters as well.
#pragma once

#include <string_view>

struct sqlite3;

namespace db {

// The collation's name in statements ("ORDER BY name COLLATE FOLD"); every Connection has it.
inline constexpr const char* kFoldCollation = "FOLD";

// Compares two UTF-8 texts letter by letter, upper and lower case alike and accented Latin
// letters as their base letters ("Æ" as "ae", "ß" as "ss"); every other character compares by
// its code point. Texts that are alike so folded compare by their bytes, so that the order is
// the same every time. Bytes that are not UTF-8 compare as characters of their own.
// Negative, zero or positive, as a before, like or after b.
int compareFolded(std::string_view a, std::string_view b);

// Adds the collation to a connection; SQLite's result code.
int addFoldCollation(sqlite3* db);

} // namespace db
