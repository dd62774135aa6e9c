// SPDX-License-Identifier: MIT
#include "store/nutritioncheck.h"

namespace cookvale {

std::string RecipeNutrition::completenessText() const {
    if (complete()) return {};
    return std::to_string(unlinked) + " of " + std::to_string(ingredients) +
           (ingredients == 1 ? " ingredient is" : " ingredients are") +
           " not linked; totals are incomplete";
}

std::optional<double> RecipeNutrition::per100g(double total) const {
    if (!(linkedGrams > 0)) return std::nullopt;
    return total * 100.0 / linkedGrams;
}

std::optional<double> RecipeNutrition::shareOf(const IngredientShare& ingredient,
                                               int nutrient) const {
    auto t = totals.find(nutrient);
    if (t == totals.end() || t->second == 0) return std::nullopt;
    auto v = ingredient.nutrients.find(nutrient);
    return (v == ingredient.nutrients.end() ? 0.0 : v->second) / t->second;
}

RecipeNutrition CheckRecipeNutrition(db::Connection& conn, std::int64_t rId) {
    RecipeNutrition r;
    db::Statement ing(conn,
                      "SELECT \"Ingredient Name\", NDB_No, WeightInGram FROM Recipe_Ingredients "
                      "WHERE R_ID = ? ORDER BY R_ING_ID");
    ing.bind(1, db::Value(rId));
    db::Statement nut(
        conn, "SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_No = ? ORDER BY NDB_No, Nutr_No");
    std::map<int, float> sums; // single precision, as the stored totals are summed
    while (ing.step()) {
        IngredientShare s;
        s.name = ing.getText(0);
        ++r.ingredients;
        if (ing.isNull(1)) {
            ++r.unlinked;
            r.shares.push_back(std::move(s));
            continue;
        }
        s.food = ing.getInt(1);
        s.grams = ing.isNull(2) ? 0.0 : ing.getDouble(2);
        r.linkedGrams += s.grams;
        nut.reset();
        nut.bind(1, db::Value(*s.food));
        while (nut.step()) {
            const int number = static_cast<int>(nut.getInt(0));
            const long double val = nut.isNull(1) ? 0.0L : nut.getDouble(1);
            const float v = static_cast<float>(val * static_cast<long double>(s.grams) * 0.01L);
            s.nutrients[number] = v;
            auto [it, fresh] = sums.try_emplace(number, v);
            if (!fresh) it->second = it->second + v;
        }
        r.shares.push_back(std::move(s));
    }
    for (const auto& [number, total] : sums) r.totals[number] = total;
    return r;
}

std::vector<std::optional<NutrientDefinition>>
NutrientDefinitions(db::Connection& conn, const std::vector<int>& numbers) {
    std::vector<std::optional<NutrientDefinition>> out;
    db::Statement def(conn, "SELECT NutrDesc, Units FROM NUTR_DEF WHERE Nutr_No = ?");
    for (int n : numbers) {
        def.reset();
        def.bind(1, db::Value(static_cast<std::int64_t>(n)));
        out.push_back(def.step() ? std::optional(NutrientDefinition{def.getText(0), def.getText(1)})
                                 : std::nullopt);
    }
    return out;
}

std::vector<std::pair<int, std::string>> NutrientsByName(db::Connection& conn) {
    std::vector<std::pair<int, std::string>> out;
    db::Statement defs(conn, "SELECT Nutr_No, NutrDesc FROM NUTR_DEF ORDER BY NutrDesc");
    while (defs.step()) out.emplace_back(static_cast<int>(defs.getInt(0)), defs.getText(1));
    return out;
}

} // namespace cookvale
