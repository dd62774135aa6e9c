// SPDX-License-Identifier: MIT
#include "store_fixture.h"

#include <optional>
#include <vector>

namespace {

// Reads one field of every record, by index, as text and in the cursor's own order, so the tests
// compare both the rows and their order; an empty cursor gives an empty vector.
std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

// Fixture that stores a small set of foods and recipes before the modules open, so that every
// query the modules open already sees these rows.
class Searches : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The doubled quote stores O'Brien. Food 6 has no NUT_DATA row, so no nutrient rule can
        // match it. Recipe 4 has no type, ingredient or nutrient rows, and recipe 3's only
        // ingredient has a NULL name. The cuisine and type rows take ids in insertion order:
        // French 1 and Thai 2; Main Dish 1, Main Course 2 and Dessert 3.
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
        // Opened only after the rows are in, so the modules read a filled database.
        openModules();
    }

    // A saved search with its rules, stored as the dialogs would leave them.
    void savedSearch(db::Cursor& searches, db::Cursor& rules, int sid, const std::string& name,
                     std::vector<std::vector<std::string>> ruleRows) {
        // Every rule row must hold four entries, read by index as Field, Condition, RValue and
        // ExtraInfo; a shorter row reads out of range. No SID is set on the rule rows here.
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
        // The search row is written before its rules, and only here; until then both tables hold
        // pending changes.
        searches.applyUpdates();
        rules.applyUpdates();
    }
    // Routes the search into the foods module's saved-search tables.
    void foodSearch(int sid, const std::string& name, std::vector<std::vector<std::string>> r) {
        savedSearch(foods_->tblAdvancedSearch, foods_->tblAdvancedSearchRules, sid, name,
                    std::move(r));
    }
    // Same as foodSearch, but for the recipes module's tables.
    void recipeSearch(int sid, const std::string& name, std::vector<std::vector<std::string>> r) {
        savedSearch(recipes_->tblAdvancedSearch, recipes_->tblAdvancedSearchRules, sid, name,
                    std::move(r));
    }
    // The food names the display query currently shows, in display order.
    Names foodList() { return column(foods_->qryFoodDescDisplay, "Desc"); }
    // The recipe names the display query currently shows, in display order.
    Names recipeList() { return column(recipes_->qryRecipeDescDisplay, "Recipe Name"); }
};

// The lists come sorted by name, not by key: keys 3, 2, 4, 1, 5, 6 give Beef, Buttermilk, Carrots,
// Milk, O'Brien, Potatoes.
TEST_F(Searches, FoodListStatements) {
    foods_->ShowAllFoods();
    EXPECT_EQ(foodList(), (Names{"Beef, raw", "Buttermilk", "Carrots, raw", "Milk, whole",
                                 "O'Brien potatoes 100%", "Potatoes 1000"}));
    foods_->ShowFoodsOfGroup("Dairy");
    EXPECT_EQ(foodList(), (Names{"Buttermilk", "Milk, whole"}));
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "FdGrp_Desc"), (Names{"Dairy", "Dairy"}));
    foods_->ShowFoodsOfGroup("dairy");
    // The stored group is 'Dairy', so the lower-case name finds nothing and the list is left
    // empty.
    EXPECT_EQ(foodList(), Names{}) << "the group name must match exactly";
    EXPECT_TRUE(foods_->ShowFood(3));
    EXPECT_EQ(foodList(), Names{"Beef, raw"});
    // A missing key returns false and still replaces the list, leaving it empty rather than
    // keeping the previous food.
    EXPECT_FALSE(foods_->ShowFood(999));
    EXPECT_EQ(foodList(), Names{});
}

// One keyword and the food names it must list, in display order.
struct KeywordCase {
    const char* keyword;
    Names foods;
};

// Lets the test framework print a failing case as its quoted keyword.
void PrintTo(const KeywordCase& c, std::ostream* os) {
    *os << '"' << c.keyword << '"';
}

