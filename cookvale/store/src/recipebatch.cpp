// SPDX-License-Identifier: MIT
#include "store/recipebatch.h"

#include "store/Databasefoods.h"
#include "store/changes.h"
#include "store/numbers.h"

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

// A file's numbers: an amount, or -1, the files' mark of an empty number.
void checkFileAmount(const std::string& what, double v) {
    if (!isAmount(v) && v != -1.0) throw RefusedValue(amountRefusal(what, v));
}

db::Value optionalNumber(const std::optional<double>& v) {
    return v ? db::Value(*v) : db::Value();
}

struct Def {
    std::int64_t number;
    std::string description, units;
};

} // namespace

struct RecipeBatch::Impl {
    explicit Impl(TDataModuleRecipes& r)
        : recipes(r), db(r.database()), c(db.connection()),
          recipe(c, R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves",
                        "Preperation Time", "Cooking Time", Procedures, Author, Source,
                        "Web Page Name", "Web Page Link") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"),
          link(c, "INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (?, ?)"),
          ingredient(c, R"(INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit)
                           VALUES (?, ?, ?, ?))"),
          total(c, "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (?, ?, ?)") {
        nextId = db.largestValue("Recipe_Des", "R_ID") + 1;
        readNames("SELECT Cuisine_ID, Cuisine FROM Recipe_Cuisine ORDER BY Cuisine_ID", cuisines);
        readNames(R"(SELECT RTYPE_ID, "Recipe Type" FROM Recipe_Types ORDER BY RTYPE_ID)", types);
    }

    void readNames(const char* sql, std::map<std::string, std::int64_t>& names) {
        db::Statement st(c, sql);
        while (st.step()) names.emplace(fold(st.getText(1)), st.getInt(0));
    }

    const std::vector<Def>& knownDefs() {
        if (!defsRead) {
            db::Statement st(c, "SELECT Nutr_No, NutrDesc, Units FROM NUTR_DEF ORDER BY Nutr_No");
            while (st.step()) defs.push_back({st.getInt(0), st.getText(1), st.getText(2)});
            largestNutr = db.largestValue("NUTR_DEF", "Nutr_No");
            defsRead = true;
        }
        return defs;
    }

    std::int64_t findOrAdd(const char* table, const char* field,
                           const std::map<std::string, std::int64_t>& known,
                           std::vector<std::pair<std::string, std::int64_t>>& added,
                           const std::string& name) {
        const std::string key = fold(name);
        if (auto it = known.find(key); it != known.end()) return it->second;
        for (const auto& [n, k] : added)
            if (n == key) return k;
        db::Statement insert(c, "INSERT INTO " + db::Database::quote(table) + " (" +
                                    db::Database::quote(field) + ") VALUES (?)");
        insert.bindAll(name).run();
        const std::int64_t k = c.lastInsertRowid();
        db.noteWrite(table, k);
        added.emplace_back(key, k);
        return k;
    }

    // The lengths the cursors enforce, in their words.
    void checkLength(const std::string& table, const std::string& field, const std::string& value) {
        for (const auto& col : db.columns(table)) {
            if (col.name != field || col.maxLength <= 0) continue;
            const std::size_t n = db::utf8Length(value);
            if (n > static_cast<std::size_t>(col.maxLength))
                throw RefusedValue("Field '" + field + "' holds at most " +
                                   std::to_string(col.maxLength) + " characters; the value has " +
                                   std::to_string(n));
        }
    }

    void check(const RecipeData& r) {
        for (const auto& ing : r.ingredients)
            checkFileAmount("Quantity of " + ing.name, ing.quantity);
        for (const auto& n : r.nutrients) checkFileAmount(n.description, n.value);
        for (const auto* v : {&r.serves, &r.prepTime, &r.cookTime})
            if (*v && !std::isfinite(**v)) throw RefusedValue(amountRefusal("Number", **v));
        checkLength("Recipe_Des", "Recipe Name", r.name);
        checkLength("Recipe_Des", "Author", r.author);
        checkLength("Recipe_Des", "Source", r.source);
        checkLength("Recipe_Des", "Web Page Name", r.webName);
        checkLength("Recipe_Des", "Web Page Link", r.webLink);
        checkLength("Recipe_Cuisine", "Cuisine", r.cuisine);
        for (const auto& t : r.types) checkLength("Recipe_Types", "Recipe Type", t.name);
        for (const auto& i : r.ingredients) {
            checkLength("Recipe_Ingredients", "Ingredient Name", i.name);
            checkLength("Recipe_Ingredients", "Unit", i.unit);
        }
        for (const auto& n : r.nutrients) {
            checkLength("NUTR_DEF", "NutrDesc", n.description);
            checkLength("NUTR_DEF", "Units", n.units);
        }
    }

