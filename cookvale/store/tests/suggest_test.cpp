// SPDX-License-Identifier: MIT
// Food suggestions on a handful of foods: ranking, the measure a unit picks, and the word index
// following the food table.
#include "store/suggest.h"

#include "datafolder/datafolder.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class Suggest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("suggesttest-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        datafolder::createEmpty(folder);
        conn = std::make_unique<db::Connection>(datafolder::databasePath(folder).string());
        conn->exec(R"(
            INSERT INTO FOOD_DES VALUES
              (1, 1100, 'Tomatoes, red, ripe, raw'),
              (2, 1100, 'Tomatoes, red, ripe, canned, packed in tomato juice'),
              (3, 600, 'Soup, tomato, canned, condensed'),
              (4, 100, 'Milk, whole'),
              (5, 2100, 'Fast foods, milk shake'),
              (6, 1900, 'HERSHEY''S, chocolate milk syrup'),
              (7, 1100, 'Onions, raw'),
              (8, 400, 'Oil, olive'),
              (9, 100, 'Egg, whole, raw');
            INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
              (1, 1, 'cup, cherry tomatoes', 149), (1, 1, 'cup, chopped or sliced', 180),
              (4, 1, 'cup', 244), (4, 1, 'fl oz', 30.5),
              (7, 1, 'cup, chopped', 160), (7, 2, 'medium', 220),
              (8, 1, 'tablespoon', 13.5),
              (9, 1, 'large', 50), (9, 1, 'extra large', 56);
        )");
        suggester = std::make_unique<cookvale::FoodSuggester>(*conn);
    }
    void TearDown() override {
        suggester.reset();
        conn.reset();
        std::filesystem::remove_all(folder);
    }
    cookvale::FoodSuggestion best(const std::string& name, double quantity = 1,
                                  const std::string& unit = "") {
        auto found = suggester->suggest({name, quantity, unit}, 3);
        EXPECT_FALSE(found.empty()) << name;
        return found.empty() ? cookvale::FoodSuggestion{} : found.front();
    }
    std::filesystem::path folder;
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<cookvale::FoodSuggester> suggester;
};

TEST_F(Suggest, PrefersThePlainRawEntryAndTakesSingularAndPluralAlike) {
    struct Case {
        const char* name;
        std::int64_t food;
    } cases[] = {
        {"tomato", 1},
        {"tomatoes", 1},
        {"canned tomatoes", 2},
        {"tomato soup", 3},
        {"milk", 4},
        {"milk shake", 5},
        {"onion", 7},
        {"finely chopped onions", 7},
        {"extra virgin olive oil", 8},
        {"egg", 9},
        {"eggs", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(best(c.name).food, c.food) << c.name;
}

TEST_F(Suggest, TheUnitPicksTheMeasureOrConvertsByDefinition) {
    struct Case {
        const char* name;
        double quantity;
        const char* unit;
        std::optional<double> grams;
        bool inGrams;
        const char* measure;
    } cases[] = {
        {"chopped tomatoes", 2, "cups", 360, false, "cup, chopped or sliced"},
        {"tomatoes", 1, "cup", 149, false, "cup, cherry tomatoes"}, // no plain cup: the first
        {"milk", 1, "Cup", 244, false, "cup"},
        {"milk", 250, "ml", 250 * 244 / 236.5882365, true, "g"}, // through the cup
        {"milk", 1, "l", 1000 * 244 / 236.5882365, true, "g"},
        {"olive oil", 2, "tbsp", 27, false, "tablespoon"}, // spelt out by the food
        {"olive oil", 1, "T", 13.5, false, "tablespoon"},
        {"olive oil", 1, "tsp", 13.5 / 3, true, "g"},
        {"onion", 4, "oz", 4 * 28.349523125, true, "g"},
        {"onion", 1, "kg", 1000, true, "g"},
        {"onion", 1, "lb", 453.59237, true, "g"},
        {"onions", 3, "", 330, false, "medium"}, // a count: the everyday size
        {"eggs", 2, "", 100, false, "large"},
        {"extra large eggs", 2, "", 112, false, "extra large"},
        {"onion", 1, "slice", std::nullopt, false, ""}, // no slice: the user chooses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.unit);
        auto s = best(c.name, c.quantity, c.unit);
        ASSERT_EQ(s.grams.has_value(), c.grams.has_value());
        if (c.grams) {
            EXPECT_NEAR(*s.grams, *c.grams, 1e-9);
        }
        EXPECT_EQ(s.inGrams, c.inGrams);
        EXPECT_EQ(s.measure, c.measure);
        EXPECT_EQ(s.confident, c.grams.has_value());
    }
}

TEST_F(Suggest, LinksAndTextsFollowTheMeasure) {
    cookvale::IngredientLine byMeasure{"chopped onion", 2, "cup"};
    auto s = suggester->suggest(byMeasure, 1).at(0);
    EXPECT_EQ(s.amountText(byMeasure), "2 cup, chopped = 320 g");
    auto link = s.link(byMeasure);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->food, 7);
    EXPECT_FALSE(link->inGrams);
    EXPECT_EQ(link->quantity, 2);
    EXPECT_TRUE(link->weightId.has_value());
    EXPECT_EQ(link->grams, 320);

    cookvale::IngredientLine byMass{"onion", 0.5, "kg"};
    s = suggester->suggest(byMass, 1).at(0);
    EXPECT_EQ(s.amountText(byMass), "0.5 kg = 500 g");
    link = s.link(byMass);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->inGrams);
    EXPECT_EQ(link->quantity, 500);

    cookvale::IngredientLine unknown{"onion", 1, "slice"};
    s = suggester->suggest(unknown, 1).at(0);
    EXPECT_EQ(s.amountText(unknown), "1 slice (choose a measure)");
    EXPECT_FALSE(s.link(unknown));
}

