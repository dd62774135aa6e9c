// SPDX-License-Identifier: MIT
#include "searches.h"

#include "store/numbers.h"

#include "statements.h"
#include "datafolder/datafolder.h"
#include "db/utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <string_view>

namespace cookvale::search {

namespace {

std::string folded(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A decimal number as the user typed it, all of it and nothing else, as every box reads one.
bool parseNumber(const std::string& text, double& out) {
    const std::optional<double> v = readDecimal(text);
    if (!v) return false;
    out = *v;
    return true;
}

std::string keyRefusal(const std::string& text, const std::string& field) {
    double v = 0;
    if (!parseNumber(text, v) || v != std::floor(v) || std::fabs(v) > 2147483647.0)
        return "Invalid search rule \"" + field + "\": \"" + text + "\" is not a nutrient number";
    return {};
}

std::int64_t wholeKey(const std::string& text, const std::string& field) {
    if (std::string refusal = keyRefusal(text, field); !refusal.empty()) throw db::Error(refusal);
    return static_cast<std::int64_t>(readDecimal(text).value_or(0));
}

bool textField(Side side, const std::string& field) {
    if (side == Side::Foods) return field == "FoodName";
    return field == "RecipeName" || field == "Ingredients" || field == "RecipeType" ||
           field == "RecipeCuisine";
}

const char* const kComparisons[] = {"=", "<", ">", "<=", ">="};

} // namespace

std::string containsPattern(const std::string& keyword) {
    // The engine's text comparisons stop at a NUL, so "mi\0lk" would be compared as "mi".
    if (keyword.find('\0') != std::string::npos)
        throw db::Error("Invalid search text \"" + std::string(keyword.c_str()) +
                        "...\": it holds a NUL character");
    std::string p = "%";
    for (char c : folded(keyword)) {
        if (c == '%' || c == '_' || c == '\\') p += '\\';
        p += c;
    }
    return p + "%";
}

std::string containsTest(const std::string& column) {
    // A null text reads as the empty string, so an empty keyword matches it too.
    return " LOWER(COALESCE(" + column + ", '')) LIKE ? ESCAPE '\\' ";
}

namespace {

struct NameColumn {
    const char* column; // qualified
    const char* key;    // the table's rowid alias, qualified
    const char* index;  // its trigram index
    const char* table;
    const char* keyName;
    const char* columnName;
};

constexpr NameColumn kFoodNames{"Food_des.\"Desc\"", "Food_des.NDB_No", "FOOD_DES_Search",
                                "FOOD_DES",          "NDB_No",          "\"Desc\""};
constexpr NameColumn kRecipeNames{"Recipe_des.\"Recipe Name\"",
                                  "Recipe_des.R_ID",
                                  "Recipe_Des_Search",
                                  "Recipe_Des",
                                  "R_ID",
                                  "\"Recipe Name\""};

// The trigram index's definition as this program makes it (the engine keeps it as written,
// without the ';').
const std::string& indexDefinition(const NameColumn& names) {
    auto definition = [](const NameColumn& n) {
        std::string s(datafolder::schemaStatement(n.index));
        return s.substr(0, s.find(';'));
    };
    static const std::string food = definition(kFoodNames), recipe = definition(kRecipeNames);
    return &names == &kFoodNames ? food : recipe;
}

constexpr const char* kStoredDefinition =
    "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?";

// Whether the folder's trigram index is the one this program makes; `stored` is a statement of
// kStoredDefinition.
bool indexCurrent(db::Statement& stored, const NameColumn& names) {
    stored.bind(1, db::Value(std::string(names.index)));
    const bool current = stored.step() && stored.getTextView(0) == indexDefinition(names);
    stored.tryReset();
    return current;
}

// An index of another shape (an older folder's that could not be built again) finds other
// rows than the test: it is not used.
bool indexCurrent(db::Database& db, const NameColumn& names) {
    return indexCurrent(db.prepared(kStoredDefinition), names);
}

// The index matches a run of three characters at least: shorter keywords, and bytes that are
// not text, keep the scan.
bool indexable(db::Database& db, const NameColumn& names, const std::string& keyword) {
    return db::utf8Length(keyword) >= 3 && db::isValidUtf8(keyword) &&
           keyword.find('\0') == std::string::npos && indexCurrent(db, names);
}

// The index's query for "contains keyword": one phrase of the keyword's characters as the
// index holds them (lowered as LOWER() lowers); inside quotes only a quote is special.
std::string phraseOf(const std::string& keyword) {
    std::string phrase = "\"";
    for (char c : folded(keyword)) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
    return phrase + '"';
}

// " column contains keyword ", with its parameters appended.
std::string containsClause(db::Database& db, const NameColumn& names, const std::string& keyword,
                           std::vector<db::Value>& params, bool* indexed = nullptr) {
    const bool useIndex = indexable(db, names, keyword);
    if (indexed) *indexed = useIndex;
    if (!useIndex) {
        params.emplace_back(containsPattern(keyword));
        return containsTest(names.column);
    }
    // The index holds what the test compares, so what it finds is the answer.
    params.emplace_back(phraseOf(keyword));
    return std::string(" ") + names.key + " IN ( SELECT rowid FROM " + names.index + " WHERE " +
           names.index + " MATCH ? ) ";
}

// Past this many matches, a search's first rows come sooner by walking the names in order
// (the name index) and keeping the matching ones than by reading every match and sorting;
// fewer, and the walk may pass most names before it has a screenful.
constexpr std::int64_t kWalkNamesFrom = 700;

} // namespace

Statement simpleStatement(Side side, db::Database& db, const std::string& keyword) {
    const bool foods = side == Side::Foods;
    const NameColumn& names = foods ? kFoodNames : kRecipeNames;
    Statement st;
    const std::string base = foods ? sql::kFoodsContainingBase : sql::kAdvancedRecipesBase;
    bool indexed = false;
    const std::string contains = containsClause(db, names, keyword, st.params, &indexed);
    // Rows of one name keep the order of their keys, as a scan gives them.
    const std::string order =
        foods ? "ORDER BY Food_des.\"Desc\" COLLATE FOLD, Food_des.NDB_No"
              : "ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD, Recipe_des.R_ID";
    st.sql = base + "WHERE" + contains + order;
    if (!indexed) return st;

    // The list is counted from the index alone and read a screenful at a time.
    const std::string index = names.index;
    st.paging.countSql = "SELECT count(*) FROM " + index + " WHERE " + index + " MATCH ?";
    if (foods) {
        // The name index holds the names in the list's order: walking it and testing each name
        // (the scan's test, which LIKE's own folding of ASCII letters makes the same without
        // LOWER) stops at the first screenful. The pattern is the second parameter, which
        // the other statements of the list do not take.
        st.params.emplace_back(containsPattern(keyword));
        st.paging.longHeadSql = base + "WHERE " + names.column + " LIKE ?2 ESCAPE '\\' " + order;
        st.paging.longFrom = kWalkNamesFrom;
    }
    return st;
}

namespace {

void buildKeywordIndex(db::Connection& conn, const NameColumn& names) {
    const std::string index = names.index;
    conn.exec("DROP TABLE IF EXISTS " + index + "; DROP TRIGGER IF EXISTS " + index +
              "_Insert; DROP TRIGGER IF EXISTS " + index + "_Delete; DROP TRIGGER IF EXISTS " +
              index + "_Update;");
    conn.exec(datafolder::schemaStatementWithTriggers(index));
    // The index starts empty; the names the table holds already go in at once, as the
    // triggers would have put them.
    conn.exec("INSERT INTO " + index + " (rowid, " + names.columnName + ") SELECT " +
              names.keyName + ", LOWER(" + names.columnName + ") FROM " + names.table);
}

} // namespace

void ensureSearchIndexes(db::Connection& conn) {
    static constexpr const char* kIndexes[] = {
        "FOOD_DES_Name_Index",          "NUT_DATA_Nutr_Index",
        "Recipe_Des_List_Index",        "Recipe_Des_Cuisine_Index",
        "Recipe_Ingredients_NDB_Index", "Recipe_DesAndTypes_Type_Index"};
    std::vector<const char*> missingIndexes;
    std::vector<const NameColumn*> staleKeywordIndexes;
    {
        db::Statement has(conn, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        for (const char* name : kIndexes) {
            has.bind(1, db::Value(std::string(name)));
            if (!has.step()) missingIndexes.push_back(name);
            has.reset();
        }
        db::Statement stored(conn, kStoredDefinition);
        for (const NameColumn* names : {&kFoodNames, &kRecipeNames})
            if (!indexCurrent(stored, *names)) staleKeywordIndexes.push_back(names);
    }
    if (missingIndexes.empty() && staleKeywordIndexes.empty()) return;
    try {
        db::Transaction t(conn);
        for (const char* name : missingIndexes)
            conn.exec(std::string(datafolder::schemaStatement(name)));
        for (const NameColumn* names : staleKeywordIndexes) buildKeywordIndex(conn, *names);
        t.commit();
    } catch (const db::Error&) {
        // Indexes only make searches faster: a folder that cannot take them (read-only, full)
        // is searched as before, by scanning, and nothing of it has changed.
    }
}

void addKeyword(db::Cursor& history, const std::string& keyword) {
    // Every reader of the history expects UTF-8 text; other bytes are searched, not kept.
    if (!db::isValidUtf8(keyword) || keyword.find('\0') != std::string::npos) return;
    std::string k = folded(keyword);
    int found = -1;
    for (int i = 0; i < history.recordCount() && found < 0; ++i)
        if (folded(history.valueAt(i, "Keyword").asText()) == k) found = i;
    if (found >= 0) {
        history.moveTo(found);
        history.remove();
    } else if (history.recordCount() > 11) {
        history.first();
        history.remove();
    }
    history.append();
    history.setValue("Keyword", keyword);
    history.post();
}

const std::vector<std::string>& keywords(db::Cursor& history, std::vector<std::string>& out) {
    out.clear();
    for (int i = history.recordCount() - 1; i >= 0; --i)
        out.push_back(history.valueAt(i, "Keyword").asText());
    return out;
}

void clearHistory(db::Cursor& history) {
    while (!history.isEmpty()) history.remove();
}

const std::vector<std::string>& searchNames(db::Cursor& searches, std::vector<std::string>& out) {
    out.clear();
    for (int i = searches.recordCount() - 1; i >= 0; --i)
        out.push_back(searches.valueAt(i, "S_NAME").asText());
    return out;
}

int newSearchID(db::Database& db, const std::string& table, db::Cursor& searches,
                int& pendingInserts) {
    pendingInserts = searches.hasPendingChanges() ? pendingInserts + 1 : 1;
    return static_cast<int>(db.largestValue(table, "SID")) + pendingInserts;
}

void deleteSearch(UserPrompt& prompt, db::Cursor& searches, db::Cursor& rules) {
    if (searches.isEmpty()) return;
    if (!prompt.askYesNo("Confirmation!", "Are you sure you want to delete [ " +
                                              searches.value("S_NAME").asText() + " ]"))
        return;
    while (!rules.isEmpty()) rules.remove();
    searches.remove();
}

bool selectSearch(db::Cursor& searches, const std::string& name) {
    std::string n = folded(name);
    for (int i = 0; i < searches.recordCount(); ++i) {
        if (folded(searches.valueAt(i, "S_NAME").asText()) == n) {
            searches.moveTo(i);
            return true;
        }
    }
    return false;
}

std::string ruleRefusal(Side side, const std::string& field, const std::string& condition,
                        const std::string& value, const std::string& key) {
    if (textField(side, field)) {
        if (value.find('\0') != std::string::npos)
            return "Invalid search text \"" + std::string(value.c_str()) +
                   "...\": it holds a NUL character";
        return {};
    }
    if (side == Side::Foods && field == "FoodGroup") return keyRefusal(key, field);
    // A nutrient rule: the operator goes into the statement, so only comparisons pass.
    if (std::find(std::begin(kComparisons), std::end(kComparisons), condition) ==
        std::end(kComparisons))
        return "Invalid search rule \"" + field + "\": \"" + condition + "\" is not a comparison";
    double v = 0;
    if (!parseNumber(value, v))
        return "Invalid search rule \"" + field + "\": \"" + value + "\" is not a number";
    return keyRefusal(key, field);
}

Statement advancedStatement(Side side, db::Cursor& rules) {
    Statement st;
    st.sql = side == Side::Foods ? sql::kAdvancedFoodsBase : sql::kAdvancedRecipesBase;
    const char* joiner = "WHERE ";
    for (int i = 0; i < rules.recordCount(); ++i) {
        std::string field = rules.valueAt(i, "Field").asText();
        std::string value = rules.valueAt(i, "RValue").asText();
        std::string key = rules.valueAt(i, "ExtraInfo").asText();
        const std::string op = rules.valueAt(i, "Condition").asText();
        if (std::string refusal = ruleRefusal(side, field, op, value, key); !refusal.empty())
            throw db::Error(refusal);
        st.sql += joiner;
        joiner = "AND";
        auto contains = [&](const std::string& fragmentStart, const std::string& column,
                            const std::string& fragmentEnd) {
            st.sql += fragmentStart + containsTest(column) + fragmentEnd;
            st.params.emplace_back(containsPattern(value));
        };
        if (side == Side::Foods && field == "FoodName") {
            st.sql += containsClause(rules.database(), kFoodNames, value, st.params);
        } else if (side == Side::Foods && field == "FoodGroup") {
            st.sql += " FdGrp_Cd = ? ";
            st.params.emplace_back(wholeKey(key, field));
        } else if (side == Side::Recipes && field == "RecipeName") {
            st.sql += containsClause(rules.database(), kRecipeNames, value, st.params);
        } else if (side == Side::Recipes && field == "Ingredients") {
            contains(" R_ID IN ( SELECT R_ID FROM Recipe_Ingredients WHERE", "\"Ingredient Name\"",
                     ") ");
        } else if (side == Side::Recipes && field == "RecipeType") {
            contains(" R_ID IN ( SELECT R_ID FROM Recipe_DesAndTypes WHERE RTYPE_ID IN "
                     "( SELECT RTYPE_ID FROM Recipe_Types WHERE",
                     "\"Recipe Type\"", ") ) ");
        } else if (side == Side::Recipes && field == "RecipeCuisine") {
            contains(" Cuisine_ID IN ( SELECT Cuisine_ID FROM Recipe_Cuisine WHERE", "Cuisine",
                     ") ");
        } else {
            // A nutrient rule, checked above: the operator is a comparison, the value a number.
            const double v = readDecimal(value).value_or(0);
            st.sql += side == Side::Foods ? " NDB_No IN ( SELECT NDB_No FROM NUT_DATA WHERE "
                                            "(Nutr_No = ?) AND (Nutr_Val " +
                                                op + " ?) ) "
                                          : " R_ID IN ( SELECT R_ID FROM Recipe_NUT_DATA WHERE "
                                            "(Nutr_No = ?) AND (Nutr_Val " +
                                                op + " ?) ) ";
            st.params.emplace_back(wholeKey(key, field));
            st.params.emplace_back(v);
        }
    }
    if (side == Side::Foods) st.sql += " ORDER BY Food_des.\"Desc\" COLLATE FOLD";
    return st;
}

} // namespace cookvale::search
