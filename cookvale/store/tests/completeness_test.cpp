// SPDX-License-Identifier: MIT
// How much of a recipe its totals cover: the share of its weight that is linked, on the recipe
// and in the recipe list alike.
#include "store/completeness.h"
#include "store/suggest.h"

#include "store_fixture.h"

#include <cmath>

namespace {

struct ShareCase {
    const char* name;
    const char*
        ingredients; // VALUES rows of ("Ingredient Name", Quantity, Unit, NDB_No, WeightInGram)
    std::optional<int> percent;
    const char* text;
};

const ShareCase kShares[] = {
    {"AllLinked", "('butter', 2, 'tbsp', 1001, 30), ('apples', 3, '', 9003, 375)", 100,
     "Totals of all 2 ingredients"},
    {"OneLinked", "('butter', 1, 'tbsp', 1001, 14.2)", 100, "Totals of the one ingredient"},
    {"NoIngredients", nullptr, std::nullopt, ""},
    // An unlinked line that kept its grams counts them.
    {"UnlinkedWithGrams", "('butter', 2, 'tbsp', 1001, 30), ('apples', 3, '', NULL, 375)", 7,
     "Totals of 1 of 2 ingredients (7% of the weight)"},
    // Else its unit weighs it, a volume as water: 100 / (100 + 236.6) rounds down to 29%.
    {"UnlinkedCupAsWater", "('butter', 100, 'g', 1001, 100), ('stock', 1, 'cup', NULL, NULL)", 29,
     "Totals of 1 of 2 ingredients (29% of the weight)"},
    // The 0 g a wizard's save keeps for an unlinked line is no weight: the cup weighs it.
    {"UnlinkedZeroGramsWeighByTheUnit",
     "('butter', 100, 'g', 1001, 100), ('stock', 1, 'cups', NULL, 0)", 29,
     "Totals of 1 of 2 ingredients (29% of the weight)"},
    // A count weighs nothing, yet the totals still leave it out: never 100%.
    {"UnlinkedCountIsNeverComplete", "('butter', 100, 'g', 1001, 100), ('eggs', 2, '', NULL, NULL)",
     99, "Totals of 1 of 2 ingredients (99% of the weight)"},
    {"NothingLinkedNothingWeighed", "('salt', NULL, '', NULL, NULL)", 0,
     "Totals of 0 of 1 ingredient (0% of the weight)"},
    // The cook's capital T is a tablespoon, the small t a teaspoon.
    {"CapitalTIsATablespoon",
     "('butter', 10, 'g', 1001, 10), ('oil', 1, 'T', NULL, NULL), ('salt', 1, 't', NULL, NULL)", 33,
     "Totals of 1 of 3 ingredients (33% of the weight)"},
};

using LinkedShareOfRecipe = StoreFixture;

class LinkedShareCase : public StoreFixture, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(LinkedShareCase, OnTheRecipeAndInTheList) {
    const ShareCase& c = GetParam();
    sampleData();
    rows("DELETE FROM Recipe_Ingredients;");
    if (c.ingredients)
        rows(std::string("INSERT INTO Recipe_Ingredients (\"Ingredient Name\", Quantity, Unit, "
                         "NDB_No, WeightInGram) VALUES ") +
             c.ingredients + "; UPDATE Recipe_Ingredients SET R_ID = 1;");
    openModules();
    const auto share = cookvale::RecipeLinkedShare(recipes_->database().connection(), 1);
    EXPECT_EQ(share.percent, c.percent);
    EXPECT_EQ(share.text(), c.text);
    EXPECT_EQ(share.complete(), c.percent == 100);

    recipes_->ShowAllRecipes();
    auto& list = recipes_->qryRecipeDescDisplay;
    ASSERT_TRUE(list.locate("R_ID", db::Value(std::int64_t{1})));
    EXPECT_EQ(list.value("Linked").isNull() ? std::string("(none)") : list.value("Linked").asText(),
              c.percent ? std::to_string(*c.percent) + "%" : std::string("(none)"));
}

INSTANTIATE_TEST_SUITE_P(Recipes, LinkedShareCase, ::testing::ValuesIn(kShares),
                         [](const auto& p) { return std::string(p.param.name); });

// Every spelling the share weighs by is the unit the suggestions define, so a line weighs the
// same before and after it is linked by its unit.
TEST_F(LinkedShareOfRecipe, UnlinkedLinesWeighAsTheUnitsAreDefined) {
    const char* spellings[] = {"g",    "grams",  "kg",          "mg",  "oz",       "ounces", "lb",
                               "lbs",  "ml",     "cl",          "dl",  "l",        "litre",  "cup",
                               "cups", "tbsp",   "tablespoons", "tsp", "teaspoon", "fl oz",  "pint",
                               "qt",   "gallon", "pinch",       "dash"};
    sampleData();
    rows("DELETE FROM Recipe_Ingredients;");
    openModules();
    auto& conn = recipes_->database().connection();
    for (const char* unit : spellings) {
        db::Statement set(conn, "DELETE FROM Recipe_Ingredients");
        set.run();
        db::Statement add(conn, "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, "
                                "Quantity, Unit) VALUES ('x', 1, 2, ?)");
        add.bind(1, db::Value(std::string(unit)));
        add.run();
        const auto mass = cookvale::gramsPerMassUnit(unit);
        const auto volume = cookvale::millilitresPerVolumeUnit(unit);
        ASSERT_TRUE(mass || volume) << unit;
        const double expected = 2 * (mass ? *mass : *volume);
        EXPECT_NEAR(cookvale::RecipeLinkedShare(conn, 1).unlinkedGrams, expected, 1e-9 * expected)
            << unit;
    }
}

// Linking the last line completes the recipe; unlinking one makes it incomplete again.
TEST_F(LinkedShareOfRecipe, ChangingALinkChangesTheShare) {
    sampleData();
    openModules();
    auto& conn = recipes_->database().connection();
    EXPECT_EQ(cookvale::RecipeLinkedShare(conn, 1).percent, 7);
    db::Statement link(conn, "UPDATE Recipe_Ingredients SET NDB_No = 9003 WHERE R_ID = 1");
    link.run();
    EXPECT_EQ(cookvale::RecipeLinkedShare(conn, 1).percent, 100);
    db::Statement unlink(conn, "UPDATE Recipe_Ingredients SET NDB_No = NULL, WeightInGram = NULL "
                               "WHERE \"Ingredient Name\" = 'butter'");
    unlink.run();
    // Butter's 2 tbsp by definition (29.6 g) against the apples' 375 g.
    EXPECT_EQ(cookvale::RecipeLinkedShare(conn, 1).percent, 92);
}

} // namespace
