// SPDX-License-Identifier: MIT
// The one write of a recipe: its row, type links, ingredients with their links, and totals.
// The wizard's save, an imported recipe and every recipe of an archive go through it, so the
// rules a recipe is held to and the statements that store it exist once.
#pragma once

#include "db/database.h"
#include "db/sqlite.h"
#include "db/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cookvale {

struct IngredientLink;

// A recipe as it is written: values as the columns take them (null where nothing is stored).
struct RecipeRecord {
    std::int64_t id = 0; // R_ID
    db::Value name, cuisine, prepTime, cookTime, serves, procedures, author, source, webName,
        webLink;
    std::vector<db::Value> types; // RTYPE_IDs, in the order the links are written
    struct Ingredient {
        db::Value name, quantity, unit;
        // The link: NDB_No (null: none), NDB_ByGram, NDB_Quantity, NDB_Weight_ID, WeightInGram.
        db::Value food, byGram, linkQuantity, weightId, grams;
    };
    std::vector<Ingredient> ingredients;
    struct Total {
        db::Value number, value; // Nutr_No, Nutr_Val
        std::string description; // the nutrient a refusal names
    };
    std::vector<Total> totals;
};

// Where a recipe comes from, for the words of a refusal and the numbers a file may hold.
enum class RecipeRoad {
    Edit, // the wizard: "apples: Quantity must be ..."
    File, // a file: "Quantity of apples must be ..."; -1 is the files' mark of an empty number
};

// Why an ingredient cannot hold a link of `quantity` (grams when inGrams, else units of a
// measure) weighing `grams`; empty when it can.
std::string linkRefusal(double quantity, bool inGrams, double grams);

// Writes recipes inside a transaction the caller holds. Its statements are prepared once for
// the database and kept, so a batch of a quarter of a million recipes compiles none again, and
// every row written is noted for the cursors, which then read back only those rows.
class RecipeWriter {
public:
    explicit RecipeWriter(db::Database& db);

    // Why the tables cannot hold the recipe (an amount that is not one, a total that write()
    // would store as given beyond the limit of a typed total, a text longer than its field, a
    // number that is not finite); empty when they can. `linkedBefore` as for write().
    std::string refusal(const RecipeRecord& r, RecipeRoad road, bool linkedBefore = false);
    // A text longer than its field, in the words the cursors use; empty when it fits.
    std::string lengthRefusal(const char* table, const char* field, const db::Value& v);

    // Adds the recipe (replace false) or writes it over the stored one of its R_ID: the row,
    // and its type links, ingredients and totals anew. Totals follow the linked ingredients
    // when one is linked, or when `linkedBefore` (the stored recipe had links whose totals
    // must go); otherwise the record's totals are kept as given.
    void write(const RecipeRecord& r, bool replace, bool linkedBefore = false);

    // Links (or, without a link, unlinks) the stored ingredient of this R_ING_ID.
    void link(std::int64_t ingredientRow, const IngredientLink* link);
    // Stores the totals of the stored recipe's linked ingredients in place of its totals.
    void storeTotals(std::int64_t rId);

private:
    db::Statement& statement(db::Statement*& slot, const char* sql);
    void insert(db::Statement& st, const char* table);
    void deleteOf(const char* table, const char* keyColumn, db::Statement*& select,
                  db::Statement*& drop, std::int64_t rId);
    int maxLength(const char* table, const char* field);

    db::Database& db_;
    db::Connection& c_;
    db::Statement *insertRecipe_ = nullptr, *updateRecipe_ = nullptr, *insertType_ = nullptr,
                  *insertIngredient_ = nullptr, *insertTotal_ = nullptr;
    db::Statement *typesOf_ = nullptr, *dropTypes_ = nullptr, *ingredientsOf_ = nullptr,
                  *dropIngredients_ = nullptr, *totalsOf_ = nullptr, *dropTotals_ = nullptr;
    db::Statement *setLink_ = nullptr, *clearLink_ = nullptr;
    db::Statement *linkedIngredients_ = nullptr, *foodValues_ = nullptr;
    struct Length {
        const char* table; // names given as literals by the callers
        const char* field;
        int max;
    };
    std::vector<Length> lengths_;
};

} // namespace cookvale
