// SPDX-License-Identifier: MIT
// The store's operations as the one way in: numbers read alike everywhere, amounts no recipe can
// hold refused by every operation with the same words, totals that follow the ingredients as
// stored, and a change announced after each write.
#include "store_fixture.h"
#include "table_dump.h"

#include "store/nutritioncheck.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace cookvale {
// Defined in the cookvale namespace so that argument-dependent lookup finds it; googletest then
// prints a StoreChange in failure messages as its numeric kind and key, as in "{2, 1001}", instead
// of as raw bytes.
void PrintTo(const StoreChange& c, std::ostream* os) {
    *os << "{" << static_cast<int>(c.what) << ", " << c.key << "}";
}
} // namespace cookvale

namespace {

using cookvale::Change;
using cookvale::IngredientLink;
using cookvale::StoreChange;

// ---- Reading numbers -----------------------------------------------------------------------

struct NumberCase {
    // Used as the test name, so it must stay unique and hold only letters, digits and underscores.
    const char* name;
    const char* text;
    // What readDecimal gives: a value only when the whole text, blanks aside, is one finite
    // decimal number, and nullopt otherwise.
    std::optional<double> whole; // readDecimal
    // What leadingNumber gives: the number at the front of the text, or 0 when the front reads as
    // no finite number. "2 cups" gives 2, "4e" gives 4 and "1,5" gives 1, but "1e400" gives 0
    // rather than a partial value.
    double leading;              // leadingNumber
};
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

// Both readers are checked on each text. The expected values are exact, because EXPECT_EQ compares
// the doubles with ==.
const NumberCase kNumbers[] = {
    {"Plain", "2.5", 2.5, 2.5},
    {"BlanksAround", "  75 ", 75, 75},
    {"SignAndExponent", "-1.5e2", -150, -150},
    {"PointFirst", ".5", 0.5, 0.5},
    {"PointLast", "3.", 3, 3},
    {"Empty", "", std::nullopt, 0},
    {"Hexadecimal", "0x10", std::nullopt, 0},
    {"Infinity", "inf", std::nullopt, 0},
    {"NotANumber", "nan", std::nullopt, 0},
    {"Overflow", "1e400", std::nullopt, 0},
    {"WithUnit", "2 cups", std::nullopt, 2},
    {"ExponentWithoutDigits", "4e", std::nullopt, 4},
    {"SignAlone", "-", std::nullopt, 0},
    {"Comma", "1,5", std::nullopt, 1},
};

// A value-parameterized suite: one test runs once for each row of kNumbers.
class ReadingNumbers : public ::testing::TestWithParam<NumberCase> {};

// One row checks both readers, so a text that parses in one place and fails in another is caught
// together.
TEST_P(ReadingNumbers, WholeAndLeading) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(cookvale::readDecimal(c.text), c.whole);
    EXPECT_EQ(cookvale::leadingNumber(c.text), c.leading);
}

