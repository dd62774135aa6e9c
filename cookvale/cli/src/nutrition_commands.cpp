// SPDX-License-Identifier: MIT
// Where a recipe's totals come from: each ingredient's grams and share of chosen nutrients.
#include "commands.h"

#include "store_access.h"

#include "store/nutritioncheck.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace cli {

namespace {

std::string oneDecimal(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

int breakdown(const Invocation& inv) {
    std::optional<std::string> id;
    // Energy, protein, fat, carbohydrate and sodium, then any the user adds.
    std::vector<int> nutrients = {208, 203, 204, 205, 307};
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        if (a == "--nutrient") {
            if (i + 1 >= inv.args.size())
                throw UsageError("breakdown: --nutrient needs one Nutr_No");
            const int n = static_cast<int>(wholeNumber(inv.args[++i], "Nutr_No"));
            if (std::find(nutrients.begin(), nutrients.end(), n) == nutrients.end())
                nutrients.push_back(n);
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("breakdown: unknown option " + a);
        } else if (id) {
            throw UsageError("breakdown: one R_ID only");
        } else {
            id = a;
        }
    }
    if (!id) throw UsageError("breakdown: R_ID is missing");
    const long recipe = wholeNumber(*id, "R_ID");

    StoreAccess s(inv, false);
    if (!locateRecipe(s, recipe)) return 1;
    auto& conn = s.recipes->database().connection();
    const auto check = cookvale::CheckRecipeNutrition(conn, recipe);
    db::Statement def(conn, "SELECT NutrDesc, Units FROM NUTR_DEF WHERE Nutr_No = ?");
    std::vector<std::string> units;
    std::cout << "Ingredient\tGrams";
    for (int n : nutrients) {
        def.reset();
        def.bind(1, db::Value(static_cast<std::int64_t>(n)));
        const bool known = def.step();
        std::cout << '\t' << (known ? def.getText(0) : "Nutrient " + std::to_string(n));
        units.push_back(known ? def.getText(1) : std::string());
    }
    std::cout << '\n';
    for (const auto& share : check.shares) {
        std::cout << share.name << '\t';
        if (!share.food) {
            std::cout << "not linked\n";
            continue;
        }
        std::cout << oneDecimal(share.grams);
        for (int n : nutrients) {
            auto part = check.shareOf(share, n);
            std::cout << '\t' << (part ? oneDecimal(*part * 100.0) + "%" : std::string("-"));
        }
        std::cout << '\n';
    }
    std::cout << "Total\t" << oneDecimal(check.linkedGrams);
    for (std::size_t i = 0; i < nutrients.size(); ++i) {
        auto t = check.totals.find(nutrients[i]);
        std::cout << '\t'
                  << (t == check.totals.end() ? std::string("-")
                                              : oneDecimal(t->second) + " " + units[i]);
    }
    std::cout << '\n';
    if (!check.complete()) std::cout << check.completenessText() << '\n';
    return 0;
}

} // namespace cli
