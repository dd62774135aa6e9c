// SPDX-License-Identifier: MIT
// Food suggestions on a handful of foods: ranking, the measure a unit picks, and the word index
// following the food table.
#include "store/suggest.h"

#include "datafolder/datafolder.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// How a line is read: accents, a part before the food, a count unit after it, the cook's small
// measures, a form of the food the data leaves out, a fat level the line does not name, and a
// serving measure that names its volume.
TEST_F(Suggest, ReadsWhatTheLineSays) {
    conn->exec(R"(
        INSERT INTO FOOD_DES VALUES
          (20, 1100, 'Peppers, jalapeno, raw'),
          (11215, 1100, 'Garlic, raw'),
          (22, 200, 'Spices, cloves, ground'),
          (23, 200, 'Salt, table'),
          (24, 900, 'Lemon peel, raw'),
          (25, 900, 'Lemons, raw, without peel'),
          (26, 1100, 'Pumpkin, canned, without salt'),
          (27, 1600, 'Refried beans, canned, traditional style'),
          (28, 1600, 'Refried beans, canned, fat-free'),
          (29, 600, 'Sauce, pasta, spaghetti/marinara, ready-to-serve'),
          (30, 500, 'Chicken, broilers or fryers, breast, skinless, boneless, meat only, raw'),
          (31, 1200, 'Nuts, cashew nuts, raw'),
          (32, 1200, 'Nuts, cashew nuts, dry roasted, without salt added'),
          (33, 1100, 'Peas, edible-podded, raw'),
          (34, 500, 'Chicken, broilers or fryers, drumstick, meat and skin, raw'),
          (35, 500, 'Chicken, broilers or fryers, dark meat, drumstick, meat only, raw'),
          (36, 500, 'Chicken, skin (drumsticks and thighs), raw'),
          (37, 200, 'Spices, oregano, dried'),
          (38, 1500, 'Fish, anchovy, european, raw'),
          (39, 1500, 'Fish, anchovy, european, canned in oil, drained solids');
        INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
          (20, 1, 'pepper', 14), (11215, 1, 'cup', 136), (22, 1, 'tsp', 2.1),
          (23, 1, 'tsp', 6), (24, 1, 'tbsp', 6), (25, 1, 'fruit', 58), (26, 1, 'cup', 245),
          (27, 1, 'cup', 238), (28, 1, 'cup', 231), (29, 1, 'serving, 1/2 cup', 132),
          (30, 1, 'piece', 272), (31, 1, 'oz', 28.35), (32, 1, 'cup, whole', 137),
          (33, 1, 'cup, chopped', 98), (33, 1, 'cup, whole', 63),
          (34, 1, 'drumstick, with skin', 133), (35, 1, 'drumstick, without skin', 122),
          (37, 1, 'tsp, leaves', 1.0), (39, 1, 'anchovy', 4);
    )");
    struct Case {
        const char* name;
        double quantity;
        const char* unit;
        std::int64_t food;
        std::optional<double> grams;
    } cases[] = {
        {"jalape\u00f1os, seeded and minced", 2, "", 20, 28},
        {"garlic cloves, finely chopped", 2, "", 11215, 6}, // not the spice; typical weight
        {"boneless, skinless chicken breasts", 2, "", 30, 544},
        {"pinch of salt", 0, "", 23, 6.0 / 16},
        {"dozen eggs", 1, "", 9, 600},
        {"zest of 1 lemon", 0, "", 24, std::nullopt}, // not the lemon without its peel
        {"pumpkin puree", 1, "cup", 26, 245},
        {"refried beans", 1, "cup", 27, 238}, // not the fat-free ones
        {"marinara sauce", 2, "cups", 29, 528},
        {"(250 g) milk", 1, "cup", 4, 250},    // the weight the line gives, not the cup's 244 g
        {"raw cashews", 0.5, "cup", 31, 68.5}, // through the cup of the roasted ones
        {"a pinch of ground cloves", 0, "", 22, 2.1 / 16},
        {"olive or vegetable oil", 2, "tbsp", 8, 27}, // the first choice: olive oil
        {"chicken breasts (about 1 1/2 lb)", 2, "", 30, 1.5 * 453.59237}, // the whole amount
        {"chicken breast, about 200 g", 1, "", 30, 200},
        {"chicken breasts (about 8 oz each)", 2, "", 30, 16 * 28.349523125},
        {"snow peas", 1, "cup", 33, 63},         // uncut: the whole pods
        {"chopped snow peas", 1, "cup", 33, 98}, // the cut the line names
        {"chicken drumsticks", 4, "", 34, 532},  // sold with the skin on
        {"skinless chicken drumsticks", 4, "", 35, 488},
        {"anchovy fillets", 6, "", 38, 24}, // the piece of the canned ones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = best(c.name, c.quantity, c.unit);
        EXPECT_EQ(s.food, c.food);
        ASSERT_EQ(s.grams.has_value(), c.grams.has_value());
        if (c.grams) {
            EXPECT_NEAR(*s.grams, *c.grams, 1e-9);
        }
    }
    // Read as a form of the food ("puree"), or weighed through another entry: never sure.
    EXPECT_FALSE(best("pumpkin puree", 1, "cup").confident);
    EXPECT_FALSE(best("raw cashews", 0.5, "cup").confident);
    EXPECT_FALSE(best("anchovy fillets", 6, "").confident);
    // A fresh herb the data has only dried: suggested, never sure.
    EXPECT_FALSE(best("fresh oregano", 1, "tsp").confident);
    EXPECT_TRUE(best("dried oregano", 1, "tsp").confident);
}