TEST_F(Suggest, NamesWithoutAFoodGiveNothingAndUnmatchedWordsAreNotConfident) {
    EXPECT_TRUE(suggester->suggest({"", 1, "cup"}, 3).empty());
    EXPECT_TRUE(suggester->suggest({"finely chopped", 1, "cup"}, 3).empty());
    EXPECT_TRUE(suggester->suggest({"saffron", 1, "g"}, 3).empty());
    EXPECT_TRUE(suggester->suggest({"milk", 1, "cup"}, 0).empty());
    auto partly = suggester->suggest({"goat milk", 1, "cup"}, 1);
    ASSERT_EQ(partly.size(), 1u);
    EXPECT_EQ(partly[0].food, 4);
    EXPECT_FALSE(partly[0].confident);
    // Words the index would read as its own syntax are only words.
    EXPECT_NO_THROW(suggester->suggest({"\"milk\" OR NEAR(* AND", 1, "cup"}, 3));
}

TEST_F(Suggest, TheWordIndexFollowsTheFoodTable) {
    conn->exec("INSERT INTO FOOD_DES VALUES (10, 1100, 'Parsnips, raw')");
    EXPECT_EQ(best("parsnip").food, 10);
    conn->exec("UPDATE FOOD_DES SET \"Desc\" = 'Turnips, raw' WHERE NDB_No = 10");
    EXPECT_TRUE(suggester->suggest({"parsnip", 1, ""}, 3).empty());
    EXPECT_EQ(best("turnips").food, 10);
    conn->exec("DELETE FROM FOOD_DES WHERE NDB_No = 10");
    EXPECT_TRUE(suggester->suggest({"turnip", 1, ""}, 3).empty());
}

TEST_F(Suggest, AFolderMadeBeforeTheIndexGetsItOnce) {
    suggester.reset();
    conn->exec("DROP TABLE FOOD_DES_Words; DROP TRIGGER IF EXISTS FOOD_DES_Words_Insert;"
               "DROP TRIGGER IF EXISTS FOOD_DES_Words_Delete; DROP TRIGGER IF EXISTS "
               "FOOD_DES_Words_Update;");
    cookvale::ensureFoodWordIndex(*conn);
    cookvale::ensureFoodWordIndex(*conn);
    suggester = std::make_unique<cookvale::FoodSuggester>(*conn);
    EXPECT_EQ(best("milk").food, 4);
    conn->exec("INSERT INTO FOOD_DES VALUES (10, 1100, 'Parsnips, raw')");
    EXPECT_EQ(best("parsnips").food, 10);
}

TEST(AutolinkCount, SaysHowManyOfEach) {
    EXPECT_EQ((cookvale::AutolinkCount{3, 1}.message()),
              "Linked 3 ingredients; 1 ingredient is left for you to link");
    EXPECT_EQ((cookvale::AutolinkCount{1, 0}.message(true)),
              "Would link 1 ingredient; 0 ingredients are left for you to link");
}

} // namespace
