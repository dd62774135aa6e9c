// SPDX-License-Identifier: MIT
#include "totals.h"

#include <algorithm>
#include <utility>

namespace cookvale {

void storeIngredientTotals(db::Connection& conn, std::int64_t rId) {
    db::Statement ing(conn, "SELECT NDB_No, WeightInGram FROM Recipe_Ingredients "
                            "WHERE R_ID = ? AND NDB_No IS NOT NULL ORDER BY R_ING_ID");
    ing.bind(1, db::Value(rId));
    db::Statement nut(conn, "SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_No = ? "
                            "ORDER BY NDB_No, Nutr_No");
    // Summed as the wizard's calculation sums them, so either way a recipe gets the same
    // figures.
    std::vector<std::pair<std::int64_t, float>> totals;
    while (ing.step()) {
        const long double grams = ing.isNull(1) ? 0.0L : ing.getDouble(1);
        nut.reset();
        nut.bind(1, db::Value(ing.getInt(0)));
        while (nut.step()) {
            const std::int64_t number = nut.getInt(0);
            const long double val = nut.isNull(1) ? 0.0L : nut.getDouble(1);
            const float v = static_cast<float>(val * grams * 0.01L);
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const auto& t) { return t.first == number; });
            if (it != totals.end())
                it->second = it->second + v;
            else
                totals.emplace_back(number, v);
        }
    }
    db::Statement drop(conn, "DELETE FROM Recipe_NUT_DATA WHERE R_ID = ?");
    drop.bind(1, db::Value(rId));
    drop.run();
    db::Statement add(conn,
                      "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (?, ?, ?)");
    for (const auto& [number, total] : totals) {
        add.reset();
        add.bindAll(rId, number, static_cast<double>(total));
        add.run();
    }
}

bool hasLinkedIngredient(db::Connection& conn, std::int64_t rId) {
    db::Statement s(conn, "SELECT 1 FROM Recipe_Ingredients WHERE R_ID = ? AND NDB_No IS NOT NULL "
                          "LIMIT 1");
    s.bind(1, db::Value(rId));
    return s.step();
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