// The generator names each instance after its row's name, giving names such as
// Texts/ReadingNumbers.WholeAndLeading/Comma.
INSTANTIATE_TEST_SUITE_P(Texts, ReadingNumbers, ::testing::ValuesIn(kNumbers),
                         [](const testing::TestParamInfo<NumberCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Both ends of the range from 0 to kLargestAmount are included. Values just outside it, and NaN,
// are refused.
TEST(Amounts, RangeAndRefusalText) {
    EXPECT_TRUE(cookvale::isAmount(0));
    EXPECT_TRUE(cookvale::isAmount(cookvale::kLargestAmount));
    EXPECT_FALSE(cookvale::isAmount(-0.001));
    EXPECT_FALSE(cookvale::isAmount(cookvale::kLargestAmount * 1.0001));
    EXPECT_FALSE(cookvale::isAmount(std::numeric_limits<double>::quiet_NaN()));
    // The refusal quotes the text as typed and prints the limit in %g style, as 1e+06.
    EXPECT_EQ(cookvale::amountRefusal("Grams", "inf"),
              "Grams must be a number from 0 to 1e+06 (not \"inf\")");
    // The blanks around the text are kept in the quoted refusal, so readAmount and amountRefusal
    // must be given the same raw text.
    const auto read = cookvale::readAmount("Quantity", " 1e100 ");
    EXPECT_FALSE(read.value);
    EXPECT_EQ(read.refusal, cookvale::amountRefusal("Quantity", " 1e100 "));
    // "-0" reads as negative zero, which compares equal to 0.0 and passes isAmount's lower bound.
    EXPECT_EQ(cookvale::readAmount("Quantity", "-0").value, 0.0);
}

// ---- The operations ------------------------------------------------------------------------

class Operations : public SampleStore {
protected:
    // The base SetUp must run first, because recipes_ only exists after it. Every announcement
    // made from then on is recorded in changes_.
    void SetUp() override {
        SampleStore::SetUp();
        heard_ =
            recipes_->changes().subscribe([this](const StoreChange& c) { changes_.push_back(c); });
    }

    // A separate read-only connection to the store's file, so the checks read what was actually
    // committed rather than what the modules' cursors hold.
    db::Connection connection() {
        return db::Connection((program_ / "Data" / "cookvale.db").string(),
                              db::Connection::Mode::ReadOnly);
    }

    // The totals as stored for recipe rId, keyed by nutrient number. A recipe with no total rows
    // gives an empty map.
    std::map<int, double> storedTotals(std::int64_t rId) {
        db::Connection c = connection();
        db::Statement s(c, "SELECT Nutr_No, Nutr_Val FROM Recipe_NUT_DATA WHERE R_ID = ?");
        s.bind(1, db::Value(rId));
        std::map<int, double> out;
        while (s.step()) out[static_cast<int>(s.getInt(0))] = s.getDouble(1);
        return out;
    }

    // The totals recomputed from the recipe's ingredients as they are stored. TotalsFollow
    // compares them with storedTotals.
    std::map<int, double> ingredientTotals(std::int64_t rId) {
        db::Connection c = connection();
        return cookvale::CheckRecipeNutrition(c, rId).totals;
    }

    // Announcements in the order they were heard. Tests expect it to be empty after a refused
    // write.
    std::vector<StoreChange> changes_;
    // Holds the subscription for the fixture's lifetime. ChangeFeed.AListenerThatLeavesHearsNoMore
    // shows that dropping it stops delivery.
    cookvale::ChangeFeed::Subscription heard_;
};

// One road into the store for an amount: returns what the user is told (or what is thrown).
struct Road {
    const char* name;
    const char* what; // the amount's name in the refusal
    // Tries the operation with amount v and returns the refusal text: the last prompt shown, or
    // the message of a thrown RefusedValue. Each road also checks that the operation reports
    // failure.
    std::function<std::string(cookvale::TDataModuleRecipes&, ScriptedPrompt&, double)> give;
};
struct RefusedValue {
    const char* name;
    double value;
};
void PrintTo(const Road& r, std::ostream* os) {
    *os << r.name;
}
void PrintTo(const RefusedValue& v, std::ostream* os) {
    *os << v.name;
}

// Gives a marker text rather than failing when no prompt was shown, so the refusal comparison
// reports what went wrong.
std::string lastTold(ScriptedPrompt& p) {
    return p.shown.empty() ? std::string("(nothing told)") : p.shown.back();
}

// Each road is paired with each entry of kRefused, giving 7 × 4 = 28 tests.
const Road kRoads[] = {
    {"GramsLink", "Grams",
     [](auto& r, auto& p, double v) {
         EXPECT_FALSE(r.GramsLink(1001, v));
         return lastTold(p);
     }},
    {"MeasureLink", "Quantity",
     [](auto& r, auto& p, double v) {
         EXPECT_FALSE(r.MeasureLink(1001, 1, v));
         return lastTold(p);
     }},
    {"LinkStoredIngredient", "Grams",
     [](auto& r, auto& p, double v) {
         // Links ingredient 2 of recipe 1 (the unlinked apples) to food 9003 with the refused
         // amount.
         EXPECT_FALSE(r.LinkStoredIngredient(1, 2, IngredientLink{9003, v, true, {}, v}));
         return lastTold(p);
     }},
    {"LinkStoredIngredients", "Grams",
     [](auto& r, auto& p, double v) {
         // The first link, butter at 20 g, is valid. It must not be written either when the second
         // is refused, because the dump must stay unchanged.
         EXPECT_FALSE(r.LinkStoredIngredients(1, {{1, IngredientLink{1001, 20, true, {}, 20}},
                                                  {2, IngredientLink{9003, v, true, {}, v}}}));
         return lastTold(p);
     }},
    {"LinkStagedIngredient", "Grams",
     [](auto& r, auto& p, double v) {
         // Recipe 1 must be current before BeginEditRecipe stages its ingredients. The last staged
         // row is the unlinked apples.
         EXPECT_TRUE(r.tblRecipeDesc.locate("R_ID", 1));
         r.BeginEditRecipe();
         r.tblRecipeIngredientsAddEditOnly.last();
         EXPECT_FALSE(r.LinkStagedIngredient(IngredientLink{9003, v, true, {}, v}));
         // The refused link leaves the staged row unlinked.
         EXPECT_EQ(r.tblRecipeIngredientsAddEditOnly.value("Linked").asText(), "NO");
         std::string told = lastTold(p);
         // Cancelling closes the edit, so the staged changes never reach the dump compared
         // afterwards.
         r.EndRecipeEdit(cookvale::EditEnd::Cancel);
         return told;
     }},
    {"SaveRecipe", "Quantity",
     [](auto& r, auto& p, double v) {
         EXPECT_TRUE(r.tblRecipeDesc.locate("R_ID", 1));
         r.BeginEditRecipe();
         auto& staged = r.tblRecipeIngredientsAddEditOnly;
         staged.last();
         staged.edit();
         staged.setValue("Quantity", v);
         staged.post();
         EXPECT_FALSE(r.EndRecipeEdit(cookvale::EditEnd::Ok));
         std::string told = lastTold(p);
         r.EndRecipeEdit(cookvale::EditEnd::Cancel);
         return told;
     }},
    {"AddRecipe", "Quantity of salt",
     [](auto& r, auto&, double v) {
         cookvale::RecipeData data;
         data.name = "Soup";
         data.ingredients.push_back({"salt", v, "g"});
         try {
             r.AddRecipe(data);
         } catch (const cookvale::RefusedValue& e) {
             return std::string(e.what());
         }
         return std::string("(stored)");
     }},
};

// Infinity, NaN, a negative value and one far above kLargestAmount. Each must give the same
// refusal on every road.
const RefusedValue kRefused[] = {
    {"Infinity", std::numeric_limits<double>::infinity()},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN()},
    {"Negative", -5},
    {"Absurd", 1e100},
};

class RefusedAmounts : public Operations,
                       public ::testing::WithParamInterface<std::tuple<Road, RefusedValue>> {};

// A refusal must leave the store's dump byte-for-byte the same and announce nothing.
TEST_P(RefusedAmounts, AreToldInOneWayAndNothingIsStored) {
    const auto& [road, value] = GetParam();
    const std::string before = dump();
    const std::string told = road.give(*recipes_, prompt_, value.value);
    std::string prefix;
    // The wizard's save names the ingredient the amount belongs to.
    if (std::string(road.name) == "SaveRecipe") prefix = "apples: ";
    // The double overload of amountRefusal is expected to print the value the same way the roads
    // do, such as "inf" or "1e+100".
    EXPECT_EQ(told, prefix + cookvale::amountRefusal(road.what, value.value));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(changes_.empty());
}

// Combine makes the cross product, and each test is named Road_Value, such as
// SaveRecipe_NotANumber.
INSTANTIATE_TEST_SUITE_P(EveryRoad, RefusedAmounts,
                         ::testing::Combine(::testing::ValuesIn(kRoads),
                                            ::testing::ValuesIn(kRefused)),
                         [](const testing::TestParamInfo<std::tuple<Road, RefusedValue>>& tested) {
                             return std::string(std::get<0>(tested.param).name) + "_" +
                                    std::get<1>(tested.param).name;
                         });

// A text longer than its field is refused in the same words by the wizard's save and by an
// import, before anything is written; the wizard's edit stays open to be mended.
TEST_F(Operations, ATextTooLongForItsFieldIsRefusedOnEveryRecipeWrite) {
    // One character over the 179 the refusal names for Recipe Name.
    const std::string longName(180, 'x');
    const std::string refusal =
        "Field 'Recipe Name' holds at most 179 characters; the value has 180";
    std::string before = dump();

    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    recipes_->BeginEditRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", longName);
    EXPECT_FALSE(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok));
    EXPECT_EQ(lastTold(prompt_), refusal);
    // After the refusal the description cursor is still in Edit, so the wizard can correct the
    // name and end the edit again.
    EXPECT_EQ(recipes_->tblRecipeDesc.state(), db::Cursor::State::Edit) << "the edit stays open";
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(changes_.empty());
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Tarte");
    // The successful save announces a change and alters the dump, so both are reset before the
    // import half of the test.
    EXPECT_TRUE(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok)) << "mended, it is saved";
    changes_.clear();
    before = dump();

    cookvale::RecipeData data;
    data.name = longName;
    // A cuisine the sample store may not hold. The unchanged dump shows that no cuisine row is
    // written for the refused import.
    data.cuisine = "Basque"; // not made for a refused recipe
    try {
        recipes_->AddRecipe(data);
        // Reached only if AddRecipe returns without throwing.
        ADD_FAILURE() << "stored";
    } catch (const cookvale::RefusedValue& e) {
        EXPECT_EQ(std::string(e.what()), refusal);
    }
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(changes_.empty());
}

