// SPDX-License-Identifier: MIT
#include "store/recipebatch.h"

#include "store/Databasefoods.h"
#include "store/changes.h"
#include "store/numbers.h"

#include "recipewriter.h"

#include "db/database.h"
#include "db/sqlite.h"
#include "db/utf8.h"

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace cookvale {

namespace {

// Names folded as NOCASE folds them (ASCII letters).
std::string fold(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

db::Value optionalNumber(const std::optional<double>& v) {
    return v ? db::Value(*v) : db::Value();
}

// The cuisines or the recipe types: found by name ignoring case, else the first that is the
// same category by name ("Desserts" for "Dessert"), else added.
struct Categories {
    const char* table;
    const char* field;
    std::map<std::string, std::int64_t> byName;             // folded name: first key
    std::vector<std::pair<std::string, std::int64_t>> rows; // in key order
};

} // namespace

struct RecipeBatch::Impl {
    explicit Impl(TDataModuleRecipes& r)
        : recipes(r), db(r.database()), c(db.connection()),
          writer(db), cuisines{"Recipe_Cuisine", "Cuisine", {}, {}}, types{"Recipe_Types",
                                                                           "Recipe Type",
                                                                           {},
                                                                           {}} {
        nextId = db.largestValue("Recipe_Des", "R_ID") + 1;
        readNames("SELECT Cuisine_ID, Cuisine FROM Recipe_Cuisine ORDER BY Cuisine_ID", cuisines);
        readNames(R"(SELECT RTYPE_ID, "Recipe Type" FROM Recipe_Types ORDER BY RTYPE_ID)", types);
    }

    void readNames(const char* sql, Categories& known) {
        db::Statement st(c, sql);
        while (st.step()) {
            known.byName.emplace(fold(st.getText(1)), st.getInt(0));
            known.rows.emplace_back(st.getText(1), st.getInt(0));
        }
    }

    void readDefs() {
        if (defsRead) return;
        db::Statement st(c, "SELECT Nutr_No, NutrDesc, Units FROM NUTR_DEF ORDER BY Nutr_No");
        while (st.step()) defs.emplace(std::pair(st.getText(1), st.getText(2)), st.getInt(0));
        largestNutr = db.largestValue("NUTR_DEF", "Nutr_No");
        defsRead = true;
    }

    // The key of a category by name (`added` collects the rows this recipe adds).
    std::int64_t findOrAdd(Categories& known,
                           std::vector<std::pair<std::string, std::int64_t>>& added,
                           const std::string& name) {
        const std::string key = fold(name);
        if (auto it = known.byName.find(key); it != known.byName.end()) return it->second;
        for (const auto& [n, k] : added)
            if (fold(n) == key) return k;
        // Only a name no row has by its letters is compared as a category: a new one, rare.
        for (const auto& [n, k] : known.rows)
            if (SameCategoryName(n, name)) return k;
        for (const auto& [n, k] : added)
            if (SameCategoryName(n, name)) return k;
        db::Statement insert(c, "INSERT INTO " + db::Database::quote(known.table) + " (" +
                                    db::Database::quote(known.field) + ") VALUES (?)");
        insert.bindAll(name).run();
        const std::int64_t k = c.lastInsertRowid();
        db.noteWrite(known.table, k);
        added.emplace_back(name, k);
        return k;
    }

    // Everything that could refuse the recipe, before anything of it is written.
    std::string refusal(const RecipeData& r, const RecipeRecord& record) {
        if (auto why = writer.refusal(record, RecipeRoad::File); !why.empty()) return why;
        if (auto why = writer.lengthRefusal("Recipe_Cuisine", "Cuisine", db::Value(r.cuisine));
            !why.empty())
            return why;
        for (const auto& t : r.types)
            if (auto why = writer.lengthRefusal("Recipe_Types", "Recipe Type", db::Value(t.name));
                !why.empty())
                return why;
        for (const auto& n : r.nutrients)
            for (const auto& [field, text] :
                 {std::pair{"NutrDesc", &n.description}, std::pair{"Units", &n.units}})
                if (auto why = writer.lengthRefusal("NUTR_DEF", field, db::Value(*text));
                    !why.empty())
                    return why;
        return {};
    }

    TDataModuleRecipes& recipes;
    db::Database& db;
    db::Connection& c;
    RecipeWriter writer;
    std::int64_t nextId = 1;
    Categories cuisines, types;
    std::map<std::pair<std::string, std::string>, std::int64_t> defs; // (description, units)
    bool defsRead = false;
    std::int64_t largestNutr = 0;
    bool newCategories = false, newDefs = false;
    // The recipes added have consecutive keys from firstId: an archive keeps no list of them.
    std::int64_t firstId = 0, addedCount = 0;
};

RecipeBatch::RecipeBatch(TDataModuleRecipes& recipes) : p_(std::make_unique<Impl>(recipes)) {}
RecipeBatch::~RecipeBatch() = default;

std::int64_t RecipeBatch::add(RecipeData& r) {
    Impl& p = *p_;
    RecipeRecord record;
    record.id = p.nextId;
    record.name = db::Value(r.name);
    record.serves = optionalNumber(r.serves);
    record.prepTime = optionalNumber(r.prepTime);
    record.cookTime = optionalNumber(r.cookTime);
    record.procedures = db::Value(r.procedures);
    record.author = db::Value(r.author);
    record.source = db::Value(r.source);
    record.webName = db::Value(r.webName);
    record.webLink = db::Value(r.webLink);
    record.ingredients.reserve(r.ingredients.size());
    for (const auto& ing : r.ingredients)
        record.ingredients.push_back({db::Value(ing.name),
                                      db::Value(ing.quantity),
                                      db::Value(ing.unit),
                                      {},
                                      {},
                                      {},
                                      {},
                                      {}});
    record.totals.reserve(r.nutrients.size());
    for (const auto& n : r.nutrients)
        record.totals.push_back({{}, db::Value(n.value), n.description});
    // Everything that could refuse the recipe comes first: nothing of it is then written, and
    // no savepoint is needed, which in a long transaction copies every page a recipe touches.
    if (auto why = p.refusal(r, record); !why.empty()) throw RefusedValue(why);

    std::vector<std::pair<std::string, std::int64_t>> newCuisines, newTypes;
    // A file without a cuisine links none rather than inventing a nameless one.
    if (r.cuisine.find_first_not_of(' ') != std::string::npos)
        record.cuisine = db::Value(p.findOrAdd(p.cuisines, newCuisines, r.cuisine));
    record.types.reserve(r.types.size());
    for (auto& type : r.types) {
        type.id = p.findOrAdd(p.types, newTypes, type.name);
        record.types.emplace_back(type.id);
    }
    std::vector<std::pair<std::pair<std::string, std::string>, std::int64_t>> newDefs;
    if (!r.nutrients.empty()) p.readDefs();
    for (std::size_t i = 0; i < r.nutrients.size(); ++i) {
        auto& n = r.nutrients[i];
        auto key = std::pair(n.description, n.units);
        // Definitions stored before this recipe match; each miss gets the next number, even
        // the same nutrient missing twice, as the file lists them.
        if (auto it = p.defs.find(key); it != p.defs.end()) {
            n.number = it->second;
        } else {
            n.number = p.largestNutr + static_cast<std::int64_t>(newDefs.size()) + 1;
            db::Statement def(p.c,
                              "INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, Units) VALUES (?, ?, ?)");
            def.bindAll(n.number, n.description, n.units).run();
            p.db.noteWrite("NUTR_DEF", p.c.lastInsertRowid());
            newDefs.emplace_back(std::move(key), n.number);
        }
        record.totals[i].number = db::Value(n.number);
    }

    p.writer.write(record, false);

    // Only a stored recipe's names count for the recipes after it.
    auto remember = [](Categories& known,
                       std::vector<std::pair<std::string, std::int64_t>>& added) {
        for (auto& [name, key] : added) {
            known.byName.emplace(fold(name), key);
            known.rows.emplace_back(std::move(name), key);
        }
    };
    remember(p.cuisines, newCuisines);
    remember(p.types, newTypes);
    p.newCategories = p.newCategories || !newCuisines.empty() || !newTypes.empty();
    p.newDefs = p.newDefs || !newDefs.empty();
    p.largestNutr += static_cast<std::int64_t>(newDefs.size());
    for (auto& [key, number] : newDefs) p.defs.emplace(std::move(key), number);
    if (p.addedCount++ == 0) p.firstId = record.id;
    ++p.nextId;
    return record.id;
}

void showStoredImportRows(TDataModuleRecipes& r) {
    // refresh() passes over a cursor that is not open.
    for (db::Cursor* cursor : {static_cast<db::Cursor*>(&r.tblRecipeCuisine),
                               static_cast<db::Cursor*>(&r.tblRecipeTypes),
                               static_cast<db::Cursor*>(&r.foods().tblNutrDef),
                               static_cast<db::Cursor*>(&r.tblRecipeDesc),
                               static_cast<db::Cursor*>(&r.tblRecipeDesAndTypesAddEditOnly),
                               static_cast<db::Cursor*>(&r.tblRecipeIngredients),
                               static_cast<db::Cursor*>(&r.tblRecipeNutr),
                               static_cast<db::Cursor*>(&r.qryNutrDef_Lookup)})
        cursor->refresh();
    r.refreshRecipeDetails();
}

void RecipeBatch::finish(bool committed) {
    Impl& p = *p_;
    TDataModuleRecipes& r = p.recipes;
    showStoredImportRows(r);
    if (!committed) return;
    if (p.newCategories) r.changes().announce({Change::RecipeCategories, 0});
    for (std::int64_t id = p.firstId; id < p.firstId + p.addedCount; ++id)
        r.changes().announce({Change::RecipeSaved, id});
    p.addedCount = 0;
}

} // namespace cookvale
