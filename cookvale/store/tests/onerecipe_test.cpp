// SPDX-License-Identifier: MIT
// Showing, changing or deleting one recipe of many reads that recipe's row, not every recipe.
#include "store_fixture.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Extra recipes, so that reading every row instead of one would pass each case's bound many times
// over.
constexpr int kMoreRecipes = 500;

// Rows produced by statements that read Recipe_Des: the table cursors' reads and the lists'.
int g_recipeRows = 0;

// SQLite row-trace callback: for SQLITE_TRACE_ROW the third argument is the statement producing a
// row. Each row of a statement whose text reads from Recipe_Des counts once; the closing quote or
// trailing space keeps Recipe_DesAndTypes from matching. SQLite ignores the return value.
int countRecipeRows(unsigned, void*, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && (std::strstr(sql, "FROM \"Recipe_Des\"") || std::strstr(sql, "FROM Recipe_Des ")))
        ++g_recipeRows;
    return 0;
}

struct OneRecipeCase {
    const char* name;
    std::function<void(cookvale::TDataModuleRecipes&, ScriptedPrompt&)> act;
    // Upper bound on the rows countRecipeRows may count while act runs.
    int mostRowsRead;
    const char* storedCheck; // a count that must be 1 afterwards
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const OneRecipeCase& c, std::ostream* os) {
    *os << c.name;
}

class OneRecipe : public StoreFixture, public ::testing::WithParamInterface<OneRecipeCase> {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        sampleData();
        // The 500 inserts run in one transaction with keys 10 to 509 and names 'Dish 0' to 'Dish
        // 499', so key k is named 'Dish k-10'.
        std::string sql = "BEGIN;";
        for (int i = 0; i < kMoreRecipes; ++i)
            sql += "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\", Cuisine_ID) VALUES (" +
                   std::to_string(10 + i) + ", 'Dish " + std::to_string(i) + "', 1);";
        rows(sql + "COMMIT;");
        openModules();
        // The hook is set only after openModules, so reads done while the modules open are not
        // counted.
        sqlite3_trace_v2(foods_->database().connection().handle(), SQLITE_TRACE_ROW,
                         countRecipeRows, nullptr);
        // The counter is global and shared by every case, so it starts again at zero for each one.
        g_recipeRows = 0;
    }
    void TearDown() override {
        // Removes the hook (mask 0) before the fixture tears down. The check skips this when
        // foods_ was never set.
        if (foods_) sqlite3_trace_v2(foods_->database().connection().handle(), 0, nullptr, nullptr);
        StoreFixture::TearDown();
    }
};

TEST_P(OneRecipe, ReadsThatRecipeAlone) {
    const OneRecipeCase& k = GetParam();
    k.act(*recipes_, prompt_);
    EXPECT_LE(g_recipeRows, k.mostRowsRead) << "rows read from Recipe_Des";
    // The first column of storedCheck must be 1, which also covers queries written as count(*) =
    // 0.
    db::Statement check(foods_->database().connection(), k.storedCheck);
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.getInt(0), 1) << k.storedCheck;
}