    TDataModuleRecipes& recipes;
    db::Database& db;
    db::Connection& c;
    db::Statement recipe, link, ingredient, total;
    std::int64_t nextId = 1;
    std::map<std::string, std::int64_t> cuisines, types;
    std::vector<Def> defs;
    bool defsRead = false;
    std::int64_t largestNutr = 0;
    bool newCategories = false, newDefs = false;
    std::vector<std::int64_t> stored;
};

RecipeBatch::RecipeBatch(TDataModuleRecipes& recipes) : p_(std::make_unique<Impl>(recipes)) {}
RecipeBatch::~RecipeBatch() = default;

std::int64_t RecipeBatch::add(RecipeData& r) {
    Impl& p = *p_;
    // Everything that could refuse the recipe comes first: nothing of it is then written, and
    // no savepoint is needed, which in a long transaction copies every page a recipe touches.
    p.check(r);
    std::vector<std::pair<std::string, std::int64_t>> newCuisines, newTypes;
    db::Value cuisine;
    // A file without a cuisine links none rather than inventing a nameless one.
    if (r.cuisine.find_first_not_of(' ') != std::string::npos)
        cuisine =
            db::Value(p.findOrAdd("Recipe_Cuisine", "Cuisine", p.cuisines, newCuisines, r.cuisine));
    for (auto& type : r.types)
        type.id = p.findOrAdd("Recipe_Types", "Recipe Type", p.types, newTypes, type.name);
    const std::size_t known = p.knownDefs().size();
    std::vector<Def> newDefs;
    for (auto& n : r.nutrients) {
        const Def* match = nullptr;
        for (std::size_t i = 0; i < known && !match; ++i)
            if (p.defs[i].description == n.description && p.defs[i].units == n.units)
                match = &p.defs[i];
        if (match) {
            n.number = match->number;
            continue;
        }
        n.number = p.largestNutr + static_cast<std::int64_t>(newDefs.size()) + 1;
        db::Statement def(p.c, "INSERT INTO NUTR_DEF (Nutr_No, NutrDesc, Units) VALUES (?, ?, ?)");
        def.bindAll(n.number, n.description, n.units).run();
        p.db.noteWrite("NUTR_DEF", p.c.lastInsertRowid());
        newDefs.push_back({n.number, n.description, n.units});
    }

    const std::int64_t id = p.nextId;
    p.recipe.reset();
    p.recipe
        .bindAll(id, r.name, cuisine, optionalNumber(r.serves), optionalNumber(r.prepTime),
                 optionalNumber(r.cookTime), r.procedures, r.author, r.source, r.webName, r.webLink)
        .run();
    p.db.noteWrite("Recipe_Des", p.c.lastInsertRowid());
    for (const auto& type : r.types) {
        p.link.reset();
        p.link.bindAll(type.id, id).run();
        p.db.noteWrite("Recipe_DesAndTypes", p.c.lastInsertRowid());
    }
    for (const auto& ing : r.ingredients) {
        p.ingredient.reset();
        p.ingredient.bindAll(ing.name, id, ing.quantity, ing.unit).run();
        p.db.noteWrite("Recipe_Ingredients", p.c.lastInsertRowid());
    }
    for (const auto& n : r.nutrients) {
        p.total.reset();
        p.total.bindAll(id, n.number, n.value).run();
        p.db.noteWrite("Recipe_NUT_DATA", p.c.lastInsertRowid());
    }
    // Only a stored recipe's names count for the recipes after it.
    for (auto& [name, key] : newCuisines) p.cuisines.emplace(std::move(name), key);
    for (auto& [name, key] : newTypes) p.types.emplace(std::move(name), key);
    p.newCategories = p.newCategories || !newCuisines.empty() || !newTypes.empty();
    p.newDefs = p.newDefs || !newDefs.empty();
    p.largestNutr += static_cast<std::int64_t>(newDefs.size());
    for (auto& d : newDefs) p.defs.push_back(std::move(d));
    ++p.nextId;
    p.stored.push_back(id);
    return id;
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
    for (std::int64_t id : p.stored) r.changes().announce({Change::RecipeSaved, id});
    p.stored.clear();
}

} // namespace cookvale
