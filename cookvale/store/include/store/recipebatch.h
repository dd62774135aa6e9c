// SPDX-License-Identifier: MIT
// Many recipes of one file added as AddRecipe adds one, for an archive of any size.
#pragma once

#include "store/Databaserecipes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cookvale {

// Adds recipes inside a transaction the caller holds (one per file; AddRecipe is a batch of one):
// the cuisine and types found by name (any case, or the same category by name) or added, missing
// nutrient definitions added, every amount and every text checked, and the recipe written by the
// store's one recipe writer. Statements are prepared once and the names read once,
// and no cursor keeps the rows: through the cursors every recipe would stay in their views and
// take a savepoint, and an archive of a quarter of a million recipes would grow the program
// with each one and slow down as it went. After the caller's commit (or rollback), finish()
// brings the cursors up to the tables and announces what was added.
class RecipeBatch {
public:
    explicit RecipeBatch(TDataModuleRecipes& recipes);
    ~RecipeBatch();
    RecipeBatch(const RecipeBatch&) = delete;
    RecipeBatch& operator=(const RecipeBatch&) = delete;

    // The new R_ID. A recipe the tables cannot hold (an amount that is not one, a text longer
    // than its field) is thrown as RefusedValue before anything of it is written; any other
    // error leaves the caller's transaction to be rolled back whole.
    std::int64_t add(RecipeData& recipe);

    // committed: the recipes added are stored; they are announced. Either way the modules'
    // cursors read their tables again when next asked.
    void finish(bool committed);

private:
    struct Impl;
    std::unique_ptr<Impl> p_;
};

// Reads again every cursor an import writes through, so the modules show what the tables hold
// after a file was stored or rolled back.
void showStoredImportRows(TDataModuleRecipes& recipes);

} // namespace cookvale
