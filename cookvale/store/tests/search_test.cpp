// SPDX-License-Identifier: MIT
#include "store_fixture.h"

#include <vector>

namespace {

std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

class Searches : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        rows(R"(
            INSERT INTO FD_GROUP VALUES (100, 'Dairy'), (1100, 'Vegetables'), (1300, 'Beef');
            INSERT INTO FOOD_DES VALUES (1, 100, 'Milk, whole'), (2, 100, 'Buttermilk'), (3, 1300, 'Beef, raw'),
                                        (4, 1100, 'Carrots, raw'), (5, 1100, 'O''Brien potatoes 100%'),
                                        (6, 1100, 'Potatoes 1000');
            INSERT INTO NUT_DATA VALUES (1, 203, 3.2), (2, 203, 3.3), (3, 203, 21), (4, 203, 0.9), (5, 203, 2);
            INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French'), ('Thai');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Main Dish'), ('Main Course'), ('Dessert');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID) VALUES
                (1, 'Tarte', 1), (2, 'Curry', 2), (3, 'Boeuf', 1), (4, 'Apple''s pie', 1);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 2), (2, 3), (3, 1), (1, 3);
            INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID) VALUES ('butter', 1), ('coconut milk', 2), (NULL, 3);
            INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 203, 10), (2, 203, 30), (3, 203, 50);
        )");
        openModules();
    }

    // A saved search with its rules, stored as the dialogs would leave them.
    void savedSearch(db::Cursor& searches, db::Cursor& rules, int sid, const std::string& name,
                     std::vector<std::vector<std::string>> ruleRows) {
        searches.append();
        searches.setValue("SID", sid);
        searches.setValue("S_NAME", name);
        searches.post();
        for (auto& r : ruleRows) {
            rules.append();
            rules.setValue("Field", r[0]);
            rules.setValue("Condition", r[1]);
            rules.setValue("RValue", r[2]);
            rules.setValue("ExtraInfo", r[3]);
            rules.post();
        }
        searches.applyUpdates();
        rules.applyUpdates();
    }
    void foodSearch(int sid, const std::string& name, std::vector<std::vector<std::string>> r) {
        savedSearch(foods_->tblAdvancedSearch, foods_->tblAdvancedSearchRules, sid, name, std::move(r));
    }
    void recipeSearch(int sid, const std::string& name, std::vector<std::vector<std::string>> r) {
        savedSearch(recipes_->tblAdvancedSearch, recipes_->tblAdvancedSearchRules, sid, name, std::move(r));
    }
    Names foodList() { return column(foods_->qryFoodDescDisplay, "Desc"); }
    Names recipeList() { return column(recipes_->qryRecipeDescDisplay, "Recipe Name"); }
};

TEST_F(Searches, FoodListStatements) {
    foods_->ShowAllFoods();
    EXPECT_EQ(foodList(), (Names{"Beef, raw", "Buttermilk", "Carrots, raw", "Milk, whole",
                                 "O'Brien potatoes 100%", "Potatoes 1000"}));
    foods_->ShowFoodsOfGroup("Dairy");
    EXPECT_EQ(foodList(), (Names{"Buttermilk", "Milk, whole"}));
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "FdGrp_Desc"), (Names{"Dairy", "Dairy"}));
    foods_->ShowFoodsOfGroup("dairy");
    EXPECT_EQ(foodList(), Names{}) << "the group name must match exactly";
}

struct KeywordCase {
    const char* keyword;
    Names foods;
};

void PrintTo(const KeywordCase& c, std::ostream* os) { *os << '"' << c.keyword << '"'; }