TEST_F(Operations, AMeasureLinkOfAnAbsurdQuantityIsRefusedForItsGrams) {
    // 100,000 tbsp pass as a quantity, but weigh 1.5 t: more than any ingredient.
    EXPECT_FALSE(recipes_->MeasureLink(1001, 1, 100'000));
    // The first measure of food 1001 weighs 15 g a unit, so 100,000 units come to 1,500,000 g.
    // That is above kLargestAmount (1e6), and the refusal names those grams.
    EXPECT_EQ(lastTold(prompt_), cookvale::amountRefusal("Grams", 1'500'000.0));
    // 3 units × 15 g = 45 g. The link carries the grams and the weight row it was taken from.
    const auto ok = recipes_->MeasureLink(1001, 1, 3);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->grams, 45);
    EXPECT_EQ(ok->weightId, 2);
    // A measure number food 1001 cannot resolve gives no link, and neither does an unknown food
    // number such as 4242.
    EXPECT_FALSE(recipes_->MeasureLink(1001, 2, 1)) << "butter has two measures";
    EXPECT_FALSE(recipes_->GramsLink(4242, 1)) << "no such food";
}

// ---- Totals follow the ingredients -----------------------------------------------------------

struct TotalsCase {
    const char* name;
    std::function<void(cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes&, ScriptedPrompt&)>
        change;
    // The expected values are products of floats, so TheIngredientsAsStored compares them within
    // 1e-3.
    std::map<int, double> expected; // recipe 1's totals after the change
};
void PrintTo(const TotalsCase& c, std::ostream* os) {
    *os << c.name;
}

// Recipe 1 holds 30 g of butter (linked) and apples (not linked), with totals typed long ago.
const TotalsCase kTotals[] = {
    {"LinkStored",
     [](auto&, auto& r, auto&) {
         // Links the apples at 100 g, which add 0.26 protein, no fat and 52 energy to butter's
         // share. Butter's share is its per-100 g values × 0.3 for 30 g.
         ASSERT_TRUE(r.LinkStoredIngredient(1, 2, r.GramsLink(9003, 100)));
     },
     {{203, 0.85f * 0.3f + 0.26f}, {204, 81.11f * 0.3f}, {208, 717 * 0.3f + 52}}},
    {"UnlinkStored",
     [](auto&, auto& r, auto&) { ASSERT_TRUE(r.LinkStoredIngredient(1, 1, {})); },
     {}},
    {"WizardChangesAnAmountAndDeletesAnIngredient",
     [](auto&, auto& r, auto&) {
         ASSERT_TRUE(r.tblRecipeDesc.locate("R_ID", 1));
         r.BeginEditRecipe();
         auto& staged = r.tblRecipeIngredientsAddEditOnly;
         staged.first();
         // The first staged row is the butter. Relinking it to 3 units of measure 1 (45 g) scales
         // its values by 0.45. The last row, the apples, is then removed, so only butter counts.
         ASSERT_TRUE(r.LinkStagedIngredient(r.MeasureLink(1001, 1, 3)));
         staged.last();
         staged.remove();
         ASSERT_TRUE(r.EndRecipeEdit(cookvale::EditEnd::Ok));
     },
     {{203, 0.85f * 0.45f}, {204, 81.11f * 0.45f}, {208, 717 * 0.45f}}},
    {"FoodValuesEdited",
     [](auto& f, auto&, auto&) {
         ASSERT_TRUE(f.ShowFood(1001));
         ASSERT_TRUE(f.BeginEditFood());
         ASSERT_TRUE(f.tblNutrData.locate("Nutr_No", 208));
         f.tblNutrData.edit();
         // Butter's energy per 100 g becomes 700, so recipe 1's energy becomes 700 × 0.3 = 210.
         f.tblNutrData.setValue("Nutr_Val", 700.0);
         f.tblNutrData.post();
         ASSERT_TRUE(f.EndFoodEdit(true));
     },
     {{203, 0.85f * 0.3f}, {204, 81.11f * 0.3f}, {208, 700 * 0.3f}}},
    {"FoodDeleted",
     [](auto& f, auto&, auto& p) {
         // Answers yes to the delete confirmation. With the butter gone, recipe 1 has no link and
         // no totals.
         p.answers = {true};
         ASSERT_TRUE(f.DeleteFood(1001));
     },
     {}},
};

class TotalsFollow : public Operations, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(TotalsFollow, TheIngredientsAsStored) {
    // Each case changes the store through foods_ or recipes_. Every case is expected to announce
    // RecipeSaved for recipe 1.
    GetParam().change(*foods_, *recipes_, prompt_);
    const auto stored = storedTotals(1);
    // The stored totals must equal a fresh sum over the stored ingredients, whatever operation
    // made the change.
    EXPECT_EQ(stored, ingredientTotals(1));
    ASSERT_EQ(stored.size(), GetParam().expected.size());
    for (const auto& [number, value] : GetParam().expected)
        EXPECT_NEAR(stored.at(number), value, 1e-3) << number;
    // The lists show what was stored.
    recipes_->ShowAllRecipes();
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 1));
    auto& shown = recipes_->tblRecipeNutrDisplay;
    // Unfiltered, the display cursor's record count must equal the number of stored total rows.
    shown.setFiltered(false);
    EXPECT_EQ(shown.recordCount(), static_cast<int>(stored.size()));
    EXPECT_NE(std::find(changes_.begin(), changes_.end(), StoreChange{Change::RecipeSaved, 1}),
              changes_.end());
}

