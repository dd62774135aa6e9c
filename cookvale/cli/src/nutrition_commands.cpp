// SPDX-License-Identifier: MIT
// Where a recipe's totals come from: each ingredient's grams and share of chosen nutrients.
#include "commands.h"

#include "store_access.h"

#include "store/nutritioncheck.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Parses one R_ID and any --nutrient numbers, then builds a BreakdownReport. Its nutrient list,
// each ingredient's shares and the totals are parallel lists in one nutrient order, which the
// output code indexes together.
int breakdown(const Invocation& inv) {
    const Arguments a = readArguments(
        inv.args, {.command = "breakdown",
                   .options = {{"--nutrient", Option::Kind::Repeated, "one Nutr_No"}, kJsonOption},
                   .positional = {"R_ID"},
                   .required = 1,
                   .tooMany = "one R_ID only"});
    // Energy, protein, fat, carbohydrate and sodium, then any the user adds.
    std::vector<int> nutrients = {208, 203, 204, 205, 307};
    // A number already on the list is skipped, so each nutrient appears once. For example,
    // --nutrient 203 --nutrient 301 gives 208, 203, 204, 205, 307, 301.
    for (const auto& text : a.values("--nutrient")) {
        const int n = smallNumber(text, "Nutr_No");
        if (std::find(nutrients.begin(), nutrients.end(), n) == nutrients.end())
            nutrients.push_back(n);
    }
    const std::int64_t recipe = wholeNumber(a.positional()[0], "R_ID");

    StoreAccess s(inv, false);
    // A recipe that cannot be located ends the command with status 1 before any nutrition check
    // runs.
    if (!locateRecipe(s, recipe)) return 1;
    auto& conn = s.recipes->database().connection();
    const auto check = cookvale::CheckRecipeNutrition(conn, recipe);
    BreakdownReport report;
    report.recipe = recipe;
    // definitions is indexed like nutrients. An empty entry leaves name and units empty, and the
    // text output then heads that column "Nutrient N".
    const auto definitions = cookvale::NutrientDefinitions(conn, nutrients);
    for (std::size_t k = 0; k < nutrients.size(); ++k) {
        BreakdownReport::Nutrient nutrient{nutrients[k], std::nullopt, std::nullopt};
        if (const auto& d = definitions[k]) {
            nutrient.name = d->name;
            nutrient.units = d->units;
        }
        report.nutrients.push_back(std::move(nutrient));
    }
    for (const auto& share : check.shares) {
        BreakdownReport::Ingredient ingredient{share.name, share.food, share.grams, {}};
        // An ingredient without a food keeps an empty share list; the output writes it as not
        // linked rather than as zero shares.
        if (share.food)
            for (int n : nutrients) ingredient.shares.push_back(check.shareOf(share, n));
        report.ingredients.push_back(std::move(ingredient));
    }
    report.linkedGrams = check.linkedGrams;
    // A nutrient missing from check.totals becomes an empty total, not 0, so the output can tell
    // "no data" from zero.
    for (int n : nutrients) {
        auto t = check.totals.find(n);
        report.totals.push_back(t == check.totals.end() ? std::nullopt
                                                        : std::optional<double>(t->second));
    }
    report.ingredientCount = check.ingredients;
    report.unlinked = check.unlinked;
    // The completeness text is filled only for an incomplete check; both outputs write it only
    // when it is non-empty.
    if (!check.complete()) report.completenessText = check.completenessText();
    return emit(formatOf(a), report);
}

} // namespace cli
