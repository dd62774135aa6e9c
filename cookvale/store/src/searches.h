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
};

// The LIKE pattern for "contains k": wildcards in k match only themselves.
std::string containsPattern(const std::string& keyword);
// The comparison that compares a text column, lower-cased, with such a pattern.
std::string containsTest(const std::string& column);

void addKeyword(db::Cursor& history, const std::string& keyword);
const std::vector<std::string>& keywords(db::Cursor& history, std::vector<std::string>& out);
void clearHistory(db::Cursor& history);
const std::vector<std::string>& searchNames(db::Cursor& searches, std::vector<std::string>& out);
int newSearchID(db::Database& db, const std::string& table, db::Cursor& searches, int& pendingInserts);
void deleteSearch(UserPrompt& prompt, db::Cursor& searches, db::Cursor& rules);
// Makes the first saved search of that name (ignoring case) current; false if none.
bool selectSearch(db::Cursor& searches, const std::string& name);

enum class Side { Foods, Recipes };
// The statement of the current saved search's rules (the rules cursor's rows, in order).
// A nutrient rule with an operator that is not a comparison, or a value or key that is not
// a number, throws db::Error.
Statement advancedStatement(Side side, db::Cursor& rules);

} // namespace cookvale::search
