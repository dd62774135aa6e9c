// SPDX-License-Identifier: MIT
// Where a stored recipe's nutrient totals come from: each ingredient's grams and share of each
// nutrient, how many ingredients are not linked, and values per 100 g of the dish.
#pragma once

#include "db/sqlite.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cookvale {

struct IngredientShare {
    std::string name;
    std::optional<std::int64_t> food; // none: not linked
    double grams = 0.0;
    // Amount of each nutrient (by Nutr_No) this ingredient brings, computed as the totals are.
    std::map<int, double> nutrients;
};

struct RecipeNutrition {
    int ingredients = 0;
    int unlinked = 0;
    double linkedGrams = 0.0;            // the dish's weight as far as it is known
    std::vector<IngredientShare> shares; // in the recipe's order
    // The sum of the shares, in the order and precision the stored totals are summed.
    std::map<int, double> totals;

    bool complete() const { return unlinked == 0; }
    // "3 of 9 ingredients are not linked; totals are incomplete"; empty when all are linked.
    std::string completenessText() const;
    // A total per 100 g of the dish; none when no linked ingredient has a weight.
    std::optional<double> per100g(double total) const;
    // An ingredient's share of a nutrient's total (0..1); none when the total is 0.
    std::optional<double> shareOf(const IngredientShare& ingredient, int nutrient) const;
};

// Reads the stored ingredients of recipe rId and the nutrients of their foods.
RecipeNutrition CheckRecipeNutrition(db::Connection& conn, std::int64_t rId);

// A nutrient's name and units as the database defines them.
struct NutrientDefinition {
    std::string name, units;
};
// One a number, in the order given; none for a number the database does not define.
std::vector<std::optional<NutrientDefinition>> NutrientDefinitions(db::Connection& conn,
                                                                   const std::vector<int>& numbers);
// Every nutrient the database defines, number and name, in the order of the names.
std::vector<std::pair<int, std::string>> NutrientsByName(db::Connection& conn);

} // namespace cookvale
