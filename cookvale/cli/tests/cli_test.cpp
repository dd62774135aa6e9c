// SPDX-License-Identifier: MIT
// cookvale-cli run as a subprocess, as scripts use it.
#include "cli_harness.h"
#include "milk_recipe_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace cli_harness;
using namespace milk_recipe_folder;

// A fresh `make-data` with no `--usda` must create the not-yet-existing MyData folder and stay
// silent on stderr. `tables` then prints one "name\tcount" row per table. The size check fixes a
// fresh database at 20 tables, so adding or dropping a table breaks this test. Every count ends in
// "\t0" because nothing was imported. FD_GROUP has to come first, and the recipe-side
// Recipe_Ingredients_Add table has to be among the rows.
TEST(CookvaleCli, MakeDataThenTablesOnAFreshEmptyFolder) {
    TempFolder dir;
    fs::path data = dir.path() / "MyData";
    Result made = run({"make-data", data.string()});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.err, "");

    Result listed = run({"--data", data.string(), "tables"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    auto rows = lines(listed.out);
    EXPECT_EQ(rows.size(), 20u);
    for (const auto& row : rows) EXPECT_TRUE(row.ends_with("\t0")) << row;
    EXPECT_EQ(rows.front(), "FD_GROUP\t0");
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Recipe_Ingredients_Add\t0"), rows.end());
}

// The second `make-data` also passes `--usda`, yet it must stop with "already exists" and exit 1.
// The unchanged write time proves that the refusal happens before any import touches cookvale.db.
TEST(CookvaleCli, MakeDataRefusesAnExistingDatabase) {
    TempFolder dir;
    ASSERT_EQ(run({"make-data", dir.path().string()}).code, 0);
    // The write time is taken before the second run, so the final check can prove the file was
    // left alone rather than only reading the exit code.
    auto before = fs::last_write_time(dir.path() / "cookvale.db");
    Result again = run({"make-data", dir.path().string(), "--usda", SR28_SOURCE_DIR});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(fs::last_write_time(dir.path() / "cookvale.db"), before);
}

// The `--usda` source is an empty folder, so the first file the import reads, groups.tsv, is
// missing and named in the error. The target folder must still be empty afterwards, so a failed
// import leaves no partial database behind.
TEST(CookvaleCli, BadSourceFailsWithExitOneAndNoDatabase) {
    TempFolder dir, empty;
    Result r = run({"make-data", dir.path().string(), "--usda", empty.path().string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("groups.tsv"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// `--data` names a folder that does not exist, and `tables` must fail with exit 1. It is enough
// that the message mentions cookvale.db.
TEST(CookvaleCli, TablesOnAMissingFolderFailsWithTheEngineMessage) {
    TempFolder dir;
    Result r = run({"--data", (dir.path() / "none").string(), "tables"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cookvale.db"), std::string::npos) << r.err;
}

// Every case is a malformed command line: nothing at all, an unknown command, `--data` with no
// folder, an unknown global flag, `make-data` with too few or too many arguments, `--usda` with no
// value, an unknown option, and `tables` with an extra argument. Each must exit 2 and print both
// the synopsis line and the make-data line of the usage text.
TEST(CookvaleCli, UsageErrorsExitTwoWithUsageText) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--data"},
        {"--verbose", "tables"},
        {"make-data"},
        {"make-data", "a", "b"},
        {"make-data", "a", "--usda"},
        {"make-data", "a", "--other"},
        {"tables", "extra"},
    };
    for (const auto& args : cases) {
        Result r = run(args);
        // `shown` joins the arguments, each followed by a space, so a failing case names itself in
        // the message. The empty case shows as nothing.
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_NE(r.err.find("Usage: cookvale-cli [--data DIR] COMMAND [ARGS]"), std::string::npos)
            << shown;
        EXPECT_NE(r.err.find("make-data DIR [--usda SRC_DIR]"), std::string::npos) << shown;
    }
}

// Without --data the tool works on Data beside itself, which the build fills.
TEST(CookvaleCli, DefaultsToTheShippedDataBesideTheProgram) {
    // 8789 is the same FOOD_DES count that ShippedData checks directly. A match shows that
    // `tables` read the shipped database rather than an empty one.
    Result r = run({"tables"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = lines(r.out);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "FOOD_DES\t8789"), rows.end()) << r.out;
}

// Opens the shipped cookvale.db read-only through the library, not the CLI. It then checks row
// counts, sample values, that every reference resolves, the order of WEIGHT rows, UTF-8 text and
// text lengths. The recipe and search tables must ship empty.
TEST(ShippedData, HoldsTheWholeSr28FoodDatabase) {
    db::Connection c((fs::path(SHIPPED_DATA_DIR) / "cookvale.db").string(),
                     db::Connection::Mode::ReadOnly);
    const std::vector<std::pair<std::string, std::int64_t>> counts = {
        {"FOOD_DES", 8789},       {"NUT_DATA", 339847},
        {"WEIGHT", 13317},        {"FD_GROUP", 25},
        {"NUTR_DEF", 46},         {"Nutr_Preference", 7},
        {"Recipe_Des", 0},        {"Recipe_Ingredients", 0},
        {"FD_AdvancedSearch", 0}, {"R_AdvancedSearchRules", 0},
    };
    // Each table name comes from the fixed list above and is pasted into the COUNT query. On a
    // mismatch, the failing table is streamed into the message.
    for (const auto& [table, n] : counts)
        EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM " + table), n) << table;

    // These are spot checks of the imported text and values. "Desc" is quoted because DESC is an
    // SQL keyword.
    EXPECT_EQ(text(c, "SELECT FdGrp_Desc FROM FD_GROUP WHERE FdGrp_Cd = 3500"),
              "Amer. Indian/Alaska Native Foods");
    EXPECT_EQ(text(c, "SELECT \"Desc\" FROM FOOD_DES WHERE NDB_No = 1001"), "Butter, salted");
    EXPECT_EQ(scalar(c, "SELECT Nutr_Val FROM NUT_DATA WHERE NDB_No = 1001 AND Nutr_No = 208"),
              717);
    // Every food's group exists and every value's food and nutrient exist.
    EXPECT_EQ(
        scalar(
            c,
            "SELECT COUNT(*) FROM FOOD_DES WHERE FdGrp_Cd NOT IN (SELECT FdGrp_Cd FROM FD_GROUP)"),
        0);
    // A NUT_DATA row counts here if either its nutrient or its food has no matching row. Zero
    // means every nutrient value points at both.
    EXPECT_EQ(
        scalar(c,
               "SELECT COUNT(*) FROM NUT_DATA WHERE Nutr_No NOT IN (SELECT Nutr_No FROM NUTR_DEF)"
               " OR NDB_No NOT IN (SELECT NDB_No FROM FOOD_DES)"),
        0);
    // First measures come before second ones, foods in file order: the first record of
    // ABBREV.txt is 09522 with "6.75 fl oz" (200 g) and "8 fl oz" (240 g).
    db::Statement w(c, "SELECT NDB_No, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT WHERE Weight_ID IN "
                       "(1, 2) ORDER BY Weight_ID");
    // Weight_ID 1 and 2 must be the first record's two measures. The source text "6.75 fl oz" is
    // stored split, as Amount 6.75 and Msre_Desc "fl oz", with 200 g. The second measure has the
    // same description at 240 g.
    ASSERT_TRUE(w.step());
    EXPECT_EQ(w.getInt(0), 9522);
    EXPECT_DOUBLE_EQ(w.getDouble(1), 6.75);
    EXPECT_EQ(w.getText(2), "fl oz");
    EXPECT_DOUBLE_EQ(w.getDouble(3), 200);
    ASSERT_TRUE(w.step());
    EXPECT_EQ(w.getText(2), "fl oz");
    EXPECT_DOUBLE_EQ(w.getDouble(3), 240);
    // Stored texts are UTF-8 and within their fields' limits.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM WEIGHT WHERE Msre_Desc = 'Entr\u00e9e'"), 1);
    // The units for nutrient 317 must be the micro sign followed by g, matched against a UTF-8
    // literal.
    EXPECT_EQ(text(c, "SELECT Units FROM NUTR_DEF WHERE Nutr_No = 317"), "\u00b5g");
    // SQLite's length() counts characters in text, so the limits of 77 and 177 are in characters,
    // not bytes.
    EXPECT_LE(scalar(c, "SELECT MAX(length(Msre_Desc)) FROM WEIGHT"), 77);
    EXPECT_LE(scalar(c, "SELECT MAX(length(\"Desc\")) FROM FOOD_DES"), 177);
    // The LIKE finds the long measure by the "1515g" inside it. The equality then proves the whole
    // text was stored without being cut short.
    EXPECT_EQ(
        text(c, "SELECT Msre_Desc FROM WEIGHT WHERE NDB_No = 10055 AND Msre_Desc LIKE '%1515g%'"),
        "roast, w/o refuse (Yield from 1 cooked roast, with refuse, weighing 1515g)");
}

// The fixture's store holds foods 1 Milk and 2 Butter and recipe 1 Warm milk. Butter is listed
// before Milk, so the food list is ordered by name, not by id.
TEST_F(StoreCommands, ListsFoodsAndRecipes) {
    EXPECT_EQ(lines(cli({"foods"}).out), (std::vector<std::string>{"2\tButter", "1\tMilk"}));
    EXPECT_EQ(lines(cli({"recipes"}).out), (std::vector<std::string>{"1\tWarm milk"}));
}

// Batch searches leave the window's keyword history alone unless --remember asks otherwise.
TEST_F(StoreCommands, ListOptionsRunTheSearchesAndRecordOnlyRememberedKeywords) {
    {
        // This writable connection lives only inside the braces, so it is gone before the
        // subprocesses open the same file. It adds a saved advanced search named 'proteins' with
        // one rule row.
        db::Connection c((data_ / "cookvale.db").string());
        c.exec("INSERT INTO FD_AdvancedSearch VALUES (1, 'proteins');"
               "INSERT INTO FD_AdvancedSearchRules (Field, Condition, RValue, ExtraInfo, SID)"
               " VALUES ('Protein', '>', '1', '203', 1);");
    }
    EXPECT_EQ(lines(cli({"foods", "--group", "Dairy"}).out),
              (std::vector<std::string>{"2\tButter", "1\tMilk"}));
    // "MIL" finds Milk and "utt" finds Butter, so simple search matches substrings regardless of
    // case.
    EXPECT_EQ(lines(cli({"foods", "--search", "MIL"}).out), (std::vector<std::string>{"1\tMilk"}));
    EXPECT_EQ(lines(cli({"foods", "--search", "utt", "--remember"}).out),
              (std::vector<std::string>{"2\tButter"}));
    // "Proteins" finds the saved 'proteins' search despite the case difference. The rule keeps
    // Milk and drops Butter.
    EXPECT_EQ(lines(cli({"foods", "--advanced", "Proteins"}).out),
              (std::vector<std::string>{"1\tMilk"}));
    EXPECT_EQ(lines(cli({"recipes", "--cuisine", "Home"}).out),
              (std::vector<std::string>{"1\tWarm milk"}));
    EXPECT_EQ(lines(cli({"recipes", "--type", "Drink"}).out),
              (std::vector<std::string>{"1\tWarm milk"}));
    EXPECT_EQ(lines(cli({"recipes", "--search", "warm"}).out),
              (std::vector<std::string>{"1\tWarm milk"}));
    EXPECT_EQ(lines(cli({"recipes", "--search", "Milk", "--remember"}).out),
              (std::vector<std::string>{"1\tWarm milk"}));
    // A saved search of no such name leaves the whole list.
    EXPECT_EQ(lines(cli({"foods", "--advanced", "none"}).out),
              (std::vector<std::string>{"2\tButter", "1\tMilk"}));
    EXPECT_EQ(lines(cli({"recipes", "--advanced", "none"}).out),
              (std::vector<std::string>{"1\tWarm milk"}));
    // Of the searches above, only the two run with `--remember` were recorded, one keyword in each
    // history table.
    db::Connection c((data_ / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Food_SimpleSearch"), 1);
    EXPECT_EQ(text(c, "SELECT Keyword FROM Food_SimpleSearch"), "utt");
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Recipe_SimpleSearch"), 1);
    EXPECT_EQ(text(c, "SELECT Keyword FROM Recipe_SimpleSearch"), "Milk");
    // Each of these exits 2: an option that belongs to the other list, `--search` with no keyword,
    // `--remember` without a search, and an unknown option.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"foods", "--cuisine", "x"},
                                                {"recipes", "--group", "x"},
                                                {"foods", "--search"},
                                                {"foods", "--group", "Dairy", "--remember"},
                                                {"recipes", "--search", "x", "--again"}})
        EXPECT_EQ(cli(bad).code, 2) << bad[1] << " " << bad.back();
}

// Three tbsp of 15 g make 45 g. The Protein line gives 3.3 per 100 g and 1.49 for the amount,
// because 3.3 × 45 / 100 = 1.485, which rounds to 1.49.
TEST_F(StoreCommands, FoodShowsMeasuresAndPreferredNutrientsPerMeasure) {
    // Measures are numbered from 1, as they are printed: the second is "tbsp".
    Result r = cli({"food", "1", "--measure", "2", "--amount", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{"cup\t244", "tbsp\t15", "Protein\t3.3\t1.49\tg"}));
    EXPECT_EQ(cli({"food", "99"}).code, 1);
    // Milk has only two measures, so 0 and 3 are out of range and refused with exit 1. A food id
    // of "x" is not a number and is a usage error, exit 2.
    for (const char* missing : {"0", "3"})
        EXPECT_EQ(cli({"food", "1", "--measure", missing}).code, 1) << missing;
    EXPECT_EQ(cli({"food", "x"}).code, 2);
}

// The last line reads Protein, recipe total, per-serve value, unit, per 100 g of dish. The total
// is 3.3 × 244 / 100 = 8.05. The per-serve value 4.03 is half of that. Per 100 g of the 244 g
// dish, 8.05 × 100 / 244 = 3.30.
TEST_F(StoreCommands, CalcStoresTotalsAndPrintsThePerServeValues) {
    Result r = cli({"calc", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto out = lines(r.out);
    EXPECT_NE(std::find(out.begin(), out.end(), "CuisineDesc\tHome"), out.end()) << r.out;
    EXPECT_NE(std::find(out.begin(), out.end(), "Types\tDrink"), out.end()) << r.out;
    // Per 100 g of the dish last: here the dish is the cup of milk alone.
    EXPECT_EQ(out.back(), "Protein\t8.05\t4.03\tg\t3.30") << r.out;
    // `recipe` reads the totals that `calc` stored. A fully linked recipe prints "Linked\t100%"
    // and no "not linked" warning.
    Result again = cli({"recipe", "1"});
    EXPECT_EQ(lines(again.out).back(), "Protein\t8.05\t4.03\tg\t3.30");
    EXPECT_EQ(again.out.find("not linked"), std::string::npos);
    EXPECT_NE(again.out.find("\nLinked\t100%\n"), std::string::npos) << again.out;

    db::Connection c((data_ / "cookvale.db").string());
    // As the wizard's save stores an unlinked line: its link's numbers 0, not empty.
    c.exec("INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, NDB_ByGram, NDB_Quantity, "
           "NDB_Weight_ID, WeightInGram) VALUES ('salt', 1, 0, 0, 0, 0)");
    // With the zero-filled salt line added, the warning counts 1 of 2 lines as unlinked. The
    // linked share must stop at 99% rather than round up to 100%.
    auto incomplete = lines(cli({"recipe", "1"}).out);
    EXPECT_NE(std::find(incomplete.begin(), incomplete.end(),
                        "1 of 2 ingredients are not linked; totals are incomplete"),
              incomplete.end());
    // The salt has no amount to weigh, yet the totals leave it out: never 100%.
    EXPECT_NE(std::find(incomplete.begin(), incomplete.end(), "Linked\t99%"), incomplete.end());
    // The salt line prints its grams as an empty field rather than 0.
    EXPECT_NE(std::find(incomplete.begin(), incomplete.end(), "\t\tsalt\t\t"), incomplete.end())
        << "its 0 g is no weight";
    // In the JSON output, the unlinked salt line carries null for its food number, food name and
    // grams.
    const std::string json = cli({"recipe", "1", "--json"}).out;
    EXPECT_NE(json.find("\"name\":\"salt\",\"ndb_no\":null,\"food\":null,\"grams\":null"),
              std::string::npos)
        << json;
}

// Only the name and R_ID are given, so every link column of the new salt line is NULL. `calc` must
// exit 1 with exactly this text, trailing newline included, and must store no row in
// Recipe_NUT_DATA.
TEST_F(StoreCommands, CalcRefusesUnlinkedIngredientsWithTheProgramsMessage) {
    db::Connection c((data_ / "cookvale.db").string());
    c.exec("INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID) VALUES ('salt', 1)");
    Result r = cli({"calc", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Can't Calculate becuase One or more Ingredient are not Linked\n");
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Recipe_NUT_DATA"), 0);
}

TEST_F(StoreCommands, LinkAndUnlinkChangeOneStoredIngredient) {
    db::Connection c((data_ / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    // The lambda joins the single ingredient's five link columns with spaces and shows NULL as
    // '-'. It reads one value, which relies on the fixture's recipe having just one ingredient.
    auto link = [&] {
        return text(c,
                    "SELECT coalesce(NDB_No, '-') || ' ' || coalesce(NDB_Quantity, '-') || ' ' || "
                    "coalesce(NDB_ByGram, '-') || ' ' || coalesce(NDB_Weight_ID, '-') || ' ' || "
                    "coalesce(WeightInGram, '-') FROM Recipe_Ingredients");
    };
    // Three of measure 2 (tbsp, 15 g) stores quantity 3.0, by-gram flag 0, weight id 2.0 and 3 ×
    // 15 = 45.0 g. The printed line names the ingredient, the food and the grams.
    Result byMeasure = cli({"link", "1", "1", "1", "--measure", "2", "--amount", "3"});
    ASSERT_EQ(byMeasure.code, 0) << byMeasure.err;
    EXPECT_EQ(link(), "1 3.0 0 2.0 45.0");
    EXPECT_NE(byMeasure.out.find("milk\tMilk\t45"), std::string::npos) << byMeasure.out;
    // A link in grams stores food 2, quantity 50, by-gram flag 1 and 50 g, and keeps the old
    // weight id 2.
    ASSERT_EQ(cli({"link", "1", "1", "2", "--grams", "50"}).code, 0);
    EXPECT_EQ(link(), "2 50.0 1 2.0 50.0") << "a link in grams keeps the measure it had";
    // Unlinking sets all five link columns back to NULL.
    ASSERT_EQ(cli({"unlink", "1", "1"}).code, 0);
    EXPECT_EQ(link(), "- - - - -");

    // Code 1 marks a refusal by the store (missing recipe, line, food or measure). Code 2 marks
    // arguments refused as read. After each case the loop checks that the link is still all NULL,
    // so no partial write slipped through.
    const struct {
        std::vector<std::string> args;
        int code;
    } refused[] = {
        {{"link", "1", "2", "1", "--grams", "5"}, 1},                    // no second ingredient
        {{"link", "9", "1", "1", "--grams", "5"}, 1},                    // no such recipe
        {{"link", "1", "1", "99", "--grams", "5"}, 1},                   // no such food
        {{"link", "1", "1", "2", "--measure", "1", "--amount", "1"}, 1}, // butter has no measures
        {{"link", "1", "1", "1", "--measure", "1"}, 2},                  // measure without amount
        {{"link", "1", "1", "1", "--grams", "5", "--measure", "1", "--amount", "1"}, 2},
        {{"link", "1", "1", "1", "--grams", "x"}, 2},
        {{"unlink", "1"}, 2},
        {{"unlink", "1", "0"}, 1},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(cli(r.args).code, r.code) << r.args[0] << ' ' << r.args.size();
        EXPECT_EQ(link(), "- - - - -");
    }
}

// What no recipe can hold is refused on the command line in the words the windows use, and
// nothing is stored: the link stays as it was and no total becomes inf or nan.
struct RefusedArgument {
    // `name` labels the case; the generator and PrintTo both use it.
    const char* name;
    std::vector<std::string> option; // after "link 1 1 1"
    int code;                        // 2 for an argument refused as read, 1 by the store
    const char* said;                // the first line on stderr
};
// GoogleTest finds PrintTo through argument-dependent lookup and uses it to print a parameter.
// Here it prints only the name, so failure messages show the case's name.
void PrintTo(const RefusedArgument& r, std::ostream* os) {
    *os << r.name;
}

// Joins the StoreCommands store to a RefusedArgument parameter, one test run per value.
class RefusedAmounts : public StoreCommands,
                       public ::testing::WithParamInterface<RefusedArgument> {};

// Every case adds its option to "link 1 1 1" on the fixture's milk line, which is linked at 244 g.
// The test expects the case's exit code and first stderr line. The link must still read "1 244.0",
// and a following `calc` must succeed with no inf or nan in its output.
TEST_P(RefusedAmounts, AreToldAndLeaveTheRecipeAsItWas) {
    db::Connection c((data_ / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    auto link = [&] {
        return text(c, "SELECT coalesce(NDB_No, '-') || ' ' || coalesce(WeightInGram, '-') FROM "
                       "Recipe_Ingredients");
    };
    std::vector<std::string> args{"link", "1", "1", "1"};
    args.insert(args.end(), GetParam().option.begin(), GetParam().option.end());
    Result r = cli(args);
    EXPECT_EQ(r.code, GetParam().code);
    ASSERT_FALSE(r.err.empty());
    // Only the first stderr line is compared. Later lines, such as usage text, may follow.
    EXPECT_EQ(lines(r.err).front(), GetParam().said);
    EXPECT_EQ(link(), "1 244.0");
    Result calc = cli({"calc", "1"});
    ASSERT_EQ(calc.code, 0) << calc.err;
    EXPECT_EQ(calc.out.find("inf"), std::string::npos) << calc.out;
    EXPECT_EQ(calc.out.find("nan"), std::string::npos) << calc.out;
}

// Code-2 messages carry the "cookvale-cli: " prefix; the code-1 message from the store does not.
// In TooHeavy, 100000 passes as a quantity, but 100000 × 244 g = 2.44e+07 g is over the 1e+06
// limit, so the store refuses the grams.
INSTANTIATE_TEST_SUITE_P(
    Link, RefusedAmounts,
    ::testing::Values(
        RefusedArgument{"Infinity",
                        {"--grams", "inf"},
                        2,
                        "cookvale-cli: Grams must be a number from 0 to 1e+06 (not \"inf\")"},
        RefusedArgument{"Hexadecimal",
                        {"--grams", "0x10"},
                        2,
                        "cookvale-cli: Grams must be a number from 0 to 1e+06 (not \"0x10\")"},
        RefusedArgument{"Empty",
                        {"--grams", ""},
                        2,
                        "cookvale-cli: Grams must be a number from 0 to 1e+06 (not \"\")"},
        RefusedArgument{"Negative",
                        {"--grams", "-5"},
                        2,
                        "cookvale-cli: Grams must be a number from 0 to 1e+06 (not \"-5\")"},
        RefusedArgument{"AbsurdCups",
                        {"--measure", "1", "--amount", "1e100"},
                        2,
                        "cookvale-cli: Quantity must be a number from 0 to 1e+06 (not \"1e100\")"},
        // 100,000 cups are a quantity, but 24.4 t no ingredient weighs.
        RefusedArgument{"TooHeavy",
                        {"--measure", "1", "--amount", "100000"},
                        1,
                        "Grams must be a number from 0 to 1e+06 (not \"2.44e+07\")"}),
    [](const testing::TestParamInfo<RefusedArgument>& tested) {
        // Each case is named by its `name`. GoogleTest requires such names to be unique and made
        // only of letters, digits and underscores, which these six are.
        return std::string(tested.param.name);
    });

// A link or unlink stores the totals anew, so `recipe` never shows totals of ingredients that
// are no longer there; deleting a food a recipe uses says so and unlinks it.
TEST_F(StoreCommands, TotalsFollowLinksAndADeletedFoodUnlinks) {
    // After `calc`, half a cup is 0.5 × 244 = 122 g. That gives 3.3 × 122 / 100 = 4.03, with a
    // per-serve value of 2.01. Per 100 g stays 3.30 because the dish is still only milk. `link`
    // prints the new totals, and `recipe` shows the same, so the link stored them.
    ASSERT_EQ(cli({"calc", "1"}).code, 0);
    EXPECT_EQ(lines(cli({"recipe", "1"}).out).back(), "Protein\t8.05\t4.03\tg\t3.30");
    Result half = cli({"link", "1", "1", "1", "--measure", "1", "--amount", "0.5"});
    ASSERT_EQ(half.code, 0) << half.err;
    EXPECT_EQ(lines(half.out).back(), "Protein\t4.03\t2.01\tg\t3.30") << "half a cup";
    EXPECT_EQ(lines(cli({"recipe", "1"}).out).back(), "Protein\t4.03\t2.01\tg\t3.30");

    // Without `--yes`, deleting a food a recipe uses exits 1 and says how many recipes use it.
    // With `--yes`, the food goes, the ingredient is unlinked, and the recipe's last line is the
    // bare "Nutrients" heading.
    Result no = cli({"delete-food", "1"});
    EXPECT_EQ(no.code, 1);
    EXPECT_NE(no.err.find("1 recipe uses this food"), std::string::npos) << no.err;
    Result yes = cli({"delete-food", "1", "--yes"});
    ASSERT_EQ(yes.code, 0) << yes.err;
    const auto after = lines(cli({"recipe", "1"}).out);
    EXPECT_NE(std::find(after.begin(), after.end(),
                        "1 of 1 ingredient is not linked; totals are incomplete"),
              after.end());
    EXPECT_EQ(after.back(), "Nutrients") << "no totals of a food that is gone";
}

// The columns are food id, name, amount = grams, confidence and reason. 2 cups × 244 g = 488 g by
// milk's own cup measure. 2 oz × 28.3 g = 56.7 g by definition. An unknown unit like "slice" gets
// "-" and asks for a measure.
TEST_F(StoreCommands, SuggestRanksFoodsWithTheirGrams) {
    Result milk = cli({"suggest", "milk", "--quantity", "2", "--unit", "cups"});
    ASSERT_EQ(milk.code, 0) << milk.err;
    EXPECT_EQ(lines(milk.out),
              (std::vector<std::string>{
                  "1\tMilk\t2 cup = 488 g\tsure\tcup \u2192 244 g by the food's own measure"}));
    EXPECT_EQ(lines(cli({"suggest", "butter", "--quantity", "2", "--unit", "oz"}).out),
              (std::vector<std::string>{
                  "2\tButter\t2 oz = 56.7 g\tsure\toz \u2192 28.3 g by definition"}));
    EXPECT_EQ(lines(cli({"suggest", "butter", "--unit", "slice"}).out),
              (std::vector<std::string>{"2\tButter\t1 slice (choose a measure)\t-\tchoose a "
                                        "measure: the food has no \"slice\""}));
    // A whole line is read for its quantity, unit and name.
    EXPECT_EQ(
        lines(cli({"suggest", "1 1/2 cups cold milk, divided"}).out),
        (std::vector<std::string>{
            "1\tMilk\t1 \u00bd cup = 366 g\tsure\tcup \u2192 244 g by the food's own measure"}));
    // "1 1/2 cups" is read as 1.5 × 244 = 366 g and printed as "1 ½ cup". "to taste" has no
    // amount, so it shows "1 ?".
    EXPECT_EQ(lines(cli({"suggest", "milk to taste"}).out),
              (std::vector<std::string>{
                  "1\tMilk\t1 ? (choose a measure)\t-\tno amount (to taste): choose one"}));

    // A name that matches no food exits 1 with exactly this one-line message.
    Result none = cli({"suggest", "saffron"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "No food matches \"saffron\"\n");
    const std::vector<std::vector<std::string>> usage = {
        {"suggest"},
        {"suggest", "milk", "--limit", "0"},
        {"suggest", "milk", "--quantity", "x"},
        {"suggest", "milk", "--quantity", "0"},
        {"suggest", "milk", "--colour", "red"},
        {"suggest", "milk", "cup"},
        {"suggest", "milk", "--unit"},
    };
    // Each of these is a usage error: a missing name, a limit of 0, a quantity that is not a
    // number or is 0, an unknown option, an extra word, or `--unit` with no value.
    for (const auto& args : usage) EXPECT_EQ(cli(args).code, 2) << args.back();
}

// Recipe 2 gets one line that can be matched (cold milk, 4 tbsp), one with an unknown unit
// (butter, slice) and one with no food (saffron). The dry run only counts and must leave all three
// lines unlinked.
TEST_F(StoreCommands, AutolinkLinksTheConfidentAndLeavesTheRest) {
    db::Connection c((data_ / "cookvale.db").string());
    c.exec(R"(
        INSERT INTO Recipe_Des (R_ID, "Recipe Name") VALUES (2, 'Sauce');
        INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit) VALUES
            ('cold milk', 2, 4, 'tbsp'), ('butter', 2, 1, 'slice'), ('saffron', 2, 1, 'g');
    )");
    // Joins food, weight id and grams of each recipe-2 line, '-' for NULL, separated by ", ".
    auto links = [&] {
        return text(c, "SELECT group_concat(coalesce(NDB_No, '-') || ' ' || "
                       "coalesce(NDB_Weight_ID, '-') || ' ' || "
                       "coalesce(WeightInGram, '-'), ', ') FROM Recipe_Ingredients WHERE R_ID = 2");
    };
    Result dry = cli({"autolink", "2", "--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(lines(dry.out).back(),
              "Would link 1 ingredient; 2 ingredients are left for you to link");
    EXPECT_EQ(links(), "- - -, - - -, - - -");

    // Cold milk is linked to food 1 by measure 2, at 4 × 15 = 60 g. The other two lines are
    // reported and left as they were.
    Result done = cli({"autolink", "2"});
    ASSERT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(lines(done.out), (std::vector<std::string>{
                                   "1\tcold milk\t1\tMilk — 4 tbsp = 60 g",
                                   "2\tbutter\tnot sure: Butter — 1 slice (choose a measure)",
                                   "3\tsaffron\tno food found",
                                   "Linked 1 ingredient; 2 ingredients are left for you to link"}));
    EXPECT_EQ(links(), "1 2.0 60.0, - - -, - - -");
    // A second run links nothing. The line already linked is skipped, and the two open lines are
    // still counted as left.
    EXPECT_EQ(lines(cli({"autolink", "2"}).out).back(),
              "Linked 0 ingredients; 2 ingredients are left for you to link")
        << "a linked ingredient is left as it is";

    // A remembered choice for the wording makes the line sure in another recipe too.
    ASSERT_EQ(cli({"link", "2", "2", "2", "--grams", "5", "--remember"}).code, 0);
    c.exec("INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (3, 'Toast');"
           "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, Quantity, Unit) VALUES "
           "('butter', 3, 2, 'slice')");
    // The remembered choice gives 5 g a slice, so recipe 3's 2 slices are linked to food 2 at 10.0
    // g.
    ASSERT_EQ(cli({"autolink", "3"}).code, 0);
    EXPECT_EQ(text(c, "SELECT NDB_No || ' ' || WeightInGram FROM Recipe_Ingredients "
                      "WHERE R_ID = 3"),
              "2 10.0");

    // A missing recipe exits 1. A missing id, or a recipe id given together with `--all`, exits 2.
    EXPECT_EQ(cli({"autolink", "9"}).code, 1);
    EXPECT_EQ(cli({"autolink"}).code, 2);
    EXPECT_EQ(cli({"autolink", "2", "--all"}).code, 2);
}

// Recipes 2 and 3 hold two lines that can be matched (cold milk 4 tbsp, butter 2 oz) and two that
// cannot (butter slice, saffron). With `--all`, only the lines left open are listed, as recipe id,
// line number, the line's text and its candidates or reason.
TEST_F(StoreCommands, AutolinkAllLinksEverySureLineListsTheRestAndRemembersChoices) {
    db::Connection c((data_ / "cookvale.db").string());
    c.exec(R"(
        INSERT INTO Recipe_Des (R_ID, "Recipe Name") VALUES (2, 'Sauce'), (3, 'Toast');
        INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit) VALUES
            ('cold milk', 2, 4, 'tbsp'), ('butter', 2, 1, 'slice'),
            ('butter', 3, 2, 'oz'), ('saffron', 3, 1, 'g');
    )");
    // Covers every line of recipes above 1 in R_ING_ID order, so the string's positions follow
    // insertion order.
    auto links = [&] {
        return text(c, "SELECT group_concat(coalesce(NDB_No, '-') || ' ' || "
                       "coalesce(WeightInGram, '-'), ', ') FROM (SELECT * FROM "
                       "Recipe_Ingredients WHERE R_ID > 1 ORDER BY R_ING_ID)");
    };
    Result dry = cli({"autolink", "--all", "--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(lines(dry.out).back(), "Would link 2 ingredients; 2 ingredients are left for you to "
                                     "link (2 recipes changed)");
    EXPECT_EQ(links(), "- -, - -, - -, - -") << "a dry run writes nothing";

    Result done = cli({"autolink", "--all"});
    ASSERT_EQ(done.code, 0) << done.err;
    EXPECT_EQ(lines(done.out),
              (std::vector<std::string>{
                  "2\t2\t1 slice butter\t1) 2 Butter \u2014 1 slice (choose a measure) (choose "
                  "a measure: the food has no \"slice\")",
                  "3\t2\t1 g saffron\tno food found",
                  "Linked 2 ingredients; 2 ingredients are left for you to link (2 recipes "
                  "changed)"}));
    // 2 oz of butter is 2 × 28.349523125 = 56.69904625 g, stored unrounded.
    EXPECT_EQ(links(), "1 60.0, - -, 2 56.69904625, - -");

    // The user picks a food for the slice of butter; the choice holds for that wording.
    ASSERT_EQ(cli({"link", "2", "2", "2", "--grams", "5", "--remember"}).code, 0);
    EXPECT_EQ(lines(cli({"choices"}).out),
              (std::vector<std::string>{"butter|slice\t2\tButter\tin grams\t5 g each"}));
    c.exec("INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (4, 'More toast');"
           "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, Quantity, Unit) VALUES "
           "('Butter ', 4, 3, 'Slice')");
    // The remembered choice also links recipe 2's slice line, at 1 × 5 = 5.0 g. 'Butter ' with
    // 'Slice' in recipe 4 reaches the same key, at 3 × 5 = 15.0 g.
    ASSERT_EQ(cli({"autolink", "--all"}).code, 0);
    EXPECT_EQ(links(), "1 60.0, 2 5.0, 2 56.69904625, - -, 2 15.0")
        << "the remembered choice comes first, whatever the case and spacing";
    const std::vector<std::string> chosen = {
        "2\tButter\t4 slice = 20 g\tsure\tyour choice for \"butter\""};
    // "4 slices" meets the same "slice" key, so the choice gives 4 × 5 = 20 g.
    EXPECT_EQ(lines(cli({"suggest", "4 slices butter"}).out), chosen)
        << "suggest puts the choice first, as linking does";

    // `forget` removes the key. A second `forget` of the same key exits 1 because nothing is left
    // to remove.
    EXPECT_EQ(cli({"forget", "butter|slice"}).code, 0);
    EXPECT_TRUE(lines(cli({"choices"}).out).empty());
    EXPECT_NE(lines(cli({"suggest", "4 slices butter"}).out), chosen) << "the choice is gone";
    EXPECT_EQ(cli({"forget", "butter|slice"}).code, 1);
    EXPECT_EQ(cli({"autolink", "--all", "7"}).code, 2);
}

// Adds butter linked at 20 g and an unlinked salt line to recipe 1. Nutrient 999 is unknown, yet
// it still gets a "Nutrient 999" column filled with '-'. Each linked line's percent is its share
// of the column total: 97.9% plus 2.1% of 8.2 g protein. Total grams 264.0 = 244 + 20, which
// leaves the unlinked salt out.
TEST_F(StoreCommands, BreakdownGivesEachIngredientsShareOfTheTotals) {
    db::Connection c((data_ / "cookvale.db").string());
    c.exec("INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, Quantity, Unit, NDB_No, "
           "WeightInGram)"
           " VALUES ('butter', 1, 2, 'tbsp', 2, 20), ('salt', 1, 1, 'pinch', NULL, NULL)");
    Result r = cli({"breakdown", "1", "--nutrient", "203", "--nutrient", "999"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "Ingredient\tGrams\tEnergy\tProtein\tNutrient 204\tNutrient 205\tNutrient "
                  "307\tNutrient 999",
                  "milk\t244.0\t100.0%\t97.9%\t-\t-\t-\t-", "butter\t20.0\t0.0%\t2.1%\t-\t-\t-\t-",
                  "salt\tnot linked", "Total\t264.0\t148.8 kcal\t8.2 g\t-\t-\t-\t-",
                  "1 of 3 ingredients are not linked; totals are incomplete"}));
    // A missing recipe exits 1. A missing id, a `--nutrient` with no value, or a value that is not
    // a number exits 2.
    EXPECT_EQ(cli({"breakdown", "9"}).code, 1);
    EXPECT_EQ(cli({"breakdown"}).code, 2);
    EXPECT_EQ(cli({"breakdown", "1", "--nutrient"}).code, 2);
    EXPECT_EQ(cli({"breakdown", "1", "--nutrient", "x"}).code, 2);
}

// Without `--yes` the command prints the confirm line ending in "No" and deletes nothing. With
// `--yes` the recipe and its ingredients are gone, and asking again exits 1. `delete-food --yes`
// echoes its prompt ending in "Yes" and removes the food's nutrient and weight rows.
TEST_F(StoreCommands, DeletesAskAndOnlyYesDeletes) {
    db::Connection c((data_ / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    Result no = cli({"delete-recipe", "1"});
    EXPECT_EQ(no.code, 1);
    EXPECT_EQ(no.err, "Confirm: Are you sure you want to delete [Warm milk] No\n");
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Recipe_Des"), 1);
    EXPECT_EQ(cli({"delete-recipe", "1", "--yes"}).code, 0);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM Recipe_Des") +
                  scalar(c, "SELECT COUNT(*) FROM Recipe_Ingredients"),
              0);
    EXPECT_EQ(cli({"delete-recipe", "1"}).code, 1);

    Result food = cli({"delete-food", "1", "--yes"});
    EXPECT_EQ(food.code, 0) << food.err;
    EXPECT_EQ(food.err, "Confirmation!: Are you sure you want to delete [ Milk ] Yes\n");
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM NUT_DATA WHERE NDB_No = 1") +
                  scalar(c, "SELECT COUNT(*) FROM WEIGHT WHERE NDB_No = 1"),
              0);
}

// Writes a cookvale/aliases.ini under the temp folder whose [CK_DB_REL2] section points PATH at
// the fixture's data. The run gives no `--data`, only XDG_CONFIG_HOME set to that folder and
// quoted for the shell. Listing the fixture's recipe shows that the tool found its data through
// the alias file.
TEST_F(StoreCommands, TheUsersAliasFilePointsTheToolElsewhere) {
    fs::create_directories(dir_.path() / "cookvale");
    std::ofstream(dir_.path() / "cookvale" / "aliases.ini")
        << "[CK_DB_REL2]\nPATH=" << data_.string() << "\n";
    Result r = run({"recipes"}, "XDG_CONFIG_HOME=" + shellQuote(dir_.path().string()));
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"1\tWarm milk"})) << r.err;
}

} // namespace
