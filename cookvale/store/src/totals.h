// SPDX-License-Identifier: MIT
// A recipe's nutrient totals as its stored ingredients give them, written straight to the
// tables through the recipe writer; the callers hold the transaction.
#pragma once

#include "db/database.h"
#include "db/sqlite.h"

#include <cstdint>
#include <vector>

namespace cookvale {

// Replaces the stored totals of recipe rId by the sums of its linked ingredients: each food's
// value per 100 g times the ingredient's grams, in single precision, nutrients in the order
// they are first met. A recipe with no linked ingredient is left with no totals.
void storeIngredientTotals(db::Database& db, std::int64_t rId);

// The stored recipes with an ingredient linked to the food, each once.
std::vector<std::int64_t> recipesUsingFood(db::Connection& conn, std::int64_t ndbNo);

} // namespace cookvale