// Combines the Searches data with one KeywordCase per test instance.
class SimpleFoodSearch : public Searches, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(SimpleFoodSearch, MatchesTheKeywordLiterallyIgnoringCase) {
    foods_->RunSimpleSearch(GetParam().keyword);
    EXPECT_EQ(foodList(), GetParam().foods);
}

// "100%" must not match "Potatoes 1000", and "1_0" must not match "1000", so % and _ are taken
// literally rather than as LIKE wildcards. The empty keyword lists all six foods. Test names are
// built from the index as Case0 to Case5 because the keywords hold characters that test names
// cannot.
INSTANTIATE_TEST_SUITE_P(
    Keywords, SimpleFoodSearch,
    ::testing::Values(KeywordCase{"milk", {"Buttermilk", "Milk, whole"}},
                      KeywordCase{"RAW", {"Beef, raw", "Carrots, raw"}},
                      KeywordCase{"O'Brien", {"O'Brien potatoes 100%"}},
                      KeywordCase{"100%", {"O'Brien potatoes 100%"}}, KeywordCase{"1_0", {}},
                      KeywordCase{"",
                                  {"Beef, raw", "Buttermilk", "Carrots, raw", "Milk, whole",
                                   "O'Brien potatoes 100%", "Potatoes 1000"}}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// Rules are combined with AND. "raw" alone gives Beef (21) and Carrots (0.9); Protein > 20, with
// ExtraInfo 203 as the nutrient number, then leaves only Beef.
TEST_F(Searches, FoodSavedSearchesCombineEveryRule) {
    foodSearch(1, "raw protein",
               {{"FoodName", "contains", "raw", ""}, {"Protein", ">", "20", "203"}});
    foodSearch(2, "dairy", {{"FoodGroup", "is", "Dairy", "100"}});
    foodSearch(3, "everything", {});
    foodSearch(4, "Dairy", {{"FoodName", "contains", "butter", ""}});
    // The name lookup ignores case: "Raw Protein" finds the search stored as "raw protein".
    foods_->RunAdvancedSearch("Raw Protein");
    EXPECT_EQ(foodList(), (Names{"Beef, raw"}));
    // Renames group 100, so the rule can only still match by the code in its ExtraInfo, not by its
    // RValue text.
    rows("UPDATE FD_GROUP SET FdGrp_Desc = 'Milk products' WHERE FdGrp_Cd = 100");
    foods_->RunAdvancedSearch("dairy");
    // Two searches are named "dairy" and "Dairy". SID 2 is the one used: SID 4's rule would list
    // only Buttermilk.
    EXPECT_EQ(foodList(), (Names{"Buttermilk", "Milk, whole"}))
        << "by code, and the first of two names";
    foods_->RunAdvancedSearch("everything");
    EXPECT_EQ(foodList().size(), 6u);
    // With no search of that name, the previous six-row list stays.
    foods_->RunAdvancedSearch("nobody");
    EXPECT_EQ(foodList().size(), 6u) << "an unknown name leaves the list as it was";
}

// A rule value is used whole or not at all: anything but a plain decimal number in a number
// rule, or a text the engine would cut short, fails the list instead of showing other rows.
TEST_F(Searches, RuleValuesAreReadStrictly) {
    using namespace std::string_literals;
    // One rule row run as a saved search on its own, with the names it must list.
    struct Case {
        std::vector<std::string> rule; // Field, Condition, RValue, ExtraInfo
        std::optional<Names> foods;    // nothing: the search fails and the list is empty
    };
    // Rejected values include an operator carrying extra text, words, nan, inf, an overflowing
    // exponent, hex forms, a fractional or non-numeric ExtraInfo, trailing or inner garbage, empty
    // text and embedded NUL bytes. Accepted are surrounding spaces, an exponent (2e1 = 20), a
    // leading + and a leading or trailing point. For example, >= +3.3 keeps Beef (21) and
    // Buttermilk (3.3) but not Milk (3.2), and < .95 keeps only Carrots (0.9).
    const std::vector<Case> cases = {
        {{"Protein", "> 0) OR (1=1", "1", "203"}, {}},
        // A well-formed statement that would list every food: only the operator check stops it.
        {{"Protein", "> 0 OR 1=1 OR Nutr_Val >", "1", "203"}, {}},
        {{"Protein", ">", "lots", "203"}, {}},
        {{"Protein", ">", "1", "x"}, {}},
        {{"Protein", ">", "nan", "203"}, {}},
        {{"Protein", "<", "inf", "203"}, {}},
        {{"Protein", "<", "1e999", "203"}, {}},
        {{"Protein", ">", "0x1E", "203"}, {}},
        {{"Protein", ">", "20", "0xCB"}, {}},
        {{"Protein", ">", "20", "203.5"}, {}},
        {{"Protein", ">", "30abc", "203"}, {}},
        {{"Protein", ">", "", "203"}, {}},
        {{"Protein", ">", "3 0", "203"}, {}},
        {{"Protein", ">", "20\0"s + "0", "203"}, {}},
        {{"FoodGroup", "is", "Dairy", "1e2x"}, {}},
        {{"FoodName", "contains", "mi\0lk"s, ""}, {}},
        {{"Protein", ">", " 20 ", "203"}, Names{"Beef, raw"}},
        {{"Protein", ">", "2e1", "203"}, Names{"Beef, raw"}},
        {{"Protein", ">=", "+3.3", "203"}, Names{"Beef, raw", "Buttermilk"}},
        {{"Protein", "<", "1.", "203"}, Names{"Carrots, raw"}},
        {{"Protein", "<", ".95", "203"}, Names{"Carrots, raw"}},
        {{"FoodGroup", "is", "Dairy", "100"}, Names{"Buttermilk", "Milk, whole"}},
    };
    // Each case gets its own SID and a unique name, so each lookup finds only that case's rule.
    int sid = 0;
    for (const Case& c : cases) {
        ++sid;
        std::string name = "rule " + std::to_string(sid);
        foodSearch(sid, name, {c.rule});
        // Fills the list first, so the empty check after a throw shows that the failed search
        // cleared the list rather than leaving the old rows.
        foods_->ShowAllFoods();
        if (c.foods) {
            foods_->RunAdvancedSearch(name);
            EXPECT_EQ(foodList(), *c.foods) << c.rule[0] << " " << c.rule[2] << " " << c.rule[3];
        } else {
            // A rejected value surfaces as db::Error from the run itself.
            EXPECT_THROW(foods_->RunAdvancedSearch(name), db::Error)
                << c.rule[0] << " " << c.rule[2] << " " << c.rule[3];
            EXPECT_TRUE(foods_->qryFoodDescDisplay.isEmpty()) << c.rule[2];
        }
    }
}

// Sorted by name, so "Apple's pie" comes first. Cuisine 1 holds recipes 1, 3 and 4, and type 1
// holds recipes 2 and 3.
TEST_F(Searches, RecipeListStatements) {
    recipes_->ShowAllRecipes();
    EXPECT_EQ(recipeList(), (Names{"Apple's pie", "Boeuf", "Curry", "Tarte"}));
    recipes_->ShowRecipesOfCuisine("French");
    EXPECT_EQ(recipeList(), (Names{"Apple's pie", "Boeuf", "Tarte"}));
    EXPECT_EQ(column(recipes_->qryRecipeDescDisplay, "Cuisine"),
              (Names{"French", "French", "French"}));
    recipes_->ShowRecipesOfType("Main Dish");
    EXPECT_EQ(recipeList(), (Names{"Boeuf", "Curry"}));
    // The keyword search on recipes also ignores case and takes the single quote literally.
    recipes_->RunSimpleSearch("apple's");
    EXPECT_EQ(recipeList(), (Names{"Apple's pie"}));
}

// In these recipe rules, "is" with "main" or "fren" still matches Main Dish, Main Course and
// French, so the condition takes part of a name regardless of case.
TEST_F(Searches, RecipeSavedSearchRules) {
    recipeSearch(1, "mains", {{"RecipeType", "is", "main", ""}});
    recipeSearch(2, "french with butter",
                 {{"RecipeCuisine", "is", "fren", ""}, {"Ingredients", "contains", "butt", ""}});
    recipeSearch(3, "any ingredient", {{"Ingredients", "contains", "", ""}});
    recipeSearch(4, "named later",
                 {{"Protein", ">=", "30", "203"}, {"RecipeName", "contains", "ur", ""}});
    recipeSearch(5, "all", {});
    recipes_->RunAdvancedSearch("mains");
    // Boeuf has both main types but is listed once.
    EXPECT_EQ(recipeList(), (Names{"Curry", "Boeuf"})) << "storage order, no ORDER BY";
    recipes_->RunAdvancedSearch("french with butter");
    EXPECT_EQ(recipeList(), (Names{"Tarte"}));
    // An empty "contains" keeps every recipe that has an ingredient row, NULL name included.
    // Apple's pie has none, so it is left out.
    recipes_->RunAdvancedSearch("any ingredient");
    EXPECT_EQ(recipeList(), (Names{"Tarte", "Curry", "Boeuf"})) << "a null name reads as empty";
    // Protein >= 30 keeps Curry (30) and Boeuf (50); "ur" then keeps Curry, whatever the order of
    // the rules.
    recipes_->RunAdvancedSearch("named later");
    EXPECT_EQ(recipeList(), (Names{"Curry"}));
    recipes_->RunAdvancedSearch("all");
    // A search with no rules lists all four recipes.
    EXPECT_EQ(recipeList().size(), 4u);
}

// The history holds at most twelve keywords, newest first.
TEST_F(Searches, KeywordHistoryKeepsTwelveNewestFirst) {
    for (int i = 1; i <= 12; ++i) foods_->AddSimpleSearchKeyword("k" + std::to_string(i));
    EXPECT_EQ(foods_->GetSimpleSearchKeywords().front(), "k12");
    EXPECT_EQ(foods_->GetSimpleSearchKeywords().size(), 12u);
    // "K3" replaces the entry "k3" even though its case differs, so the count stays at twelve and
    // nothing else is dropped.
    foods_->AddSimpleSearchKeyword("K3");
    auto& k = foods_->GetSimpleSearchKeywords();
    EXPECT_EQ(k.size(), 12u) << "a repeated keyword replaces its entry";
    EXPECT_EQ(k.front(), "K3");
    EXPECT_EQ(k.back(), "k1");
    EXPECT_EQ(foods_->tblSimpleSearch.value("Keyword").asText(), "K3")
        << "the new keyword is current";
    // A thirteenth distinct keyword pushes out the oldest, k1, so the last entry becomes k2.
    foods_->AddSimpleSearchKeyword("new");
    EXPECT_EQ(foods_->GetSimpleSearchKeywords().back(), "k2") << "the oldest went";
    // The recipes module keeps a separate history, which the foods' twelve entries do not reach.
    recipes_->AddSimpleSearchKeyword("soup");
    EXPECT_EQ(recipes_->GetSimpleSearchKeywords(), (Names{"soup"})) << "each side has its own";
    foods_->ClearSimpleSearchHistory();
    EXPECT_TRUE(foods_->GetSimpleSearchKeywords().empty());
}

// The history holds text every reader can take: other bytes are searched but never stored.
TEST_F(Searches, KeywordHistoryKeepsValidUtf8Only) {
    using namespace std::string_literals;
    // Each of these byte strings is refused, so the history stays empty after every one.
    for (const std::string& bad :
         {"cr\xE8me"s, "\xC3"s, "\xC0\xAF"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s, "a\0b"s}) {
        foods_->AddSimpleSearchKeyword(bad);
        EXPECT_TRUE(foods_->GetSimpleSearchKeywords().empty()) << bad;
    }
    // Accented and four-byte characters are kept as given.
    foods_->AddSimpleSearchKeyword("cr\u00e8me \U0001F600");
    EXPECT_EQ(foods_->GetSimpleSearchKeywords(), (Names{"cr\u00e8me \U0001F600"}));
    // A lone byte still runs as a search without throwing; no food here contains it, so the list
    // is empty.
    foods_->RunSimpleSearch("\xE8");
    EXPECT_TRUE(foodList().empty());
}

// The names come back with SID 7 before SID 4.
TEST_F(Searches, SavedSearchNumbersAndDeletion) {
    foodSearch(4, "one", {{"FoodName", "contains", "a", ""}, {"FoodName", "contains", "b", ""}});
    foodSearch(7, "two", {{"FoodName", "contains", "c", ""}});
    EXPECT_EQ(foods_->GetAdvancedSearchNames(), (Names{"two", "one"}));
    auto& searches = foods_->tblAdvancedSearch;
    // The next ID is the highest SID plus one: 7 + 1 = 8.
    EXPECT_EQ(foods_->NewAdvancedSearchID(), 8);
    searches.append();
    searches.setValue("SID", 8);
    searches.post();
    // A posted but unapplied row with SID 8 already raises the next ID to 9. discardUpdates then
    // removes it before the deletions.
    EXPECT_EQ(foods_->NewAdvancedSearchID(), 9) << "a pending search counts on";
    searches.discardUpdates();

    // Deletion acts on the current row, so SID 4 must be located first.
    ASSERT_TRUE(searches.locate("SID", 4));
    // The first prompt is answered no and the second yes.
    prompt_.answers = {false, true};
    foods_->DeleteAdvancedSearch();
    // The prompt names the search, and declining leaves nothing pending.
    EXPECT_EQ(prompt_.shown.back(), "Confirmation!: Are you sure you want to delete [ one ]");
    EXPECT_FALSE(searches.hasPendingChanges());
    foods_->DeleteAdvancedSearch();
    EXPECT_EQ(foods_->GetAdvancedSearchNames(), (Names{"two"}));
    searches.applyUpdates();
    foods_->tblAdvancedSearchRules.applyUpdates();
    // Reads the file through a separate read-only connection, so the count reflects what was
    // written to disk: the two rules of SID 4 went with their search.
    db::Connection c((program_ / "Data" / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    db::Statement st(c, "SELECT count(*) FROM FD_AdvancedSearchRules WHERE SID = 4");
    st.step();
    EXPECT_EQ(st.getInt(0), 0);
}

// Keyword searches of three characters or more go through the trigram indexes; they must give
// exactly the rows, in the order, that a scan of the table gives.
class IndexedKeywordSearch : public StoreFixture {
protected:
    // Adds NULL and empty names, duplicate names, mixed case, accents, LIKE wildcards, quotes and
    // backslashes.
    void SetUp() override {
        StoreFixture::SetUp();
        const std::vector<std::string> names = {
            "Milk, whole", "MILK, skim", "Buttermilk", "Milk, whole", "Cr\u00e8me fra\u00eeche",
            "CR\u00c8ME br\u00fbl\u00e9e", "Creme caramel", "O'Brien potatoes 100%",
            "Potatoes 1000", "Potatoes 1_0 x", "Potatoes 1x0", "Say \"cheese\"", "back\\slash pie",
            "ab", "a", "Tea 50% off", "Raw_honey", "Rawhoney", "\u00c9clair",
            "\u00e9clair au caf\u00e9",
            // Letters whose case folds to ASCII ones (Kelvin sign, long s): LIKE keeps them apart.
            "\u212Aiwi", "Kiwi", "Gla\u017F\u017Fe", "Glasse"};
        std::string foods = "INSERT INTO FOOD_DES VALUES (900, 100, NULL), (901, 100, '')";
        std::string recipes =
            "INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (900, NULL), (901, '')";
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string quoted = "'";
            // Doubles single quotes so each name is a valid SQL string literal.
            for (char c : names[i]) quoted += c == '\'' ? std::string("''") : std::string(1, c);
            quoted += "'";
            // Keys out of name order, so that the order of the rows comes from the sort.
            std::string key = std::to_string(500 - 7 * static_cast<int>(i));
            foods += ", (" + key + ", 100, " + quoted + ")";
            recipes += ", (" + key + ", " + quoted + ")";
        }
        // Both inserts run as one batch before the modules open.
        rows(foods + ";" + recipes + ";");
        openModules();
    }

    // Runs the same keyword on foods and recipes and returns each list's keys joined by commas, so
    // comparing results compares both the rows and their order.
    std::vector<std::string> results(const std::string& keyword) {
        foods_->RunSimpleSearch(keyword);
        recipes_->RunSimpleSearch(keyword);
        auto keys = [](db::Cursor& c, const char* key) {
            std::string out;
            for (int i = 0; i < c.recordCount(); ++i) out += c.valueAt(i, key).asText() + ",";
            return out;
        };
        return {keys(foods_->qryFoodDescDisplay, "NDB_No"),
                keys(recipes_->qryRecipeDescDisplay, "R_ID")};
    }
};

TEST_F(IndexedKeywordSearch, GivesTheRowsAndOrderOfAScan) {
    const std::vector<std::string> keywords = {
        "milk",      "MILK",       "Milk, w",    "ilk",        "mi",           "m",
        "",          "cr\u00e8me", "CR\u00c8ME", "cr\u00c8me", "creme",        "\u00e8me",
        "100%",      "0%",         "%",          "%%%",        "1_0",          "_",
        "___",       "O'Brien",    "'br",        "'",          "\"cheese\"",   "\"",
        "k\\s",      "\\",         "raw_",       "w_h",        "\u00e9cl",     "\u00c9CL",
        "caf\u00e9", " pie",       "es 1",       "zzz",        "ab",           "Potatoes 1000",
        "kiw",       "KIWI",       "\u212Aiw",   "lass",       "a\u017F\u017F"};
    std::vector<std::vector<std::string>> indexed;
    for (const auto& k : keywords) {
        indexed.push_back(results(k));
        std::size_t characters = 0;
        for (char c : k) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Whether the index was used is read from the generated SQL.
        bool usesIndex = foods_->qryFoodDescDisplay.sql().find("MATCH") != std::string::npos;
        EXPECT_EQ(usesIndex, characters >= 3) << k;
    }
    // "milk" gives Buttermilk 486, MILK, skim 493, then the two "Milk, whole" rows as 479 and 500.
    EXPECT_EQ(indexed[0][0], "486,493,479,500,") << "two foods of one name keep their key order";
    // Without the indexes every keyword is a scan.
    foods_->database().connection().exec(
        "DROP TABLE FOOD_DES_Search; DROP TABLE Recipe_Des_Search;");
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        EXPECT_EQ(results(keywords[i]), indexed[i]) << keywords[i];
        EXPECT_EQ(foods_->qryFoodDescDisplay.sql().find("MATCH"), std::string::npos);
    }
}

// A data folder made before the search indexes existed gets them when the modules first open
// it: filled with the rows it holds, kept in step from then on, and made once.
TEST_F(StoreFixture, OldDataFolderGetsTheSearchIndexesOnFirstOpen) {
    rows(R"(
        DROP INDEX FOOD_DES_Name_Index; DROP INDEX NUT_DATA_Nutr_Index;
        DROP INDEX Recipe_Des_List_Index; DROP INDEX Recipe_Des_Cuisine_Index;
        DROP INDEX Recipe_Ingredients_NDB_Index; DROP INDEX Recipe_DesAndTypes_Type_Index;
        DROP TABLE FOOD_DES_Search; DROP TABLE Recipe_Des_Search;
        DROP TRIGGER FOOD_DES_Search_Insert; DROP TRIGGER FOOD_DES_Search_Delete;
        DROP TRIGGER FOOD_DES_Search_Update; DROP TRIGGER Recipe_Des_Search_Insert;
        DROP TRIGGER Recipe_Des_Search_Delete; DROP TRIGGER Recipe_Des_Search_Update;)");
    sampleData();
    openModules();
    // Returns the first column of the first row as an integer.
    auto count = [&](const std::string& sql) {
        db::Statement st(foods_->database().connection(), sql);
        st.step();
        return st.getInt(0);
    };
    // Eight named indexes and tables, plus six triggers matching *_Search_*. The type test keeps
    // any other objects whose names contain _Search_ out of the count.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name IN ('FOOD_DES_Name_Index', "
                    "'NUT_DATA_Nutr_Index', 'Recipe_Des_List_Index', 'Recipe_Des_Cuisine_Index', "
                    "'Recipe_Ingredients_NDB_Index', 'Recipe_DesAndTypes_Type_Index', "
                    "'FOOD_DES_Search', 'Recipe_Des_Search') "
                    "OR (type = 'trigger' AND name GLOB '*_Search_*')"),
              8 + 6);
    // Joins the detail column (index 3) of each query-plan step, one per line.
    const auto planOf = [&](const std::string& sql) {
        db::Statement plan(foods_->database().connection(), "EXPLAIN QUERY PLAN " + sql);
        std::string steps;
        while (plan.step()) steps += plan.getText(3) + "\n";
        return steps;
    };
    // The recipes that use a food are found through it, not by reading every ingredient.
    const std::string byFood = planOf("SELECT DISTINCT R_ID FROM Recipe_Ingredients "
                                      "WHERE NDB_No = 1001 ORDER BY R_ID");
    EXPECT_NE(byFood.find("Recipe_Ingredients_NDB_Index"), std::string::npos) << byFood;
    // Whether a type is in use, before it is deleted, the same way.
    const std::string byType = planOf(cookvale::TDataModuleRecipes::kTypeInUse);
    EXPECT_NE(byType.find("Recipe_DesAndTypes_Type_Index"), std::string::npos) << byType;
    // Three characters, so the index is used, and it already holds the rows stored before the
    // first open.
    foods_->RunSimpleSearch("UTT");
    ASSERT_NE(foods_->qryFoodDescDisplay.sql().find("MATCH"), std::string::npos);
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "Desc"), Names{"Butter, salted"})
        << "rows stored before";
    recipes_->RunSimpleSearch("snack");
    EXPECT_EQ(column(recipes_->qryRecipeDescDisplay, "Recipe Name"), Names{"Apple snack"});
    // Stored after the open, so only the triggers can put this row into the index.
    foods_->database().connection().exec("INSERT INTO FOOD_DES VALUES (1003, 100, 'Buttermilk')");
    foods_->RunSimpleSearch("utter");
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "Desc"), (Names{"Butter, salted", "Buttermilk"}))
        << "rows stored after";

    // SQLite raises schema_version on any schema change, so an equal value after reopening means
    // the second open created nothing.
    const auto schemaVersion = count("PRAGMA schema_version");
    recipes_.reset();
    foods_.reset();
    openModules();
    EXPECT_EQ(count("PRAGMA schema_version"), schemaVersion) << "a second open changes nothing";
}