INSTANTIATE_TEST_SUITE_P(Changes, TotalsFollow, ::testing::ValuesIn(kTotals),
                         [](const testing::TestParamInfo<TotalsCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Recipe 2 has no linked ingredient, so its typed total is stored as typed rather than replaced by
// sums.
TEST_F(Operations, ARecipeThatNeverHadALinkKeepsTheTotalsTypedForIt) {
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 2));
    recipes_->BeginEditRecipe();
    auto& typed = recipes_->tblRecipeNutrAddEditOnly;
    typed.append();
    typed.setValue("R_ID", 2);
    typed.setValue("Nutr_No", 208);
    typed.setValue("Nutr_Val", 95.0);
    typed.post();
    ASSERT_TRUE(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok));
    EXPECT_EQ(storedTotals(2), (std::map<int, double>{{208, 95.0}}));
}

// Nothing is written while any ingredient is unlinked. The expected refusal text is compared
// exactly.
TEST_F(Operations, CalculateRefusesUnlinkedIngredientsAndStoresTheSumsOtherwise) {
    const std::string before = dump();
    EXPECT_FALSE(recipes_->CalculateRecipe(1));
    EXPECT_EQ(lastTold(prompt_), "Can't Calculate becuase One or more Ingredient are not Linked");
    EXPECT_EQ(dump(), before);
    // Once the apples are linked, every ingredient of recipe 1 is linked and the calculation goes
    // through.
    ASSERT_TRUE(recipes_->LinkStoredIngredient(1, 2, recipes_->GramsLink(9003, 100)));
    ASSERT_TRUE(recipes_->CalculateRecipe(1));
    EXPECT_EQ(storedTotals(1), ingredientTotals(1));
    // A recipe number the store does not hold is refused with its number in the text.
    EXPECT_FALSE(recipes_->CalculateRecipe(77));
    EXPECT_EQ(lastTold(prompt_), "No recipe with R_ID 77");
}

