// SPDX-License-Identifier: MIT
// A recipe's totals taken apart by ingredient, its completeness and its values per 100 g.
#include "store/nutritioncheck.h"

#include "store_fixture.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

using NutritionCheck = StoreFixture;

// Key of the row tblRecipeDesc stands on; the cases below read the recipe's check through it after
// each setup.
std::int64_t recipeOf(cookvale::TDataModuleRecipes& r) {
    return r.tblRecipeDesc.value("R_ID").asInt();
}

TEST_F(NutritionCheck, TheBreakdownSumsToTheCalculatedTotals) {
    sampleData();
    // Amounts that do not add up exactly in single precision.
    rows(R"(
        UPDATE Recipe_Ingredients SET NDB_No = 9003 WHERE "Ingredient Name" = 'apples';
        INSERT INTO FOOD_DES VALUES (20, 900, 'Pears');
        INSERT INTO NUT_DATA VALUES (20, 203, 0.1), (20, 204, 0.2), (20, 208, 57.3);
        INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit, NDB_No, WeightInGram)
            VALUES ('pears', 1, 1, '', 20, 177.7), ('more butter', 1, 1, 'tbsp', 1001, 13.3);
    )");
    openModules();
    auto& r = *recipes_;
    r.tblRecipeDesc.locate("R_ID", db::Value(std::int64_t{1}));
    // Begin, calculate and save run in this order so that Recipe_NUT_DATA holds totals computed
    // from all four lines before the check reads them back from the connection.
    r.BeginEditRecipe();
    r.CalculateRecipeNutrients();
    r.SaveEditedRecipe();

    auto check = cookvale::CheckRecipeNutrition(r.database().connection(), 1);
    // Four shares: the two sample lines, the pears and the extra butter. All of them are linked
    // once the apples point at food 9003.
    ASSERT_EQ(check.shares.size(), 4u);
    EXPECT_TRUE(check.complete());
    EXPECT_DOUBLE_EQ(check.linkedGrams, 30 + 375 + 177.7 + 13.3);

    db::Statement stored(r.database().connection(),
                         "SELECT Nutr_No, Nutr_Val FROM Recipe_NUT_DATA WHERE R_ID = 1");
    int seen = 0;
    while (stored.step()) {
        const int number = static_cast<int>(stored.getInt(0));
        SCOPED_TRACE(number);
        ++seen;
        // The check's total must equal the stored value exactly, not merely come close to it.
        EXPECT_EQ(check.totals.at(number), stored.getDouble(1));
        float sum = 0;
        double shares = 0;
        for (const auto& s : check.shares) {
            auto v = s.nutrients.find(number);
            // Each line's contribution is added in float, as the stored totals are summed in
            // single precision; a double sum of these amounts would miss the stored value.
            if (v != s.nutrients.end()) sum += static_cast<float>(v->second);
            // A line without this nutrient has no share and counts as 0. The shares of the lines
            // that do have it must add up to about 1.
            shares += check.shareOf(s, number).value_or(0);
        }
        EXPECT_FLOAT_EQ(sum, static_cast<float>(stored.getDouble(1)));
        EXPECT_NEAR(shares, 1.0, 1e-6);
    }
    // Three stored rows, one for each of the nutrient numbers 203, 204 and 208 that the linked
    // foods carry.
    EXPECT_EQ(seen, 3);
    // per100g scales by the linked grams: total * 100 / 596, where 596 = 30 + 375 + 177.7 + 13.3.
    EXPECT_NEAR(*check.per100g(check.totals.at(208)), check.totals.at(208) * 100 / 596.0, 1e-9);
}

TEST_F(NutritionCheck, UnlinkedIngredientsMakeTheTotalsIncomplete) {
    sampleData();
    openModules();
    struct Case {
        const char* setup;
        const char* text;
        std::optional<double> grams;
    } cases[] = {
        {"", "1 of 2 ingredients are not linked; totals are incomplete", 30},
        {"UPDATE Recipe_Ingredients SET NDB_No = 9003", "", 405},
        {"UPDATE Recipe_Ingredients SET NDB_No = NULL",
         "2 of 2 ingredients are not linked; totals are incomplete", std::nullopt},
        {"DELETE FROM Recipe_Ingredients WHERE \"Ingredient Name\" = 'apples'",
         "1 of 1 ingredient is not linked; totals are incomplete", std::nullopt},
        {"DELETE FROM Recipe_Ingredients", "", std::nullopt},
    };
    // The cases run in order on one database, each setup on top of the last. The fourth deletes
    // apples from lines the third already unlinked, and the fifth empties the recipe.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        rows(c.setup);
        auto check =
            cookvale::CheckRecipeNutrition(recipes_->database().connection(), recipeOf(*recipes_));
        EXPECT_EQ(check.completenessText(), c.text);
        // per100g(10) is 10 * 100 / linked grams. That is 1000 / 30 when only the 30 g line is
        // linked and 1000 / 405 when both are; with no linked grams there is no value.
        auto per100 = check.per100g(10);
        ASSERT_EQ(per100.has_value(), c.grams.has_value());
        if (c.grams) {
            EXPECT_DOUBLE_EQ(*per100, 1000 / *c.grams);
        }
    }
}

// The names and units a breakdown heads its columns with, in the order asked, and none for a
// number the database does not define.
TEST_F(NutritionCheck, NutrientDefinitionsFollowTheNumbersAsked) {
    sampleData();
    openModules();
    // The result keeps the position of each number asked. An unknown number leaves an empty slot,
    // and a repeated one is looked up again.
    const auto defs =
        cookvale::NutrientDefinitions(recipes_->database().connection(), {204, 999, 203, 204});
    ASSERT_EQ(defs.size(), 4u);
    ASSERT_TRUE(defs[0] && defs[2] && defs[3]);
    EXPECT_EQ(defs[0]->name, "Total lipid (fat)");
    EXPECT_EQ(defs[0]->units, "g");
    EXPECT_FALSE(defs[1]) << "no nutrient 999";
    EXPECT_EQ(defs[2]->name, "Protein");
    EXPECT_EQ(defs[3]->name, defs[0]->name) << "a number asked twice";
    EXPECT_TRUE(cookvale::NutrientDefinitions(recipes_->database().connection(), {}).empty());

    // Pairs of number and name, checked to be ordered by name.
    const auto all = cookvale::NutrientsByName(recipes_->database().connection());
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; }));
    EXPECT_NE(std::find(all.begin(), all.end(), std::pair<int, std::string>{203, "Protein"}),
              all.end());
}

} // namespace
