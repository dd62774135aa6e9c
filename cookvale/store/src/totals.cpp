// SPDX-License-Identifier: MIT
#include "totals.h"

#include "recipewriter.h"

#include <utility>

namespace cookvale {

void storeIngredientTotals(db::Database& db, std::int64_t rId) {
    RecipeWriter(db).storeTotals(rId);
}

std::vector<std::int64_t> recipesUsingFood(db::Connection& conn, std::int64_t ndbNo) {
    db::Statement s(conn, "SELECT DISTINCT R_ID FROM Recipe_Ingredients WHERE NDB_No = ? "
                          "ORDER BY R_ID");
    s.bind(1, db::Value(ndbNo));
    std::vector<std::int64_t> out;
    while (s.step()) out.push_back(s.getInt(0));
    return out;
}

} // namespace cookvale
