// SPDX-License-Identifier: MIT
#include "store_fixture.h"

#include "store/session.h"

#include <vector>

namespace {
std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.displayTextAt(i, field));
    return out;
}
} // namespace

using DataModules = StoreFixture;

TEST_F(DataModules, OpenOnAnEmptyDataFolder) {
    openModules();
    EXPECT_TRUE(foods_->qryFoodDescDisplay.isEmpty());
    EXPECT_TRUE(foods_->tblNutrDataDisplay.isOpen());
    EXPECT_FALSE(recipes_->qryRecipeDescDisplay.isOpen()) << "the first tree selection opens it";
    EXPECT_TRUE(recipes_->tblRecipeNutrDisplay.isOpen());
}

TEST_F(DataModules, AnExistingAliasWithAnotherPathWins) {
    auto other = program_ / "Elsewhere";
    datafolder::createEmpty(other);
    {
        db::Connection c((other / "cookvale.db").string());
        c.exec("INSERT INTO FOOD_DES VALUES (5, 100, 'Only here')");
    }
    session_ = std::make_unique<db::Session>(cookvale::makeSession());
    session_->addAlias(cookvale::kDatabaseAlias, "STANDARD", {"PATH=" + other.string()});
    foods_ = std::make_unique<cookvale::TDataModuleFoods>(*session_, program_.string(), prompt_);
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "Desc"), (std::vector<std::string>{"Only here"}));
}

TEST_F(DataModules, MissingDataFolderOrTableIsReportedWithTheEnginesText) {
    std::filesystem::remove_all(program_ / "Data");
    session_ = std::make_unique<db::Session>(cookvale::makeSession());
    EXPECT_THROW(cookvale::TDataModuleFoods(*session_, program_.string(), prompt_), db::Error);

    datafolder::createEmpty(program_ / "Data");
    rows("DROP TABLE WEIGHT");
    db::Session fresh = cookvale::makeSession();
    try {
        cookvale::TDataModuleFoods foods(fresh, program_.string(), prompt_);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no such table: WEIGHT"), std::string::npos)
            << e.what();
    }
}

TEST_F(DataModules, FoodDisplayFollowsTheFoodListWithLookupsAndMeasureFields) {
    sampleData();
    openModules();
    auto& list = foods_->qryFoodDescDisplay;
    EXPECT_EQ(column(list, "Desc"),
              (std::vector<std::string>{"Apples, frozen, raw", "Apples, raw", "Butter, salted",
                                        "Cheese, raw milk"}));
    auto& nutr = foods_->tblNutrDataDisplay;
    EXPECT_EQ(column(nutr, "NutrDesc"), (std::vector<std::string>{"Energy"}));
    list.next();
    EXPECT_EQ(column(nutr, "NutrDesc"), (std::vector<std::string>{"Protein", "Energy"}));
    EXPECT_EQ(column(nutr, "ValPerMeasure"), (std::vector<std::string>{"0", "0"}))
        << "no measure chosen yet";
    EXPECT_EQ(nutr.field("NutrDesc").displayLabel, "Nutrient Description");
    EXPECT_EQ(nutr.field("Nutr_Val").displayLabel, "Per 100g");
    list.next();
    EXPECT_EQ(column(nutr, "Nutr_Val"), (std::vector<std::string>{"0.85", "81.11", "717"}));
    EXPECT_EQ(column(foods_->tblWeightDisplay, "Msre_Desc"),
              (std::vector<std::string>{"pat", "tbsp"}));
    EXPECT_EQ(foods_->tblFoodDesc.valueAt(0, "FdGrp_Desc").asText(), "Dairy");
}

TEST_F(DataModules, PreferenceFilterReachesBothNutrientDisplays) {
    sampleData();
    rows("INSERT INTO Nutr_Preference VALUES (208)");
    openModules();
    foods_->qryFoodDescDisplay.next(); // the raw apples: protein and energy
    EXPECT_EQ(column(foods_->tblNutrDataDisplay, "NutrDesc"), (std::vector<std::string>{"Energy"}));
    recipes_->qryRecipeDescDisplay.open();
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 1));
    EXPECT_EQ(column(recipes_->tblRecipeNutrDisplay, "Nutr_Val"),
              (std::vector<std::string>{"500"}));
    EXPECT_EQ(column(recipes_->tblRecipeNutrDisplay, "Serve_Val"),
              (std::vector<std::string>{"125"}));

    // An empty preference list shows every nutrient.
    foods_->tblNutrPref.first();
    foods_->tblNutrPref.remove();
    foods_->tblNutrPref.applyUpdates();
    foods_->ApplyNutrientPreference();
    EXPECT_EQ(foods_->tblNutrDataDisplay.recordCount(), 2);
    EXPECT_EQ(recipes_->tblRecipeNutrDisplay.recordCount(), 2);
}

TEST_F(DataModules, RecipeDisplayShowsTypesIngredientsAndPerServeValues) {
    sampleData();
    openModules();
    auto& list = recipes_->qryRecipeDescDisplay;
    list.open();
    EXPECT_EQ(column(list, "Recipe Name"), (std::vector<std::string>{"Apple snack", "Tarte"}));
    EXPECT_TRUE(recipes_->tblRecipeNutrDisplay.isEmpty());
    EXPECT_EQ(list.displayText("CuisineDesc"), "French");
    list.next();
    EXPECT_EQ(column(recipes_->tblRecipeDesAndTypesDisplay, "TypeDesc"),
              (std::vector<std::string>{"Dessert"}));
    auto& ing = recipes_->tblRecipeIngredientsDisplay;
    EXPECT_EQ(column(ing, "NDB_FoodDesc"), (std::vector<std::string>{"Butter, salted", ""}));
    EXPECT_EQ(column(ing, "NDB_WeightDesc"), (std::vector<std::string>{"tbsp", "cup"}));
    EXPECT_EQ(column(recipes_->tblRecipeNutrDisplay, "Serve_Val"),
              (std::vector<std::string>{"2.5", "125"}));

    list.first(); // no serves: the per-serve value stays empty
    rows("INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (2, 203, 3)");
    recipes_->tblRecipeNutrDisplay.refresh();
    EXPECT_EQ(column(recipes_->tblRecipeNutrDisplay, "Serve_Val"), (std::vector<std::string>{""}));
}

TEST_F(DataModules, LinkedIsNoWhenTheFoodIsNullWhateverTheOtherLinkFields) {
    sampleData();
    openModules();
    auto& desc = recipes_->tblRecipeDesc;
    ASSERT_TRUE(desc.locate("R_ID", 1));
    EXPECT_EQ(column(recipes_->tblRecipeIngredients, "Linked"),
              (std::vector<std::string>{"YES", "NO"}));
}
