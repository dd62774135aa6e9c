// SPDX-License-Identifier: MIT
// Edits opened by a begin operation and ended with OK or Cancel: one transaction or nothing.
#include "store_fixture.h"
#include "table_dump.h"

#include <functional>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

class Edits : public SampleStore {
protected:
    void stagedIngredient(const char* name) {
        auto& s = recipes_->tblRecipeIngredientsAddEditOnly;
        s.append();
        s.setValue("Ingredient Name", name);
        s.setValue("R_ID", recipes_->tblRecipeDesc.value("R_ID"));
        s.post();
    }
};

struct CancelCase {
    const char* name;
    std::function<void(cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes&)> beginAndChange;
    std::function<void(cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes&)> cancel;
};
void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

void linkFirstIngredient(cookvale::TDataModuleRecipes& r) {
    r.tblRecipeIngredientsAddEditOnly.first();
    r.LinkIngredient(r.tblRecipeIngredientsAddEditOnly, {9003, 2, false, 3, 250});
}

const CancelCase kCancels[] = {
    {"NewRecipe",
     [](auto&, auto& r) {
         r.BeginNewRecipe();
         r.tblRecipeDesc.setValue("Recipe Name", "Soup");
         r.tblRecipeIngredientsAddEditOnly.append();
         r.tblRecipeIngredientsAddEditOnly.setValue("Ingredient Name", "water");
         r.tblRecipeIngredientsAddEditOnly.post();
         linkFirstIngredient(r);
         r.CalculateRecipeNutrients();
     },
     [](auto&, auto& r) { r.EndRecipeEdit(cookvale::EditEnd::Cancel); }},
    {"EditedRecipe",
     [](auto&, auto& r) {
         ASSERT_TRUE(r.tblRecipeDesc.locate("R_ID", 1));
         r.BeginEditRecipe();
         r.tblRecipeDesc.setValue("Recipe Name", "Changed");
         r.tblRecipeDesAndTypesAddEditOnly.first();
         r.tblRecipeDesAndTypesAddEditOnly.remove();
         linkFirstIngredient(r);
         r.tblRecipeIngredientsAddEditOnly.last();
         r.UnlinkIngredient(r.tblRecipeIngredientsAddEditOnly);
         r.tblRecipeNutrAddEditOnly.first();
         r.tblRecipeNutrAddEditOnly.remove();
     },
     [](auto&, auto& r) { r.EndRecipeEdit(cookvale::EditEnd::Cancel); }},
    {"NewCuisine",
     [](auto&, auto& r) {
         r.BeginNewRecipeCategory(cookvale::RecipeCategory::Cuisines);
         r.tblRecipeCuisine.setValue("Cuisine", "Thai");
     },
     [](auto&, auto& r) {
         r.EndRecipeCategoryEdit(cookvale::RecipeCategory::Cuisines, cookvale::EditEnd::Cancel);
     }},
    {"NewFoodSearchWithRule",
     [](auto& f, auto&) {
         f.BeginNewAdvancedSearch();
         f.tblAdvancedSearch.setValue("S_NAME", "fat");
         f.tblAdvancedSearch.post();
         f.tblAdvancedSearchRules.append();
         f.tblAdvancedSearchRules.setValue("Field", "Name");
         f.tblAdvancedSearchRules.post();
     },
     [](auto& f, auto&) { f.EndAdvancedSearchEdit(cookvale::EditEnd::Cancel); }},
    {"NewFoodGroup",
     [](auto& f, auto&) {
         f.BeginNewFoodGroup();
         f.tblFoodGroups.setValue("FdGrp_Desc", "Grains");
     },
     [](auto& f, auto&) { f.EndFoodGroupEdit(cookvale::EditEnd::Cancel); }},
};

class CancelledEdits : public Edits, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledEdits, LeaveEveryTableAsItWasAndNoChangePending) {
    const std::string before = dump();
    GetParam().beginAndChange(*foods_, *recipes_);
    GetParam().cancel(*foods_, *recipes_);
    EXPECT_EQ(dump(), before);
    for (db::Cursor* c : std::initializer_list<db::Cursor*>{
             &recipes_->tblRecipeDesc, &recipes_->tblRecipeIngredients,
             &recipes_->tblRecipeIngredientsAddEditOnly, &recipes_->tblRecipeNutrAddEditOnly,
             &recipes_->tblRecipeCuisine, &foods_->tblAdvancedSearch,
             &foods_->tblAdvancedSearchRules, &foods_->tblFoodGroups}) {
        EXPECT_FALSE(c->hasPendingChanges()) << c->name();
        EXPECT_EQ(c->state(), db::Cursor::State::Browse) << c->name();
    }
}

