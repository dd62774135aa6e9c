// SPDX-License-Identifier: MIT
// How much of a stored recipe its nutrient totals cover: the share of its weight that is linked
// to foods, so that totals which leave an ingredient out never read as complete.
#pragma once

#include "db/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cookvale {

struct LinkedShare {
    int ingredients = 0;
    int linked = 0;
    double linkedGrams = 0.0;
    // The other ingredients' weight: kept with the line, else its quantity by its unit's
    // definition (a volume as water); a count or "to taste" weighs nothing here.
    double unlinkedGrams = 0.0;
    // Whole percent, rounded down; 100 only when every ingredient is linked; none without
    // ingredients. The recipe lists' "Linked" column shows the same figure.
    std::optional<int> percent;

    bool complete() const { return ingredients > 0 && linked == ingredients; }
    // "Totals of 5 of 7 ingredients (82% of the weight)", "Totals of all 7 ingredients", or
    // empty for a recipe without ingredients.
    std::string text() const;
};

// Reads the stored ingredients of recipe rId.
LinkedShare RecipeLinkedShare(db::Connection& conn, std::int64_t rId);

} // namespace cookvale
