// SPDX-License-Identifier: MIT
// A recipe's nutrient totals as its stored ingredients give them, written straight to the
// tables; the callers hold the transaction and re-read their cursors.
#pragma once

#include "db/sqlite.h"

#include <cstdint>
#include <vector>

namespace cookvale {

// Replaces the stored totals of recipe rId by the sums of its linked ingredients: each food's
// value per 100 g times the ingredient's grams, in single precision, nutrients in the order
// they are first met. A recipe with no linked ingredient is left with no totals.
void storeIngredientTotals(db::Connection& conn, std::int64_t rId);

// Whether an ingredient of stored recipe rId is linked.
bool hasLinkedIngredient(db::Connection& conn, std::int64_t rId);

// The stored recipes with an ingredient linked to the food, each once.
std::vector<std::int64_t> recipesUsingFood(db::Connection& conn, std::int64_t ndbNo);

} // namespace cookvale