TEST_F(Operations, SeveralLinksOfARecipeAreWrittenTogetherOrNotAtAll) {
    const std::string before = dump();
    // Ingredient 3 does not exist, so the batch is refused and the valid link for ingredient 2 is
    // not written either. The dereferences rely on GramsLink succeeding for food 9003.
    EXPECT_FALSE(recipes_->LinkStoredIngredients(
        1, {{2, *recipes_->GramsLink(9003, 100)}, {3, *recipes_->GramsLink(9003, 5)}}));
    EXPECT_EQ(lastTold(prompt_), "The recipe has no ingredient number 3");
    EXPECT_EQ(dump(), before);
    // Both ingredients of recipe 1 are linked in one call, which leaves none unlinked.
    ASSERT_TRUE(recipes_->LinkStoredIngredients(
        1, {{1, *recipes_->GramsLink(1001, 20)}, {2, *recipes_->GramsLink(9003, 100)}}));
    EXPECT_EQ(storedTotals(1), ingredientTotals(1)) << "totals follow the links";
    EXPECT_TRUE(recipes_->CalculateRecipe(1)) << "every ingredient is linked";
}

TEST_F(Operations, DeletingAFoodNamesTheRecipesThatUseItAndUnlinksThem) {
    const std::string before = dump();
    // The first prompt is answered no. The confirmation names how many recipes use the food and
    // what deleting it does to them.
    prompt_.answers = {false};
    EXPECT_FALSE(foods_->DeleteFood(1001));
    EXPECT_EQ(
        lastTold(prompt_),
        "Confirmation!: Are you sure you want to delete [ Butter, salted ]\n1 recipe uses this "
        "food: "
        "its ingredients will be left unlinked and its totals computed again");
    EXPECT_EQ(dump(), before) << "No leaves everything";
    EXPECT_EQ(foods_->RecipesUsingFood(1001), 1);

    // A yes deletes the food, unlinks its ingredients and recomputes the totals of recipe 1.
    prompt_.answers = {true};
    ASSERT_TRUE(foods_->DeleteFood(1001));
    EXPECT_EQ(foods_->RecipesUsingFood(1001), 0);
    {
        db::Connection c = connection();
        // No ingredient row may still point at 1001, and no butter ingredient may keep a weight in
        // grams.
        db::Statement links(c, "SELECT count(*) FROM Recipe_Ingredients WHERE NDB_No = 1001 OR "
                               "(\"Ingredient Name\" = 'butter' AND WeightInGram IS NOT NULL)");
        links.step();
        EXPECT_EQ(links.getInt(0), 0) << "no link dangles, no weight of a food that is gone";
    }
    // The food's deletion is announced before the recomputed recipe.
    EXPECT_EQ(changes_,
              (std::vector<StoreChange>{{Change::FoodDeleted, 1001}, {Change::RecipeSaved, 1}}));
    // The ingredient cursors show it too.
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    // The recipe's ingredient cursor shows the unlinked row after a fresh locate, without being
    // reopened.
    EXPECT_EQ(recipes_->tblRecipeIngredients.valueAt(0, "Linked").asText(), "NO");

    prompt_.answers = {true};
    ASSERT_TRUE(foods_->DeleteFood(9003));
    // The apples are not linked in any recipe, so the confirmation has no clause about recipes.
    EXPECT_EQ(prompt_.shown.back(),
              "Confirmation!: Are you sure you want to delete [ Apples, raw ]")
        << "a food no recipe uses is asked about as before";
}