// A list longer than a screenful is counted from the index and read a screenful first: the
// count, the first rows and the whole list are still exactly what a scan gives, whichever way
// the first rows are found.
TEST_F(StoreFixture, LongKeywordListsGiveTheRowsOfAScan) {
    // 900 foods plus Stew. Every i % 3 == 0 is upper case, every i % 10 == 0 holds "1x0" instead
    // of "1_0", i % 450 gives each number twice, and the keys fall by 13.
    std::string foods = "INSERT INTO FOOD_DES VALUES (1, 100, 'Stew')";
    for (int i = 0; i < 900; ++i) {
        // Names spread over the alphabet and keys out of name order; in every tenth the "_" a
        // LIKE without its escape would take for any character is another one.
        const std::string word =
            std::string(i % 3 ? "raw" : "RAW") + (i % 10 == 0 ? " 1x0" : " 1_0");
        // The first letter steps by 7 through the alphabet, spreading the names across it.
        const std::string name = std::string(1, static_cast<char>('A' + (i * 7) % 26)) + " food " +
                                 std::to_string(i % 450) + ", " + word;
        foods += ", (" + std::to_string(100000 - i * 13) + ", 100, '" + name + "')";
    }
    rows(foods + ";");
    openModules();
    auto& list = foods_->qryFoodDescDisplay;
    // Long enough to walk the name index for the first rows, then shorter ones that sort.
    for (const std::string keyword : {"raw", "w 1_0", "1x0", "food 4"}) {
        db::Statement scan(foods_->database().connection(),
                           "SELECT \"Desc\" FROM FOOD_DES WHERE LOWER(\"Desc\") LIKE ? ESCAPE '\\' "
                           "ORDER BY \"Desc\" COLLATE FOLD, NDB_No");
        // Only "w 1_0" needs its underscore escaped for LIKE; the other keywords hold no wildcard
        // or backslash.
        scan.bind(1, db::Value("%" + std::string(keyword == "w 1_0" ? "w 1\\_0" : keyword) + "%"));
        Names expected;
        while (scan.step()) expected.push_back(scan.getText(0));
        // Each keyword must match more than 64 rows, so every one yields a long list.
        ASSERT_GT(expected.size(), 64u) << keyword;

        foods_->RunSimpleSearch(keyword);
        ASSERT_NE(list.sql().find("MATCH"), std::string::npos);
        // The count must equal the scan's count exactly.
        EXPECT_EQ(list.recordCount(), static_cast<int>(expected.size())) << keyword;
        // The first screenful came with the count: names changed now are not in it (a first
        // read that missed rows would read the rest, and show the change).
        auto& conn = foods_->database().connection();
        // Renames every food inside an open transaction on the same connection. The first 30 rows
        // must still show the old names, which proves they were read together with the count.
        conn.exec("BEGIN; UPDATE FOOD_DES SET \"Desc\" = 'changed';");
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(list.valueAt(i, "Desc").asText(), expected[static_cast<std::size_t>(i)])
                << keyword << " " << i;
        // Rolls the names back before the whole list is read, so it must then equal the scan.
        conn.exec("ROLLBACK;");
        EXPECT_EQ(column(list, "Desc"), expected) << keyword;
    }
}