const OneRecipeCase kCases[] = {
    {"ShowTheRecipeOfAKeyInTheList",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt&) {
         r.ShowAllRecipes();
         // Key 250 is the extra recipe with i = 250 - 10 = 240, hence 'Dish 240'.
         ASSERT_TRUE(r.qryRecipeDescDisplay.locate("R_ID", 250));
         EXPECT_EQ(r.qryRecipeDescDisplay.value("Recipe Name").asText(), "Dish 240");
         EXPECT_EQ(r.qryRecipeDescDisplay.value("CuisineDesc").asText(), "French");
         EXPECT_FALSE(r.qryRecipeDescDisplay.isEmpty());
     },
     1, "SELECT count(*) FROM Recipe_Des WHERE R_ID = 250"},
    {"AskTheEditedRecipeWhetherItIsEmpty",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt&) {
         EXPECT_FALSE(r.tblRecipeDesc.isEmpty());
         EXPECT_EQ(r.tblRecipeDesc.value("Recipe Name").asText(), "Tarte");
     },
     1, "SELECT count(*) FROM Recipe_Des WHERE R_ID = 1"},
    {"EditAndSaveARecipe",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt&) {
         // Editing and saving may read up to three rows.
         ASSERT_TRUE(r.tblRecipeDesc.locate("R_ID", 1));
         r.BeginEditRecipe();
         r.tblRecipeDesc.setValue("Recipe Name", "Tarte fine");
         r.SaveEditedRecipe();
     },
     3, "SELECT count(*) FROM Recipe_Des WHERE \"Recipe Name\" = 'Tarte fine'"},
    {"SaveANewRecipe",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt&) {
         // The new key is one past the largest stored key, 509, so it is 510.
         r.BeginNewRecipe();
         r.tblRecipeDesc.setValue("Recipe Name", "Crumble");
         r.SaveNewRecipe();
     },
     3, "SELECT count(*) FROM Recipe_Des WHERE \"Recipe Name\" = 'Crumble' AND R_ID = 510"},
    {"DeleteTheShownRecipe",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt& prompt) {
         r.ShowAllRecipes();
         ASSERT_TRUE(r.qryRecipeDescDisplay.locate("R_ID", 1));
         prompt.answers.push_back(true);
         r.DeleteRecipe();
     },
     3, "SELECT count(*) = 0 FROM Recipe_Des WHERE R_ID = 1"},
    {"RefuseToDeleteACuisineInUse",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt& prompt) {
         // The sample recipe uses French, so the deletion is refused without asking and the count
         // stays at 1.
         ASSERT_TRUE(r.tblRecipeCuisine.locate("Cuisine", db::Value("French")));
         r.DeleteCuisine();
         r.EndRecipeCategoryEdit(cookvale::RecipeCategory::Cuisines, cookvale::EditEnd::Ok);
         ASSERT_FALSE(prompt.shown.empty());
         EXPECT_EQ(prompt.shown.back(), "Can't Delete This Cuisine, one or more recipe is using "
                                        "it, modify or delete recipe(s) first");
     },
     1, "SELECT count(*) FROM Recipe_Cuisine WHERE Cuisine = 'French'"},
    {"DeleteACuisineNoRecipeUses",
     [](cookvale::TDataModuleRecipes& r, ScriptedPrompt& prompt) {
         // 'Thai' is inserted behind the cursor, so the refresh is needed before locate can find
         // it.
         r.database().connection().exec("INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('Thai')");
         r.tblRecipeCuisine.refresh();
         ASSERT_TRUE(r.tblRecipeCuisine.locate("Cuisine", db::Value("Thai")));
         prompt.answers.push_back(true);
         r.DeleteCuisine();
         r.EndRecipeCategoryEdit(cookvale::RecipeCategory::Cuisines, cookvale::EditEnd::Ok);
     },
     1, "SELECT count(*) = 0 FROM Recipe_Cuisine WHERE Cuisine = 'Thai'"},
};

// Gives each instantiated test the case's name as its suffix.
std::string oneRecipeCaseName(const testing::TestParamInfo<OneRecipeCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OneRecipe, ::testing::ValuesIn(kCases), oneRecipeCaseName);

// The list's index gives recipes of one name in the order of their keys, in its first screenful
// and after it alike, whatever order they were stored in.
TEST_F(StoreFixture, RecipesOfOneNameKeepTheOrderOfTheirKeys) {
    std::string sql = "BEGIN;";
    // Because 37 and 97 share no factor, (i * 37) % 97 + 1 gives 90 distinct keys in 1..97, stored
    // out of order: 1, 38, 75, 15 and so on.
    for (int i = 0; i < 90; ++i)
        sql += "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (" +
               std::to_string((i * 37) % 97 + 1) + ", 'Soup');";
    rows(sql + "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (500, 'Apple'), (400, "
               "'Zucchini'); COMMIT;");
    openModules();
    recipes_->ShowAllRecipes();
    auto& list = recipes_->qryRecipeDescDisplay;
    ASSERT_EQ(list.recordCount(), 92);
    // 'Apple' sorts first and 'Zucchini' last whatever their keys. The 90 'Soup' rows fill
    // positions 1 to 90 and must rise by key.
    EXPECT_EQ(list.valueAt(0, "R_ID").asInt(), 500);
    EXPECT_EQ(list.valueAt(91, "R_ID").asInt(), 400);
    for (int i = 2; i < 91; ++i)
        EXPECT_LT(list.valueAt(i - 1, "R_ID").asInt(), list.valueAt(i, "R_ID").asInt()) << i;
}

} // namespace