// ---- Announcements -------------------------------------------------------------------------

struct AnnounceCase {
    const char* name;
    std::function<void(cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes&, ScriptedPrompt&)>
        act;
    // The exact sequence of announcements expected, in order. An empty list means nothing may be
    // announced.
    std::vector<StoreChange> heard;
};
void PrintTo(const AnnounceCase& c, std::ostream* os) {
    *os << c.name;
}

const AnnounceCase kAnnounced[] = {
    {"NewRecipe",
     [](auto&, auto& r, auto&) {
         // The sample store holds recipes 1 and 2, so the new recipe is expected to get id 3.
         r.BeginNewRecipe();
         r.tblRecipeDesc.setValue("Recipe Name", "Soup");
         ASSERT_TRUE(r.EndRecipeEdit(cookvale::EditEnd::Ok));
     },
     {{Change::RecipeSaved, 3}}},
    {"CancelledEdit",
     [](auto&, auto& r, auto&) {
         r.BeginNewRecipe();
         r.EndRecipeEdit(cookvale::EditEnd::Cancel);
     },
     {}},
    {"DeletedRecipe",
     [](auto&, auto& r, auto& p) {
         p.answers = {true};
         ASSERT_TRUE(r.DeleteRecipe(2));
     },
     {{Change::RecipeDeleted, 2}}},
    {"DeleteDeclined",
     [](auto&, auto& r, auto& p) {
         p.answers = {false};
         EXPECT_FALSE(r.DeleteRecipe(2));
     },
     {}},
    {"ImportWithNewCuisine",
     [](auto&, auto& r, auto&) {
         cookvale::RecipeData data;
         data.name = "Pho";
         data.cuisine = "Vietnamese";
         // The type id is given as 0 and is expected to be filled in with the stored type's id, 1.
         data.types = {{"Dessert", 0}};
         EXPECT_EQ(r.AddRecipe(data), 3);
         EXPECT_EQ(data.types[0].id, 1) << "the stored type, found ignoring nothing else";
     },
     {{Change::RecipeCategories, 0}, {Change::RecipeSaved, 3}}},
    {"ImportOfKnownCategories",
     [](auto&, auto& r, auto&) {
         cookvale::RecipeData data;
         data.name = "Crepes";
         // No category announcement is expected, so "french" must match a cuisine the store
         // already holds.
         data.cuisine = "french";
         EXPECT_EQ(r.AddRecipe(data), 3);
     },
     {{Change::RecipeSaved, 3}}},
    {"NewCuisine",
     [](auto&, auto& r, auto&) {
         r.BeginNewRecipeCategory(cookvale::RecipeCategory::Cuisines);
         r.tblRecipeCuisine.setValue("Cuisine", "Thai");
         // Category, food-group and search announcements all carry key 0.
         r.EndRecipeCategoryEdit(cookvale::RecipeCategory::Cuisines, cookvale::EditEnd::Ok);
     },
     {{Change::RecipeCategories, 0}}},
    {"NewFoodGroup",
     [](auto& f, auto&, auto&) {
         f.BeginNewFoodGroup();
         f.tblFoodGroups.setValue("FdGrp_Desc", "Spices");
         f.EndFoodGroupEdit(cookvale::EditEnd::Ok);
     },
     {{Change::FoodGroups, 0}}},
    {"NewFood",
     [](auto& f, auto&, auto&) {
         f.BeginNewFood();
         f.tblFoodDesc.setValue("FdGrp_Cd", 100);
         f.tblFoodDesc.setValue("Desc", "Cream");
         // The new food is expected to get the number 9005.
         ASSERT_TRUE(f.EndFoodEdit(true));
     },
     {{Change::FoodSaved, 9005}}},
    {"NewSavedSearch",
     [](auto& f, auto&, auto&) {
         f.BeginNewAdvancedSearch();
         f.tblAdvancedSearch.setValue("S_NAME", "rich");
         f.EndAdvancedSearchEdit(cookvale::EditEnd::Ok);
     },
     {{Change::Searches, 0}}},
    {"KeywordKept",
     [](auto&, auto& r, auto&) { r.AddSimpleSearchKeyword("tart"); },
     {{Change::Searches, 0}}},
};

class Announced : public Operations, public ::testing::WithParamInterface<AnnounceCase> {};

// Each case runs its action and compares every announcement heard with the expected list.
TEST_P(Announced, AfterTheWrite) {
    GetParam().act(*foods_, *recipes_, prompt_);
    EXPECT_EQ(changes_, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Operations, Announced, ::testing::ValuesIn(kAnnounced),
                         [](const testing::TestParamInfo<AnnounceCase>& tested) {
                             return std::string(tested.param.name);
                         });

// A feed with no store behind it: destroying the subscription at the end of the block
// unsubscribes, so only the first announcement is counted.
TEST(ChangeFeed, AListenerThatLeavesHearsNoMore) {
    cookvale::ChangeFeed feed;
    int heard = 0;
    {
        auto sub = feed.subscribe([&](const StoreChange&) { ++heard; });
        feed.announce({Change::Searches, 0});
    }
    feed.announce({Change::Searches, 0});
    EXPECT_EQ(heard, 1);
}

} // namespace
