// SPDX-License-Identifier: MIT
// Food suggestions for an ingredient line, and linking a recipe's ingredients by them.
#include "commands.h"

#include "store_access.h"

#include "store/suggest.h"

#include <iostream>
#include <optional>
#include <string>

namespace cli {

int suggestFoods(const Invocation& inv) {
    std::optional<std::string> name, quantity, unit, limit;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        auto value = [&](std::optional<std::string>& slot) {
            if (slot || i + 1 >= inv.args.size())
                throw UsageError("suggest: " + a + " needs one value");
            slot = inv.args[++i];
        };
        if (a == "--quantity")
            value(quantity);
        else if (a == "--unit")
            value(unit);
        else if (a == "--limit")
            value(limit);
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("suggest: unknown option " + a);
        else if (name)
            throw UsageError("suggest: one NAME only (quote a name of several words)");
        else
            name = a;
    }
    if (!name) throw UsageError("suggest: NAME is missing");
    cookvale::IngredientLine line{*name, quantity ? amount(*quantity, "Quantity") : 1.0,
                                  unit.value_or("")};
    if (line.quantity <= 0) throw UsageError("suggest: --quantity must be above 0");
    const long n = limit ? wholeNumber(*limit, "--limit") : 5;
    if (n < 1) throw UsageError("suggest: --limit must be 1 or more");

    StoreAccess s(inv, false);
    auto& conn = s.foods->database().connection();
    cookvale::ensureFoodWordIndex(conn);
    cookvale::FoodSuggester suggester(conn);
    auto found = suggester.suggest(line, static_cast<int>(n));
    if (found.empty()) {
        std::cerr << "No food matches \"" << line.name << "\"\n";
        return 1;
    }
    for (const auto& f : found)
        std::cout << f.food << '\t' << f.description << '\t' << f.amountText(line) << '\n';
    return 0;
}

int autolink(const Invocation& inv) {
    std::optional<std::string> id;
    bool dryRun = false;
    for (const auto& a : inv.args) {
        if (a == "--dry-run")
            dryRun = true;
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("autolink: unknown option " + a);
        else if (id)
            throw UsageError("autolink: one R_ID only");
        else
            id = a;
    }
    if (!id) throw UsageError("autolink: R_ID is missing");
    const long recipe = wholeNumber(*id, "R_ID");

    StoreAccess s(inv, false);
    auto& r = *s.recipes;
    if (!locateRecipe(s, recipe)) return 1;
    auto& conn = s.foods->database().connection();
    cookvale::ensureFoodWordIndex(conn);
    cookvale::FoodSuggester suggester(conn);
    cookvale::AutolinkCount count;
    auto& ing = r.tblRecipeIngredients;
    for (int row = 0; row < ing.recordCount(); ++row) {
        if (!ing.valueAt(row, "NDB_No").isNull()) continue;
        cookvale::IngredientLine line{ing.valueAt(row, "Ingredient Name").asText(),
                                      ing.valueAt(row, "Quantity").asDouble(),
                                      ing.valueAt(row, "Unit").asText()};
        auto best = suggester.suggest(line, 1);
        std::cout << row + 1 << '\t' << line.name << '\t';
        if (best.empty() || !best.front().confident) {
            ++count.left;
            std::cout << (best.empty() ? std::string("no food found")
                                       : "not sure: " + best.front().description + " — " +
                                             best.front().amountText(line))
                      << '\n';
            continue;
        }
        const auto& f = best.front();
        std::cout << f.food << '\t' << f.description << " — " << f.amountText(line) << '\n';
        if (!dryRun && !r.LinkStoredIngredient(recipe, row + 1, f.link(line))) return 1;
        ++count.linked;
    }
    std::cout << count.message(dryRun) << '\n';
    return 0;
}

} // namespace cli
