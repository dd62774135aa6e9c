// SPDX-License-Identifier: MIT
// What the two sides' searches share: the keyword history, saved-search numbers and
// deletion, and the statements built from saved rules. Values are always bound.
#pragma once

#include "db/cursor.h"
#include "db/database.h"
#include "store/userprompt.h"

#include <string>
#include <vector>

namespace cookvale::search {

struct Statement {
    std::string sql;
    std::vector<db::Value> params;
    db::ListPaging paging; // how the list is read in parts, when it can be
};

// The LIKE pattern for "contains k": wildcards in k match only themselves. A keyword holding
// a NUL throws db::Error: the engine's text functions would stop there.
std::string containsPattern(const std::string& keyword);
// The comparison that compares a text column, lower-cased, with such a pattern.
std::string containsTest(const std::string& column);

enum class Side { Foods, Recipes };

// The list statement of a simple search: the rows whose name contains the keyword, by name.
// Keywords of three characters or more go through the table's trigram index (when the data
// folder has one) to the few rows that can match, which are then given the same LIKE test as
// a scan: the rows and their order are those of the scan.
Statement simpleStatement(Side side, db::Database& db, const std::string& keyword);

// A data folder made before the lists and searches had their indexes gets them, in one
// transaction, from the schema's own statements: the food and recipe lists' name indexes, the
// trigram indexes of the food and recipe names and the index on nutrient values. A folder that
// has them all is only looked at.
void ensureSearchIndexes(db::Connection& conn);

void addKeyword(db::Cursor& history, const std::string& keyword);
const std::vector<std::string>& keywords(db::Cursor& history, std::vector<std::string>& out);
void clearHistory(db::Cursor& history);
const std::vector<std::string>& searchNames(db::Cursor& searches, std::vector<std::string>& out);
int newSearchID(db::Database& db, const std::string& table, db::Cursor& searches,
                int& pendingInserts);
void deleteSearch(UserPrompt& prompt, db::Cursor& searches, db::Cursor& rules);
// Makes the first saved search of that name (ignoring case) current; false if none.
bool selectSearch(db::Cursor& searches, const std::string& name);

// Why a rule cannot be searched by: a nutrient rule whose operator is not a comparison or
// whose value or nutrient number is not a number, a food group rule whose key is not a number,
// a text holding a NUL. Empty for a rule that can. The statement below refuses by it too.
std::string ruleRefusal(Side side, const std::string& field, const std::string& condition,
                        const std::string& value, const std::string& key);

// The statement of the current saved search's rules (the rules cursor's rows, in order).
// A nutrient rule with an operator that is not a comparison, or a value or key that is not
// a number, throws db::Error.
Statement advancedStatement(Side side, db::Cursor& rules);

} // namespace cookvale::search