INSTANTIATE_TEST_SUITE_P(All, CancelledEdits, ::testing::ValuesIn(kCancels),
                         [](const testing::TestParamInfo<CancelCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST_F(Edits, ASavedSearchIsWrittenWithItsRulesOrNotAtAll) {
    rows("CREATE TRIGGER full BEFORE INSERT ON FD_AdvancedSearchRules BEGIN SELECT RAISE(ABORT, "
         "'disk is full'); END;");
    foods_->BeginNewAdvancedSearch();
    foods_->tblAdvancedSearch.setValue("S_NAME", "fat");
    foods_->tblAdvancedSearch.post();
    foods_->tblAdvancedSearchRules.append();
    foods_->tblAdvancedSearchRules.setValue("Field", "Name");
    foods_->tblAdvancedSearchRules.post();
    EXPECT_THROW(foods_->EndAdvancedSearchEdit(cookvale::EditEnd::Ok), db::Error);
    EXPECT_EQ(stored("SELECT count(*) FROM FD_AdvancedSearch"), 0) << "no search without its rules";
    // The edit is kept as it stood, for the dialog to show again.
    EXPECT_EQ(foods_->tblAdvancedSearch.value("S_NAME").asText(), "fat");
    EXPECT_EQ(foods_->tblAdvancedSearchRules.recordCount(), 1);

    // Cancel then drops it: nothing waits for a later apply.
    foods_->EndAdvancedSearchEdit(cookvale::EditEnd::Cancel);
    EXPECT_FALSE(foods_->tblAdvancedSearch.hasPendingChanges());
    EXPECT_TRUE(foods_->tblAdvancedSearch.isEmpty());

    // Or OK again once the disk takes writes: the search and its rules as typed.
    foods_->BeginNewAdvancedSearch();
    foods_->tblAdvancedSearch.setValue("S_NAME", "fat");
    foods_->tblAdvancedSearchRules.append();
    foods_->tblAdvancedSearchRules.setValue("Field", "Name");
    foods_->tblAdvancedSearchRules.post();
    EXPECT_THROW(foods_->EndAdvancedSearchEdit(cookvale::EditEnd::Ok), db::Error);
    rows("DROP TRIGGER full");
    foods_->EndAdvancedSearchEdit(cookvale::EditEnd::Ok);
    EXPECT_EQ(stored("SELECT count(*) FROM FD_AdvancedSearch"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM FD_AdvancedSearchRules"), 1);
}

TEST_F(Edits, EndingARecipeEditSavesByHowItBegan) {
    recipes_->BeginNewRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Soup");
    stagedIngredient("water");
    recipes_->EndRecipeEdit(cookvale::EditEnd::Ok);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients WHERE R_ID = 3"), 1);

    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    recipes_->BeginEditRecipe();
    recipes_->tblRecipeIngredientsAddEditOnly.first();
    recipes_->tblRecipeIngredientsAddEditOnly.remove();
    recipes_->EndRecipeEdit(cookvale::EditEnd::Ok);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients WHERE R_ID = 1"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients_Add"), 0);
    EXPECT_THROW(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok), db::Error)
        << "no edit is open any more";
}

TEST_F(Edits, ALinkIsPostedAtOnceAndAnUnlinkEmptiesEveryLinkField) {
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    recipes_->BeginEditRecipe();
    auto& rows = recipes_->tblRecipeIngredientsAddEditOnly;
    rows.last(); // 'apples', not linked
    recipes_->LinkIngredient(rows, {9003, 0.5, false, 3, 62.5});
    EXPECT_EQ(rows.state(), db::Cursor::State::Browse);
    EXPECT_EQ(rows.value("Linked").asText(), "YES");
    EXPECT_EQ(rows.value("NDB_FoodDesc").asText(), "Apples, raw");
    EXPECT_EQ(rows.value("NDB_Unit").asText(), "cup");
    EXPECT_EQ(rows.value("WeightInGram").asDouble(), 62.5);
    recipes_->LinkIngredient(rows, {1001, 75, true, std::nullopt, 75});
    EXPECT_EQ(rows.value("NDB_Weight_ID").asInt(), 3) << "no measure keeps the row's";
    EXPECT_TRUE(rows.value("NDB_ByGram").asBool());

    recipes_->UnlinkIngredient(rows);
    for (const char* f : {"NDB_No", "NDB_Quantity", "NDB_ByGram", "NDB_Weight_ID", "WeightInGram"})
        EXPECT_TRUE(rows.value(f).isNull()) << f;
    EXPECT_EQ(rows.value("Linked").asText(), "NO");
}

TEST_F(Edits, RelinkingAStoredIngredientWritesItAloneAndRefusesAMissingPosition) {
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    const std::string before = dump();
    for (int position : {0, 3}) {
        EXPECT_FALSE(recipes_->RelinkStoredIngredient(position, std::nullopt));
        EXPECT_EQ(prompt_.shown.back(),
                  "The recipe has no ingredient number " + std::to_string(position));
    }
    EXPECT_EQ(dump(), before);
    ASSERT_TRUE(
        recipes_->RelinkStoredIngredient(2, cookvale::IngredientLink{9003, 3, false, 3, 375}));
    EXPECT_EQ(stored("SELECT NDB_No FROM Recipe_Ingredients WHERE \"Ingredient Name\" = 'apples'"),
              9003);
    ASSERT_TRUE(recipes_->RelinkStoredIngredient(1, std::nullopt));
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients WHERE NDB_No IS NULL AND "
                     "WeightInGram IS NULL"),
              1);
    EXPECT_FALSE(recipes_->tblRecipeIngredients.hasPendingChanges());
}

} // namespace
