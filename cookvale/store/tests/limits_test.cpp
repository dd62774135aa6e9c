// SPDX-License-Identifier: MIT
// Values no food, measure, recipe total or saved-search rule can hold are refused by the store's
// operations themselves, in the words the boxes use, with nothing stored: a window that let one
// through, or a road without a box, still cannot store it.
#include "store_fixture.h"
#include "table_dump.h"

#include "store/limits.h"

#include <functional>
#include <ostream>
#include <string>

namespace {

using cookvale::TDataModuleFoods;
using cookvale::TDataModuleRecipes;

using Limits = SampleStore;

// Opens a new food, named and given group 900, and leaves the edit open so rows can be added to
// it.
void newFood(TDataModuleFoods& f) {
    f.BeginNewFood();
    f.tblFoodDesc.setValue("Desc", "Pears");
    f.tblFoodDesc.setValue("FdGrp_Cd", 900);
}

// The value row takes the new food's NDB_No from the open description cursor, so newFood must have
// run first.
void addValue(TDataModuleFoods& f, int nutrient, double value) {
    f.tblNutrData.append();
    f.tblNutrData.setValue("NDB_No", f.tblFoodDesc.value("NDB_No"));
    f.tblNutrData.setValue("Nutr_No", nutrient);
    f.tblNutrData.setValue("Nutr_Val", value);
    f.tblNutrData.post();
}

// Every measure is named "cup", so each measure refusal begins with "cup: ".
void addMeasure(TDataModuleFoods& f, double amount, double grams) {
    f.tblWeight.append();
    f.tblWeight.setValue("NDB_No", f.tblFoodDesc.value("NDB_No"));
    f.tblWeight.setValue("Msre_Desc", "cup");
    f.tblWeight.setValue("Amount", amount);
    f.tblWeight.setValue("Gm_Wgt", grams);
    f.tblWeight.post();
}

// A food of one value or measure, ended with OK; then dropped, as the wizard's Cancel would.
bool foodWith(TDataModuleFoods& f, const std::function<void(TDataModuleFoods&)>& add) {
    newFood(f);
    add(f);
    // The result of ending with OK is kept, but the edit must still be open, because every caller
    // expects a refusal. EndFoodEdit(false) then drops the edit, so the dump is unchanged.
    const bool ended = f.EndFoodEdit(true);
    EXPECT_TRUE(f.FoodEditOpen()) << "a refused OK keeps the edit for the wizard";
    f.EndFoodEdit(false);
    return ended;
}

// A total typed by hand, saved by the wizard's end of the edit or by the store's own save.
bool recipeTotal(TDataModuleRecipes& r, double value, bool throughSave = false) {
    r.BeginNewRecipe();
    r.tblRecipeDesc.setValue("Recipe Name", "Pho");
    r.tblRecipeNutrAddEditOnly.append();
    // The total row takes the new recipe's R_ID from the open description.
    r.tblRecipeNutrAddEditOnly.setValue("R_ID", r.tblRecipeDesc.value("R_ID"));
    r.tblRecipeNutrAddEditOnly.setValue("Nutr_No", 203);
    r.tblRecipeNutrAddEditOnly.setValue("Nutr_Val", value);
    r.tblRecipeNutrAddEditOnly.post();
    const bool ended = throughSave ? r.SaveRecipe() : r.EndRecipeEdit(cookvale::EditEnd::Ok);
    EXPECT_TRUE(r.RecipeEditOpen()) << "a refused OK keeps the edit for the wizard";
    r.EndRecipeEdit(cookvale::EditEnd::Cancel);
    return ended;
}

// Adds a protein rule with the given operator and value text to a new saved search. A refused rule
// must leave the rule cursor empty, and the search is cancelled rather than saved.
bool searchRule(TDataModuleFoods& f, const std::string& op, const std::string& value) {
    f.BeginNewAdvancedSearch();
    f.tblAdvancedSearch.setValue("S_NAME", "lean");
    const bool added = f.AddSearchRule("Protein", op, value, "203");
    EXPECT_TRUE(f.tblAdvancedSearchRules.isEmpty()) << "a refused rule is not added";
    f.EndAdvancedSearchEdit(cookvale::EditEnd::Cancel);
    return added;
}

// The same name as the struct in gate_test.cpp, but each is in its own file's unnamed namespace,
// so they don't clash.
struct RefusedValue {
    const char* name;
    // Attempts the write and returns whether the store accepted it. Every entry expects false.
    std::function<bool(TDataModuleFoods&, TDataModuleRecipes&)> attempt;
    std::string told;
};

void PrintTo(const RefusedValue& v, std::ostream* os) {
    *os << v.name;
}

class RefusedValues : public Limits, public ::testing::WithParamInterface<RefusedValue> {};

// The refusal must be the last prompt, word for word, and the dump must be unchanged.
TEST_P(RefusedValues, AreToldInTheBoxesWordsAndNothingIsStored) {
    const std::string before = dump();
    EXPECT_FALSE(GetParam().attempt(*foods_, *recipes_));
    ASSERT_FALSE(prompt_.shown.empty());
    EXPECT_EQ(prompt_.shown.back(), GetParam().told);
    EXPECT_EQ(dump(), before);
}

// The refusals name the limits: food energy at most 1000, food protein at most 100, a measure's
// grams above 0 and at most 100000, its Amount above 0 and at most 10000, and a recipe's typed
// total at most 10000000.
const RefusedValue kRefused[] = {
    {"EnergyBeyondPureFat",
     [](TDataModuleFoods& f, TDataModuleRecipes&) {
         return foodWith(f, [](TDataModuleFoods& x) { addValue(x, 208, 1e100); });
     },
     "Energy: The nutrient value must be a number of 0 or more and at most 1000, not "
     "\"1e+100\""},
    {"NegativeProtein",
     [](TDataModuleFoods& f, TDataModuleRecipes&) {
         return foodWith(f, [](TDataModuleFoods& x) { addValue(x, 203, -5); });
     },
     "Protein: The nutrient value must be a number of 0 or more and at most 100, not \"-5\""},
    {"MeasureOfNoGrams",
     [](TDataModuleFoods& f, TDataModuleRecipes&) {
         return foodWith(f, [](TDataModuleFoods& x) { addMeasure(x, 1, 0); });
     },
     "cup: The weight in grams must be a number greater than 0 and at most 100000, not \"0\""},
    {"MeasureOfTooManyGrams",
     [](TDataModuleFoods& f, TDataModuleRecipes&) {
         return foodWith(f, [](TDataModuleFoods& x) { addMeasure(x, 1, 1e100); });
     },
     "cup: The weight in grams must be a number greater than 0 and at most 100000, not "
     "\"1e+100\""},
    {"MeasureOfNoUnits",
     [](TDataModuleFoods& f, TDataModuleRecipes&) {
         return foodWith(f, [](TDataModuleFoods& x) { addMeasure(x, 0, 125); });
     },
     "cup: The Amount must be a number greater than 0 and at most 10000, not \"0\""},
    {"NegativeTypedRecipeTotal",
     [](TDataModuleFoods&, TDataModuleRecipes& r) { return recipeTotal(r, -5); },
     "Protein: The nutrient value must be a number of 0 or more and at most 10000000, not "
     "\"-5\""},
    {"TypedRecipeTotalSavedByTheStore",
     [](TDataModuleFoods&, TDataModuleRecipes& r) { return recipeTotal(r, 2e7, true); },
     "Protein: The nutrient value must be a number of 0 or more and at most 10000000, not "
     "\"20000000\""},
    {"SearchRuleWordAsValue",
     [](TDataModuleFoods& f, TDataModuleRecipes&) { return searchRule(f, ">", "abc"); },
     "Invalid search rule \"Protein\": \"abc\" is not a number"},
    {"SearchRuleStatementAsOperator",
     [](TDataModuleFoods& f, TDataModuleRecipes&) {
         // The operator must be a comparison by itself. An operator text carrying more clauses is
         // refused, not added.
         return searchRule(f, "> 0 OR 1=1 OR Nutr_Val >", "1");
     },
     "Invalid search rule \"Protein\": \"> 0 OR 1=1 OR Nutr_Val >\" is not a comparison"},
};

INSTANTIATE_TEST_SUITE_P(Operations, RefusedValues, ::testing::ValuesIn(kRefused),
                         [](const auto& p) { return std::string(p.param.name); });

// A category row whose name is blank is refused at its post and at the end of the edit, which
// stays open for the dialog; nothing is written until a name is typed.
TEST_F(Limits, BlankCategoryNamesAreRefusedAndTheEditKept) {
    using cookvale::EditEnd;
    using cookvale::RecipeCategory;
    const std::string before = dump();
    for (RecipeCategory which : {RecipeCategory::Cuisines, RecipeCategory::Types}) {
        // Each category kind has its own missing-name message, which also names the trace for the
        // kind.
        SCOPED_TRACE(TDataModuleRecipes::MissingCategoryName(which));
        db::Cursor& rows = recipes_->categoryCursor(which);
        const char* field = which == RecipeCategory::Types ? "Recipe Type" : "Cuisine";
        recipes_->BeginNewRecipeCategory(which);
        // A name of blanks alone counts as blank.
        rows.setValue(field, "  ");
        EXPECT_FALSE(recipes_->PostRecipeCategory(which));
        EXPECT_EQ(prompt_.shown.back(), TDataModuleRecipes::MissingCategoryName(which));
        // Ending a blank category edit with Ok throws rather than prompting, and the edit stays in
        // Insert.
        EXPECT_THROW(recipes_->EndRecipeCategoryEdit(which, EditEnd::Ok), cookvale::RefusedValue);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(rows.state(), db::Cursor::State::Insert) << "the edit is kept";
        recipes_->EndRecipeCategoryEdit(which, EditEnd::Cancel);
    }
    foods_->InsertFoodGroup();
    EXPECT_FALSE(foods_->PostFoodGroup());
    EXPECT_EQ(prompt_.shown.back(), TDataModuleFoods::kMissingGroupName);
    // A food group refuses a missing name in the same two ways. Once it is named, the same edit
    // ends with Ok and the group is stored.
    EXPECT_THROW(foods_->EndFoodGroupEdit(EditEnd::Ok), cookvale::RefusedValue);
    foods_->tblFoodGroups.setValue("FdGrp_Desc", "Grains");
    foods_->EndFoodGroupEdit(EditEnd::Ok);
    EXPECT_NE(dump().find("|Grains|"), std::string::npos);
}

// The wizards' small dialogs put their rows into the edit through the store, which checks
// each row as it is put and keeps a refused one open to be put right.
TEST_F(Limits, RowsOfAnEditAreCheckedAsTheyArePut) {
    newFood(*foods_);
    // Opens a row for energy in the new food. The refused post keeps the row in Insert with the
    // same nutrient, so posting 52 completes it.
    ASSERT_TRUE(foods_->BeginFoodNutrient(208));
    EXPECT_FALSE(foods_->PostFoodNutrient(1e100));
    EXPECT_EQ(prompt_.shown.back(),
              "Energy: The nutrient value must be a number of 0 or more and at most 1000, not "
              "\"1e+100\"");
    EXPECT_EQ(foods_->tblNutrData.state(), db::Cursor::State::Insert);
    EXPECT_TRUE(foods_->PostFoodNutrient(52));
    // A nutrient the edit already holds cannot be begun again.
    EXPECT_FALSE(foods_->BeginFoodNutrient(208));
    EXPECT_EQ(prompt_.shown.back(), "Already Added");

    foods_->BeginNewMeasure();
    foods_->tblWeight.setValue("Msre_Desc", "cup");
    EXPECT_FALSE(foods_->PostMeasure(1, 0));
    EXPECT_EQ(foods_->tblWeight.state(), db::Cursor::State::Insert);
    // Drops the refused measure row. Without this, EndFoodEdit would meet the 0-gram measure
    // again.
    foods_->CancelFoodRow();
    EXPECT_TRUE(foods_->EndFoodEdit(true));
    EXPECT_NE(dump().find("|208|52.0|"), std::string::npos);
    // The stored food has the energy of 52 and no cup measure of 0.
    EXPECT_EQ(dump().find("|cup|0"), std::string::npos);

    // The same for a recipe's typed total.
    recipes_->BeginNewRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Pho");
    // Staged recipe totals follow the same rules: a refused post stays in Insert, and a nutrient
    // already staged is refused. The edit is cancelled, so nothing of it is stored.
    ASSERT_TRUE(recipes_->BeginStagedTotal(203));
    recipes_->tblRecipeNutrAddEditOnly.setValue("Nutr_Val", -5);
    EXPECT_FALSE(recipes_->PostStagedRow());
    EXPECT_EQ(prompt_.shown.back(), "Protein: The nutrient value must be a number of 0 or more "
                                    "and at most 10000000, not \"-5\"");
    EXPECT_EQ(recipes_->tblRecipeNutrAddEditOnly.state(), db::Cursor::State::Insert);
    recipes_->tblRecipeNutrAddEditOnly.setValue("Nutr_Val", 5);
    EXPECT_TRUE(recipes_->PostStagedRow());
    EXPECT_FALSE(recipes_->BeginStagedTotal(203));
    EXPECT_EQ(prompt_.shown.back(), "Already Added");
    recipes_->EndRecipeEdit(cookvale::EditEnd::Cancel);
}

// Typed totals of a recipe with a linked ingredient are not stored (the linked ingredients' sums
// replace them), so they refuse nothing.
TEST_F(Limits, TypedTotalsOfALinkedRecipeGiveWayToItsSums) {
    // Recipe 1 has linked butter, so its saved totals are the linked sums and the typed 2e7 is
    // dropped without a refusal.
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", db::Value(1)));
    recipes_->BeginEditRecipe();
    auto& totals = recipes_->tblRecipeNutrAddEditOnly;
    ASSERT_TRUE(totals.locate("Nutr_No", db::Value(203)));
    totals.edit();
    totals.setValue("Nutr_Val", 2e7);
    totals.post();
    EXPECT_TRUE(recipes_->SaveRecipe());
    EXPECT_TRUE(prompt_.shown.empty());
    const std::string stored = dump();
    EXPECT_EQ(stored.find("20000000"), std::string::npos) << stored;
    // Butter's protein, 0.85 g per 100 g, for its 30 g.
    EXPECT_NE(stored.find("|1|203|0.254999995"), std::string::npos) << stored;
}

// The limits' edges are values a food or recipe can hold: they are stored.
TEST_F(Limits, ValuesAtTheEdgesAreStored) {
    // Each value sits exactly on a limit: energy 1000, protein 0, a 10000-unit measure of 100000
    // g, and a recipe total of 1e7.
    newFood(*foods_);
    addValue(*foods_, 208, 1000);
    addValue(*foods_, 203, 0);
    addMeasure(*foods_, 10000, 100000);
    EXPECT_TRUE(foods_->EndFoodEdit(true));
    EXPECT_TRUE(prompt_.shown.empty());

    recipes_->BeginNewRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Pho");
    recipes_->tblRecipeNutrAddEditOnly.append();
    recipes_->tblRecipeNutrAddEditOnly.setValue("R_ID", recipes_->tblRecipeDesc.value("R_ID"));
    recipes_->tblRecipeNutrAddEditOnly.setValue("Nutr_No", 203);
    recipes_->tblRecipeNutrAddEditOnly.setValue("Nutr_Val", 1e7);
    recipes_->tblRecipeNutrAddEditOnly.post();
    EXPECT_TRUE(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok));

    foods_->BeginNewAdvancedSearch();
    foods_->tblAdvancedSearch.setValue("S_NAME", "lean");
    // A rule value with blanks around it is accepted, and no prompt is shown for any of these
    // writes.
    EXPECT_TRUE(foods_->AddSearchRule("Protein", "<=", " 2.5 ", "203"));
    foods_->EndAdvancedSearchEdit(cookvale::EditEnd::Ok);
    EXPECT_TRUE(prompt_.shown.empty());
    const std::string stored = dump();
    EXPECT_NE(stored.find("|208|1000.0|"), std::string::npos) << stored;
    EXPECT_NE(stored.find("10000.0|cup|100000.0|"), std::string::npos);
    EXPECT_NE(stored.find("|203|10000000.0|"), std::string::npos);
}

} // namespace