class SimpleFoodSearch : public Searches, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(SimpleFoodSearch, MatchesTheKeywordLiterallyIgnoringCase) {
    foods_->RunSimpleSearch(GetParam().keyword);
    EXPECT_EQ(foodList(), GetParam().foods);
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, SimpleFoodSearch,
    ::testing::Values(KeywordCase{"milk", {"Buttermilk", "Milk, whole"}},
                      KeywordCase{"RAW", {"Beef, raw", "Carrots, raw"}},
                      KeywordCase{"O'Brien", {"O'Brien potatoes 100%"}},
                      KeywordCase{"100%", {"O'Brien potatoes 100%"}},
                      KeywordCase{"1_0", {}},
                      KeywordCase{"", {"Beef, raw", "Buttermilk", "Carrots, raw", "Milk, whole",
                                       "O'Brien potatoes 100%", "Potatoes 1000"}}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(Searches, FoodSavedSearchesCombineEveryRule) {
    foodSearch(1, "raw protein", {{"FoodName", "contains", "raw", ""}, {"Protein", ">", "20", "203"}});
    foodSearch(2, "dairy", {{"FoodGroup", "is", "Dairy", "100"}});
    foodSearch(3, "everything", {});
    foodSearch(4, "Dairy", {{"FoodName", "contains", "butter", ""}});
    foods_->RunAdvancedSearch("Raw Protein");
    EXPECT_EQ(foodList(), (Names{"Beef, raw"}));
    rows("UPDATE FD_GROUP SET FdGrp_Desc = 'Milk products' WHERE FdGrp_Cd = 100");
    foods_->RunAdvancedSearch("dairy");
    EXPECT_EQ(foodList(), (Names{"Buttermilk", "Milk, whole"})) << "by code, and the first of two names";
    foods_->RunAdvancedSearch("everything");
    EXPECT_EQ(foodList().size(), 6u);
    foods_->RunAdvancedSearch("nobody");
    EXPECT_EQ(foodList().size(), 6u) << "an unknown name leaves the list as it was";
}

TEST_F(Searches, AnInvalidNutrientRuleFailsTheListAndEmptiesIt) {
    foodSearch(1, "drop", {{"Protein", "> 0) OR (1=1", "1", "203"}});
    foodSearch(2, "word", {{"Protein", ">", "lots", "203"}});
    foodSearch(3, "key", {{"Protein", ">", "1", "x"}});
    for (const char* name : {"drop", "word", "key"}) {
        foods_->ShowAllFoods();
        EXPECT_THROW(foods_->RunAdvancedSearch(name), db::Error) << name;
        EXPECT_TRUE(foods_->qryFoodDescDisplay.isEmpty()) << name;
    }
}

TEST_F(Searches, RecipeListStatements) {
    recipes_->ShowAllRecipes();
    EXPECT_EQ(recipeList(), (Names{"Apple's pie", "Boeuf", "Curry", "Tarte"}));
    recipes_->ShowRecipesOfCuisine("French");
    EXPECT_EQ(recipeList(), (Names{"Apple's pie", "Boeuf", "Tarte"}));
    EXPECT_EQ(column(recipes_->qryRecipeDescDisplay, "Cuisine"), (Names{"French", "French", "French"}));
    recipes_->ShowRecipesOfType("Main Dish");
    EXPECT_EQ(recipeList(), (Names{"Boeuf", "Curry"}));
    recipes_->RunSimpleSearch("apple's");
    EXPECT_EQ(recipeList(), (Names{"Apple's pie"}));
}

TEST_F(Searches, RecipeSavedSearchRules) {
    recipeSearch(1, "mains", {{"RecipeType", "is", "main", ""}});
    recipeSearch(2, "french with butter", {{"RecipeCuisine", "is", "fren", ""}, {"Ingredients", "contains", "butt", ""}});
    recipeSearch(3, "any ingredient", {{"Ingredients", "contains", "", ""}});
    recipeSearch(4, "named later", {{"Protein", ">=", "30", "203"}, {"RecipeName", "contains", "ur", ""}});
    recipeSearch(5, "all", {});
    recipes_->RunAdvancedSearch("mains");
    EXPECT_EQ(recipeList(), (Names{"Curry", "Boeuf"})) << "storage order, no ORDER BY";
    recipes_->RunAdvancedSearch("french with butter");
    EXPECT_EQ(recipeList(), (Names{"Tarte"}));
    recipes_->RunAdvancedSearch("any ingredient");
    EXPECT_EQ(recipeList(), (Names{"Tarte", "Curry", "Boeuf"})) << "a null name reads as empty";
    recipes_->RunAdvancedSearch("named later");
    EXPECT_EQ(recipeList(), (Names{"Curry"}));
    recipes_->RunAdvancedSearch("all");
    EXPECT_EQ(recipeList().size(), 4u);
}

TEST_F(Searches, KeywordHistoryKeepsTwelveNewestFirst) {
    for (int i = 1; i <= 12; ++i) foods_->AddSimpleSearchKeyword("k" + std::to_string(i));
    EXPECT_EQ(foods_->GetSimpleSearchKeywords().front(), "k12");
    EXPECT_EQ(foods_->GetSimpleSearchKeywords().size(), 12u);
    foods_->AddSimpleSearchKeyword("K3");
    auto& k = foods_->GetSimpleSearchKeywords();
    EXPECT_EQ(k.size(), 12u) << "a repeated keyword replaces its entry";
    EXPECT_EQ(k.front(), "K3");
    EXPECT_EQ(k.back(), "k1");
    EXPECT_EQ(foods_->tblSimpleSearch.value("Keyword").asText(), "K3") << "the new keyword is current";
    foods_->AddSimpleSearchKeyword("new");
    EXPECT_EQ(foods_->GetSimpleSearchKeywords().back(), "k2") << "the oldest went";
    recipes_->AddSimpleSearchKeyword("soup");
    EXPECT_EQ(recipes_->GetSimpleSearchKeywords(), (Names{"soup"})) << "each side has its own";
    foods_->ClearSimpleSearchHistory();
    EXPECT_TRUE(foods_->GetSimpleSearchKeywords().empty());
}

TEST_F(Searches, SavedSearchNumbersAndDeletion) {
    foodSearch(4, "one", {{"FoodName", "contains", "a", ""}, {"FoodName", "contains", "b", ""}});
    foodSearch(7, "two", {{"FoodName", "contains", "c", ""}});
    EXPECT_EQ(foods_->GetAdvancedSearchNames(), (Names{"two", "one"}));
    auto& searches = foods_->tblAdvancedSearch;
    EXPECT_EQ(foods_->NewAdvancedSearchID(), 8);
    searches.append();
    searches.setValue("SID", 8);
    searches.post();
    EXPECT_EQ(foods_->NewAdvancedSearchID(), 9) << "a pending search counts on";
    searches.discardUpdates();

    ASSERT_TRUE(searches.locate("SID", 4));
    prompt_.answers = {false, true};
    foods_->DeleteAdvancedSearch();
    EXPECT_EQ(prompt_.shown.back(), "Confirmation!: Are you sure you want to delete [ one ]");
    EXPECT_FALSE(searches.hasPendingChanges());
    foods_->DeleteAdvancedSearch();
    EXPECT_EQ(foods_->GetAdvancedSearchNames(), (Names{"two"}));
    searches.applyUpdates();
    foods_->tblAdvancedSearchRules.applyUpdates();
    db::Connection c((program_ / "Data" / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    db::Statement st(c, "SELECT count(*) FROM FD_AdvancedSearchRules WHERE SID = 4");
    st.step();
    EXPECT_EQ(st.getInt(0), 0);
}