// What a cook reads into a name: its colour, its cut's everyday grind, a way of cooking, the
// plain form over a variety, a second choice with a qualifier of its own, and the piece or
// spoonful a recipe means.
TEST_F(Suggest, ReadsTheNameAsACookWould) {
    conn->exec(R"(
        INSERT INTO FOOD_DES VALUES
          (50, 200, 'Spices, pepper, black'),
          (51, 200, 'Spices, pepper, white'),
          (52, 1300, 'Beef, grass-fed, ground, raw'),
          (53, 1300, 'Beef, ground, 80% lean meat / 20% fat, raw'),
          (54, 1300, 'Beef, ground, 70% lean meat / 30% fat, raw'),
          (55, 1300, 'Beef, chuck for stew, separable lean and fat, select, raw'),
          (56, 1900, 'Sugars, brown'),
          (57, 900, 'Raisins, seedless'),
          (58, 900, 'Cranberries, raw'),
          (59, 900, 'Blueberries, wild, frozen'),
          (60, 900, 'Blueberries, frozen, unsweetened'),
          (61, 1100, 'Broccoli, raw'),
          (62, 1100, 'Broccoli, cooked, boiled, drained, without salt'),
          (63, 1100, 'Broccoli, chinese, cooked'),
          (64, 1800, 'Bread, pita, white, enriched'),
          (65, 1800, 'Rolls, hamburger or hotdog, plain'),
          (66, 2000, 'Rice, white, long-grain, regular, raw, enriched'),
          (67, 2000, 'Rice, white, medium-grain, raw, enriched'),
          (68, 1100, 'Mushrooms, white, raw'),
          (69, 1100, 'Mushrooms, brown, italian, or crimini, raw'),
          (70, 1600, 'Lima beans, large, mature seeds, canned'),
          (71, 1600, 'Beans, white, mature seeds, canned'),
          (72, 900, 'Olives, pickled, canned or bottled, green'),
          (73, 900, 'Olives, ripe, canned (small-extra large)'),
          (74, 1100, 'Potato flour'),
          (75, 1200, 'Nuts, almonds'),
          (76, 2000, 'Rice flour, brown'),
          (77, 2000, 'Rice flour, white, unenriched'),
          (78, 1300, 'Beef, ground, 90% lean meat / 10% fat, raw'),
          (79, 1900, 'Candies, milk chocolate, with almonds'),
          (80, 1400, 'Beverages, almond milk, unsweetened, shelf stable'),
          (83, 1600, 'Chickpeas (garbanzo beans, bengal gram), mature seeds, raw'),
          (84, 1600, 'Chickpeas (garbanzo beans, bengal gram), mature seeds, canned, solids and liquids'),
          (85, 400, 'Salad dressing, peppercorn dressing, commercial, regular'),
          (86, 600, 'Soup, stock, beef, home-prepared'),
          (87, 600, 'Soup, chicken broth or bouillon, dry'),
          (88, 1800, 'Croissants, butter'),
          (89, 1100, 'Celery, raw'),
          (90, 1000, 'Veal, rib, separable lean only, raw'),
          (91, 1700, 'Lamb, ground, raw'),
          (92, 1800, 'Pie, mince, prepared from recipe'),
          (93, 900, 'Kiwifruit, green, raw'),
          (94, 1400, 'Beverages, Kiwi Strawberry Juice Drink'),
          (95, 1900, 'Sweetener, syrup, agave'),
          (96, 900, 'Papaya nectar, canned'),
          (97, 100, 'Cheese, monterey'),
          (98, 1500, 'Fish, mackerel, Pacific and jack, mixed species, raw'),
          (99, 1600, 'Peanuts, all types, raw'),
          (100, 1600, 'Peanuts, spanish, raw'),
          (101, 1700, 'Game meat , bison, top sirloin, separable lean only, 1" steak, cooked, broiled'),
          (102, 1300, 'Beef, top sirloin, steak, separable lean only, trimmed to 1/8" fat, select, raw'),
          (103, 900, 'Avocados, raw, all commercial varieties'),
          (104, 900, 'Lemon peel, raw'),
          (105, 900, 'Lemons, raw, without peel'),
          (106, 1500, 'Fish, salmon, Atlantic, wild, raw'),
          (107, 1500, 'Fish, salmon, Atlantic, wild, cooked, dry heat'),
          (108, 100, 'Egg, whole, cooked, poached'),
          (109, 100, 'Egg, whole, cooked, omelet');
        INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
          (50, 1, 'tsp, ground', 2.3), (51, 1, 'tsp, ground', 2.4),
          (56, 1, 'tsp, unpacked', 3.0), (56, 1, 'cup, packed', 220),
          (57, 1, 'cup', 145), (58, 1, 'cup, whole', 100),
          (59, 1, 'cup, frozen', 140), (60, 1, 'cup, unthawed', 155),
          (61, 1, 'cup, chopped', 91), (62, 0.5, 'cup, chopped', 78), (63, 1, 'cup', 88),
          (64, 1, 'pita, large (6-1/2" dia)', 60), (64, 1, 'pita, small (4" dia)', 28),
          (65, 1, 'roll, 1 serving', 44), (66, 1, 'cup', 185), (67, 1, 'cup', 195),
          (70, 1, 'cup', 241), (71, 1, 'cup', 262), (72, 1, 'olive', 2.7),
          (73, 1, 'tbsp', 8.4), (74, 1, 'cup', 160), (75, 1, 'cup, whole', 143),
          (76, 1, 'cup', 158), (77, 1, 'cup', 158), (80, 1, 'cup', 262), (85, 1, 'tbsp', 13.5),
          (86, 1, 'cup', 240), (87, 1, 'cube', 4), (88, 1, 'croissant,  mini', 28),
          (89, 1, 'stalk', 40), (93, 1, 'fruit,  (2" dia)', 69), (95, 1, 'cup', 220),
          (96, 1, 'cup', 250), (97, 1, 'cup, shredded', 113), (99, 1, 'cup', 146),
          (100, 1, 'cup', 146), (103, 1, 'cup, cubes', 150), (103, 1, 'cup, pureed', 230),
          (105, 1, 'fruit', 58), (108, 1, 'large', 50), (109, 1, 'large', 61);
    )");
    struct Case {
        const char* name;
        double quantity;
        const char* unit;
        std::int64_t food;
        double grams;
    } cases[] = {
        {"white pepper", 0.25, "tsp", 51, 0.6},              // the colour named, not black
        {"ground beef", 1, "lb", 53, 453.59237},             // the everyday 80% lean grind
        {"beef mince", 500, "g", 53, 500},                   // not the grass-fed entry
        {"ground chuck", 1, "lb", 53, 453.59237},            // ground beef, not stewing chuck
        {"brown sugar", 2, "tbsp", 56, 27.5},                // packed, as the cup is
        {"raisins or dried cranberries", 1, "cup", 57, 145}, // the first choice whole
        {"frozen blueberries", 1, "cup", 60, 155},           // plain, not the wild variety
        {"steamed broccoli", 1, "cup", 62, 156},             // cooked, as the data boils it
        {"pita breads", 2, "", 64, 120},                     // the first piece the food lists
        {"hamburger buns", 4, "", 65, 176},                  // the plain roll
        {"arborio rice", 1, "cup", 67, 195},                 // a medium-grain rice
        {"chestnut mushrooms", 200, "g", 69, 200},           // crimini
        {"canned butter beans", 1, "cup", 70, 241},          // lima beans
        {"lean ground beef", 1, "lb", 78, 453.59237},        // "lean": at most 10% fat
        {"kalamata olives", 2, "tbsp", 73, 16.8},            // ripe olives, not green
        {"almond flour", 1, "cup", 75, 143},                 // ground almonds, not potato flour
        {"rice flour", 1, "cup", 77, 158},                   // white, as rice is
        {"almond milk", 1, "cup", 80, 262},                  // milk chocolate is not milk
        {"tinned tomatoes", 400, "g", 2, 400},               // canned
        {"x 400g tin chickpeas", 1, "", 84, 400},            // "1 x 400g tin": its size
        {"whole peppercorns", 1, "tsp", 50, 2.3},            // black pepper, not a dressing
        {"stock cube", 1, "", 87, 4},                        // a bouillon cube
        {"croissants", 2, "", 88, 56},                       // only a mini piece: a guess
        {"celery ribs, chopped", 2, "", 89, 80},             // stalks, not a veal rib
        {"lamb mince", 1, "lb", 91, 453.59237},              // ground lamb, not mince pie
        {"kiwis", 2, "", 93, 138},                           // the fruit, not a drink
        {"agave nectar", 0.25, "cup", 95, 55},               // the syrup
        {"shredded monterey jack", 1, "cup", 97, 113},       // the cheese, not the fish
        {"peanuts", 1, "cup", 99, 146},                      // all types: the generic entry
        {"sirloin steak", 1, "lb", 102, 453.59237},          // beef, not game
        {"mashed avocado", 1, "cup", 103, 230},              // mashed is pureed
        {"grilled salmon", 4, "oz", 107, 4 * 28.349523125},  // cooked, not raw
        {"poached egg", 1, "", 108, 50},                     // the way of cooking named
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = best(c.name, c.quantity, c.unit);
        EXPECT_EQ(s.food, c.food);
        ASSERT_TRUE(s.grams.has_value());
        EXPECT_NEAR(*s.grams, c.grams, 1e-6);
    }
    // A piece the food lists only in two sizes is a guess, and so is a flour the data does not
    // have: never sure.
    EXPECT_FALSE(best("pita breads", 2, "").confident);
    EXPECT_FALSE(best("almond flour", 1, "cup").confident);
    EXPECT_FALSE(best("croissants", 2, "").confident);
    // "1 lemon, zested" is its zest, not the fruit without its peel.
    EXPECT_EQ(best("lemon, zested", 1, "").food, 104);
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
    EXPECT_EQ(s.amountText(byMass), "½ kg = 500 g");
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

namespace {

struct AmountCase {
    const char* name;
    double amount;
    const char* written;
};

class CookAmounts : public ::testing::TestWithParam<AmountCase> {};

TEST_P(CookAmounts, AreWrittenAsCooksWriteThem) {
    EXPECT_EQ(cookvale::CookAmount(GetParam().amount), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, CookAmounts,
    ::testing::Values(AmountCase{"Whole", 2, "2"}, AmountCase{"Quarter", 0.25, "¼"},
                      AmountCase{"ThreeQuarters", 0.75, "¾"}, AmountCase{"Half", 0.5, "½"},
                      AmountCase{"OneAndAHalf", 1.5, "1 ½"}, AmountCase{"Third", 1.0 / 3, "⅓"},
                      AmountCase{"TwoThirdsRounded", 0.67, "⅔"}, AmountCase{"Eighth", 0.125, "⅛"},
                      AmountCase{"NotAFraction", 0.3, "0.3"}, AmountCase{"TwoPlaces", 0.15, "0.15"},
                      AmountCase{"AlmostWhole", 2.996, "3"}, AmountCase{"Large", 250, "250"},
                      AmountCase{"Zero", 0, "0"}),
    [](const testing::TestParamInfo<AmountCase>& p) { return std::string(p.param.name); });

} // namespace
