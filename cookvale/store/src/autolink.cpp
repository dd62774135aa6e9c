// SPDX-License-Identifier: MIT
#include "store/autolink.h"
#include "store/recipebatch.h"

#include <cctype>
#include <cmath>
#include <map>

namespace cookvale {

namespace {

std::string squeezedLower(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::isspace(static_cast<unsigned char>(l))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += l;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

double quantityOf(const IngredientLine& line) {
    return line.quantity > 0 ? line.quantity : 1.0;
}

} // namespace

std::string ChoiceMemory::wordingOf(const IngredientLine& line) {
    return squeezedLower(line.name) + "|" + squeezedLower(line.unit);
}

bool ChoiceMemory::hasTable() {
    db::Statement st(conn_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                            "'Ingredient_Choice'");
    return st.step();
}

std::optional<FoodSuggestion> ChoiceMemory::recall(const IngredientLine& line) {
    if (!hasTable()) return std::nullopt;
    db::Statement st(conn_, "SELECT c.NDB_No, f.\"Desc\", c.Weight_ID, c.ByGram, c.GramsPerUnit, "
                            "w.Msre_Desc FROM Ingredient_Choice c JOIN FOOD_DES f ON f.NDB_No = "
                            "c.NDB_No LEFT JOIN WEIGHT w ON w.Weight_ID = c.Weight_ID "
                            "WHERE c.Wording = ?");
    st.bind(1, db::Value(wordingOf(line)));
    if (!st.step()) return std::nullopt;
    FoodSuggestion s;
    s.food = st.getInt(0);
    s.description = st.getText(1);
    s.inGrams = st.getInt(3) != 0 || st.isNull(2);
    if (!s.inGrams) {
        s.weightId = static_cast<int>(st.getInt(2));
        s.measure = st.isNull(5) ? std::string() : st.getText(5);
    } else {
        s.measure = "g";
    }
    s.grams = quantityOf(line) * st.getDouble(4);
    s.confident = true;
    s.score = 1e9;
    s.why = "your choice for \"" + squeezedLower(line.name) + "\"";
    return s;
}

void ChoiceMemory::remember(const IngredientLine& line, const IngredientLink& link) {
    db::Transaction t(conn_);
    conn_.exec("CREATE TABLE IF NOT EXISTS Ingredient_Choice (Wording TEXT PRIMARY KEY, "
               "NDB_No INTEGER NOT NULL, Weight_ID INTEGER, ByGram INTEGER NOT NULL, "
               "GramsPerUnit REAL NOT NULL)");
    db::Statement st(conn_, "INSERT OR REPLACE INTO Ingredient_Choice VALUES (?, ?, ?, ?, ?)");
    st.bind(1, db::Value(wordingOf(line)));
    st.bind(2, db::Value(link.food));
    st.bind(3, link.weightId && !link.inGrams ? db::Value(static_cast<std::int64_t>(*link.weightId))
                                              : db::Value());
    st.bind(4, db::Value(static_cast<std::int64_t>(link.inGrams ? 1 : 0)));
    st.bind(5, db::Value(link.grams / quantityOf(line)));
    st.run();
    t.commit();
}

std::vector<RememberedChoice> ChoiceMemory::all() {
    std::vector<RememberedChoice> out;
    if (!hasTable()) return out;
    db::Statement st(conn_, "SELECT c.Wording, c.NDB_No, f.\"Desc\", c.Weight_ID, c.ByGram, "
                            "c.GramsPerUnit FROM Ingredient_Choice c LEFT JOIN FOOD_DES f ON "
                            "f.NDB_No = c.NDB_No ORDER BY c.Wording");
    while (st.step()) {
        RememberedChoice c;
        c.wording = st.getText(0);
        c.food = st.getInt(1);
        c.description = st.isNull(2) ? std::string() : st.getText(2);
        if (!st.isNull(3)) c.weightId = static_cast<int>(st.getInt(3));
        c.inGrams = st.getInt(4) != 0;
        c.gramsPerUnit = st.getDouble(5);
        out.push_back(std::move(c));
    }
    return out;
}

bool ChoiceMemory::forget(const std::string& wording) {
    if (!hasTable()) return false;
    db::Statement st(conn_, "DELETE FROM Ingredient_Choice WHERE Wording = ?");
    st.bind(1, db::Value(wording));
    st.run();
    return conn_.changes() > 0;
}

namespace {

db::Connection& withWordIndex(db::Connection& conn) {
    ensureFoodWordIndex(conn);
    return conn;
}

} // namespace

RememberingSuggester::RememberingSuggester(db::Connection& conn)
    : memory_(withWordIndex(conn)), suggester_(conn) {
    suggester_.useMemory(&memory_);
}

std::optional<IngredientLine> StoredIngredientLine(db::Connection& conn, std::int64_t recipe,
                                                   int position) {
    if (position < 1) return std::nullopt;
    db::Statement st(conn, "SELECT coalesce(\"Ingredient Name\", ''), coalesce(Quantity, 0), "
                           "coalesce(Unit, '') FROM Recipe_Ingredients WHERE R_ID = ? ORDER BY "
                           "R_ING_ID LIMIT 1 OFFSET ?");
    st.bindAll(recipe, static_cast<std::int64_t>(position - 1));
    if (!st.step()) return std::nullopt;
    return IngredientLine{st.getText(0), st.getDouble(1), st.getText(2)};
}

CollectionLinks LinkCollection(TDataModuleRecipes& recipes, FoodSuggester& suggester, bool dryRun,
                               int limit) {
    db::Connection& conn = recipes.database().connection();
    struct Row {
        std::int64_t recipe, ingredient;
        std::string recipeName;
        int position;
        IngredientLine line;
    };
    std::vector<Row> rows;
    {
        db::Statement st(conn, "SELECT x.R_ID, coalesce(d.\"Recipe Name\", ''), x.R_ING_ID, x.pos, "
                               "coalesce(x.\"Ingredient Name\", ''), coalesce(x.Quantity, 0), "
                               "coalesce(x.Unit, '') FROM (SELECT i.*, ROW_NUMBER() OVER "
                               "(PARTITION BY i.R_ID ORDER BY i.R_ING_ID) AS pos FROM "
                               "Recipe_Ingredients i) x JOIN Recipe_Des d ON d.R_ID = x.R_ID "
                               "WHERE x.NDB_No IS NULL ORDER BY x.R_ID, x.R_ING_ID");
        while (st.step())
            rows.push_back({st.getInt(0),
                            st.getInt(2),
                            st.getText(1),
                            static_cast<int>(st.getInt(3)),
                            {st.getText(4), st.getDouble(5), st.getText(6)}});
    }
    CollectionLinks out;
    // Each recipe is linked all or nothing (its own savepoint); the run is committed once, so
    // that a thousand recipes do not wait for a thousand flushes to disk. Listeners hear of the
    // recipes once they are committed; a run that fails leaves them, and the module's cursors,
    // showing what is stored.
    std::optional<db::Transaction> run;
    std::optional<ChangeFeed::Hold> told;
    if (!dryRun) {
        run.emplace(conn);
        told.emplace(recipes.changes().hold());
    }
    std::vector<std::pair<int, IngredientLink>> sure;
    std::vector<ReviewLine> sureLines; // back to review if the recipe's links are refused
    auto flush = [&](std::int64_t recipe) {
        if (sure.empty()) return;
        bool linked = true;
        if (!dryRun) {
            linked = recipes.LinkStoredIngredients(recipe, sure);
            suggester.keepRankings(); // links and totals, not foods, were written
        }
        if (linked) {
            ++out.recipes;
        } else {
            out.count.linked -= static_cast<int>(sure.size());
            out.count.left += static_cast<int>(sure.size());
            for (auto& l : sureLines) out.review.push_back(std::move(l));
        }
        sure.clear();
        sureLines.clear();
    };
    try {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            auto found = suggester.suggest(r.line, limit);
            std::optional<IngredientLink> link;
            if (!found.empty() && found.front().confident) link = found.front().link(r.line);
            if (link) {
                sure.emplace_back(r.position, *link);
                sureLines.push_back(
                    {r.recipe, r.recipeName, r.ingredient, r.position, r.line, std::move(found)});
                ++out.count.linked;
            } else {
                ++out.count.left;
                out.review.push_back(
                    {r.recipe, r.recipeName, r.ingredient, r.position, r.line, std::move(found)});
            }
            if (i + 1 == rows.size() || rows[i + 1].recipe != r.recipe) flush(r.recipe);
        }
        if (run) run->commit();
    } catch (...) {
        if (run) {
            run.reset(); // rolled back
            showStoredImportRows(recipes);
        }
        throw;
    }
    if (told) told->release();
    return out;
}

} // namespace cookvale
