// SPDX-License-Identifier: MIT
#include "searches.h"

#include "statements.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace cookvale::search {

namespace {

std::string folded(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A number as the user typed it, all of it, or nothing.
bool parseNumber(const std::string& text, double& out) {
    const char* start = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    char* end = nullptr;
    out = std::strtod(start, &end);
    if (end == start) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}

std::int64_t wholeKey(const std::string& text, const std::string& field) {
    double v = 0;
    if (!parseNumber(text, v) || v != static_cast<double>(static_cast<std::int64_t>(v)))
        throw db::Error("Invalid search rule \"" + field + "\": \"" + text + "\" is not a nutrient number");
    return static_cast<std::int64_t>(v);
}

} // namespace

std::string containsPattern(const std::string& keyword) {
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

void addKeyword(db::Cursor& history, const std::string& keyword) {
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
    for (int i = history.recordCount() - 1; i >= 0; --i) out.push_back(history.valueAt(i, "Keyword").asText());
    return out;
}

void clearHistory(db::Cursor& history) {
    while (!history.isEmpty()) history.remove();
}

const std::vector<std::string>& searchNames(db::Cursor& searches, std::vector<std::string>& out) {
    out.clear();
    for (int i = searches.recordCount() - 1; i >= 0; --i) out.push_back(searches.valueAt(i, "S_NAME").asText());
    return out;
}

int newSearchID(db::Database& db, const std::string& table, db::Cursor& searches, int& pendingInserts) {
    pendingInserts = searches.hasPendingChanges() ? pendingInserts + 1 : 1;
    return static_cast<int>(db.largestValue(table, "SID")) + pendingInserts;
}

void deleteSearch(UserPrompt& prompt, db::Cursor& searches, db::Cursor& rules) {
    if (searches.isEmpty()) return;
    if (!prompt.askYesNo("Confirmation!",
                         "Are you sure you want to delete [ " + searches.value("S_NAME").asText() + " ]"))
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

Statement advancedStatement(Side side, db::Cursor& rules) {
    Statement st;
    st.sql = side == Side::Foods ? sql::kAdvancedFoodsBase : sql::kAdvancedRecipesBase;
    const char* joiner = "WHERE ";
    for (int i = 0; i < rules.recordCount(); ++i) {
        std::string field = rules.valueAt(i, "Field").asText();
        std::string value = rules.valueAt(i, "RValue").asText();
        std::string key = rules.valueAt(i, "ExtraInfo").asText();
        st.sql += joiner;
        joiner = "AND";
        auto contains = [&](const std::string& fragmentStart, const std::string& column,
                            const std::string& fragmentEnd) {
            st.sql += fragmentStart + containsTest(column) + fragmentEnd;
            st.params.emplace_back(containsPattern(value));
        };
        if (side == Side::Foods && field == "FoodName") {
            contains("", "Food_des.\"Desc\"", "");
        } else if (side == Side::Foods && field == "FoodGroup") {
            st.sql += " FdGrp_Cd = ? ";
            st.params.emplace_back(wholeKey(key, field));
        } else if (side == Side::Recipes && field == "RecipeName") {
            contains("", "Recipe_des.\"Recipe Name\"", "");
        } else if (side == Side::Recipes && field == "Ingredients") {
            contains(" R_ID IN ( SELECT R_ID FROM Recipe_Ingredients WHERE", "\"Ingredient Name\"", ") ");
        } else if (side == Side::Recipes && field == "RecipeType") {
            contains(" R_ID IN ( SELECT R_ID FROM Recipe_DesAndTypes WHERE RTYPE_ID IN "
                     "( SELECT RTYPE_ID FROM Recipe_Types WHERE",
                     "\"Recipe Type\"", ") ) ");
        } else if (side == Side::Recipes && field == "RecipeCuisine") {
            contains(" Cuisine_ID IN ( SELECT Cuisine_ID FROM Recipe_Cuisine WHERE", "Cuisine", ") ");
        } else {
            // A nutrient rule: the operator goes into the statement, so only comparisons pass.
            static const char* const ops[] = {"=", "<", ">", "<=", ">="};
            std::string op = rules.valueAt(i, "Condition").asText();
            if (std::find(std::begin(ops), std::end(ops), op) == std::end(ops))
                throw db::Error("Invalid search rule \"" + field + "\": \"" + op + "\" is not a comparison");
            double v = 0;
            if (!parseNumber(value, v))
                throw db::Error("Invalid search rule \"" + field + "\": \"" + value + "\" is not a number");
            st.sql += side == Side::Foods
                          ? " NDB_No IN ( SELECT NDB_No FROM NUT_DATA WHERE (Nutr_No = ?) AND (Nutr_Val " + op + " ?) ) "
                          : " R_ID IN ( SELECT R_ID FROM Recipe_NUT_DATA WHERE (Nutr_No = ?) AND (Nutr_Val " + op + " ?) ) ";
            st.params.emplace_back(wholeKey(key, field));
            st.params.emplace_back(v);
        }
    }
    if (side == Side::Foods) st.sql += " ORDER BY Food_des.\"Desc\" COLLATE NOCASE";
    return st;
}

} // namespace cookvale::search