// A folder whose keyword indexes are of an older shape (one that folds case itself, so its
// matches needed a second test) gets them built again: the searches trust what they find.
TEST_F(StoreFixture, OldShapeKeywordIndexesAreBuiltAgain) {
    // The old shape has no case_sensitive option and only an insert trigger, so it holds all three
    // rows.
    rows(R"(
        DROP TABLE FOOD_DES_Search; DROP TRIGGER FOOD_DES_Search_Insert; DROP TRIGGER FOOD_DES_Search_Delete;
        DROP TRIGGER FOOD_DES_Search_Update;
        CREATE VIRTUAL TABLE FOOD_DES_Search USING fts5(
          "Desc", content = 'FOOD_DES', content_rowid = 'NDB_No', tokenize = 'trigram');
        CREATE TRIGGER FOOD_DES_Search_Insert AFTER INSERT ON FOOD_DES BEGIN
          INSERT INTO FOOD_DES_Search (rowid, "Desc") VALUES (new.NDB_No, new."Desc");
        END;
        INSERT INTO FD_GROUP VALUES (100, 'Dairy');
        INSERT INTO FOOD_DES VALUES (1, 100, 'Butter'), (2, 100, 'Kiwi butter'), (3, 100, 'Kiwi');)");
    openModules();
    db::Statement def(foods_->database().connection(),
                      "SELECT sql FROM sqlite_master WHERE name = 'FOOD_DES_Search'");
    ASSERT_TRUE(def.step());
    // Reopening replaced the table with the case-sensitive definition.
    EXPECT_NE(def.getText(0).find("case_sensitive 1"), std::string::npos);
    foods_->RunSimpleSearch("KIW");
    ASSERT_NE(foods_->qryFoodDescDisplay.sql().find("MATCH"), std::string::npos);
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "Desc"), Names{"Kiwi"});
    // The old shape had no update trigger, so keeping the index in step after this update relies
    // on the rebuilt triggers.
    foods_->database().connection().exec(
        "UPDATE FOOD_DES SET \"Desc\" = 'Kiwi butter' WHERE NDB_No = 2");
    foods_->RunSimpleSearch("i butt");
    EXPECT_EQ(column(foods_->qryFoodDescDisplay, "Desc"), Names{"Kiwi butter"})
        << "the triggers are the new ones";
}
