// SPDX-License-Identifier: MIT
// The listing commands' output as text and as JSON, and the arguments every command reads
// through one reader: run as a process, as scripts run the tool.
#include "cli_harness.h"
#include "milk_recipe_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace cli_harness;
using namespace milk_recipe_folder;

// Returns the document's array or object; a parse error fails the check but still returns an empty
// object, so the caller's own checks report too.
QJsonValue parse(const std::string& out) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in " << out;
    if (doc.isArray()) return doc.array();
    return doc.object();
}

std::string str(const QJsonValue& v) {
    // A non-string fails the check but still returns its text, which is empty then.
    EXPECT_TRUE(v.isString()) << "not a string";
    return v.toString().toStdString();
}

// First column of the first row; a query with no row fails the check.
double real(const db::Connection& c, const std::string& sql) {
    db::Statement s(c, sql);
    EXPECT_TRUE(s.step()) << sql;
    return s.getDouble(0);
}

// The recipe fixture as `recipe` and `calc` give it; its stored total of protein is read back
// from the database, so the JSON is checked against what was stored, not against itself.
void checkRecipeJson(const QJsonValue& v, const db::Connection& c) {
    const QJsonObject r = v.toObject();
    EXPECT_EQ(r["r_id"].toInteger(), 1);
    // Names are compared with what is stored, not with a copy in the test.
    EXPECT_EQ(str(r["name"]), text(c, "SELECT \"Recipe Name\" FROM Recipe_Des WHERE R_ID = 1"));
    EXPECT_EQ(r["serves"].toInteger(), 2);
    EXPECT_EQ(str(r["cuisine"]), "Home");
    EXPECT_EQ(str(r["linked"]), "100%");
    // An empty Author is null in JSON, while the text output shows it as an empty value.
    EXPECT_TRUE(r["author"].isNull());
    EXPECT_EQ(r["types"].toArray(), QJsonArray{"Drink"});
    // Exactly one ingredient, the fixture's cup of milk.
    const QJsonArray ingredients = r["ingredients"].toArray();
    ASSERT_EQ(ingredients.size(), 1);
    const QJsonObject milk = ingredients[0].toObject();
    EXPECT_EQ(milk["position"].toInteger(), 1);
    EXPECT_EQ(str(milk["name"]), "milk");
    EXPECT_EQ(milk["ndb_no"].toInteger(), 1);
    EXPECT_EQ(str(milk["food"]), "Milk");
    EXPECT_EQ(milk["quantity"].toDouble(), 1.0);
    EXPECT_EQ(str(milk["unit"]), "cup");
    EXPECT_EQ(milk["grams"].toDouble(), 244.0);
    EXPECT_EQ(r["unlinked"].toInteger(), 0);
    // The 244 g of the one linked cup, which per_100g below divides by.
    EXPECT_EQ(r["linked_grams"].toDouble(), 244.0);
    const QJsonArray nutrients = r["nutrients"].toArray();
    ASSERT_EQ(nutrients.size(), 1);
    const QJsonObject protein = nutrients[0].toObject();
    const double stored =
        real(c, "SELECT Nutr_Val FROM Recipe_NUT_DATA WHERE R_ID = 1 AND Nutr_No = 203");
    EXPECT_EQ(protein["nutr_no"].toInteger(), 203);
    EXPECT_EQ(str(protein["name"]), "Protein");
    // In the precision the total is stored with.
    EXPECT_EQ(static_cast<float>(protein["total"].toDouble()), static_cast<float>(stored));
    // Two serves: half the stored total.
    EXPECT_FLOAT_EQ(protein["per_serve"].toDouble(), stored / 2);
    // Per 100 g of the 244 linked grams, e.g. 8.052 / 244 × 100 = 3.3.
    EXPECT_FLOAT_EQ(protein["per_100g"].toDouble(), stored / 244 * 100);
    EXPECT_EQ(str(protein["units"]), "g");
}

// Fields in the query's order with their stored names, then the types, ingredients and nutrients;
// the protein line is name, total, per serve, units, per 100 g.
const std::vector<std::string> kRecipeText = {
    "Recipe Name\tWarm milk",
    "R_ID\t1",
    "Cuisine_ID\t1",
    "Preperation Time\t",
    "Cooking Time\t",
    "Number of Serves\t2",
    "Procedures\t",
    "Author\t",
    "Source\t",
    "Web Page Name\t",
    "Web Page Link\t",
    "Linked\t100%",
    "CuisineDesc\tHome",
    "Types\tDrink",
    "Ingredients",
    "1\tcup\tmilk\tMilk\t244",
    "Nutrients",
    "Protein\t8.05\t4.03\tg\t3.30",
};

struct Listing {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> text; // the text output, line by line, as it always was
    // Gets the JSON output and a read-only connection to the data the command ran on.
    void (*checkJson)(const QJsonValue&, const db::Connection&);
};
// Names the parameter in test output instead of printing its bytes.
void PrintTo(const Listing& l, std::ostream* os) {
    *os << l.name;
}

const Listing kListings[] = {
    {"Foods",
     {"foods"},
     {"2\tButter", "1\tMilk"},
     [](const QJsonValue& v, const db::Connection& c) {
         const QJsonArray foods = v.toArray();
         // Every food in FOOD_DES is listed, not a page of them.
         ASSERT_EQ(foods.size(), scalar(c, "SELECT COUNT(*) FROM FOOD_DES"));
         // Butter (2) comes before Milk (1), as in the text output, so the JSON keeps the list's
         // own order rather than sorting by number.
         EXPECT_EQ(foods[0].toObject()["ndb_no"].toInteger(), 2) << "in the list's order";
         for (const auto& f : foods) {
             const auto id = f.toObject()["ndb_no"].toInteger();
             EXPECT_EQ(
                 str(f.toObject()["name"]),
                 text(c, "SELECT \"Desc\" FROM FOOD_DES WHERE NDB_No = " + std::to_string(id)));
         }
     }},
    {"Recipes",
     {"recipes", "--search", "warm"},
     {"1\tWarm milk"},
     [](const QJsonValue& v, const db::Connection& c) {
         const QJsonArray recipes = v.toArray();
         ASSERT_EQ(recipes.size(), 1);
         EXPECT_EQ(recipes[0].toObject()["r_id"].toInteger(), 1);
         EXPECT_EQ(str(recipes[0].toObject()["name"]),
                   text(c, "SELECT \"Recipe Name\" FROM Recipe_Des WHERE R_ID = 1"));
     }},
    {"Food",
     {"food", "1", "--measure", "2", "--amount", "3"},
     {"cup\t244", "tbsp\t15", "Protein\t3.3\t1.49\tg"},
     [](const QJsonValue& v, const db::Connection& c) {
         const QJsonObject f = v.toObject();
         EXPECT_EQ(f["ndb_no"].toInteger(), 1);
         EXPECT_EQ(str(f["name"]), text(c, "SELECT \"Desc\" FROM FOOD_DES WHERE NDB_No = 1"));
         EXPECT_EQ(f["measure"].toInteger(), 2);
         EXPECT_EQ(f["amount"].toDouble(), 3.0);
         EXPECT_DOUBLE_EQ(f["grams"].toDouble(), 45.0) << "three tablespoons of 15 g";
         const QJsonArray measures = f["measures"].toArray();
         ASSERT_EQ(measures.size(), 2);
         EXPECT_EQ(measures[1].toObject()["number"].toInteger(), 2);
         EXPECT_EQ(str(measures[1].toObject()["description"]), "tbsp");
         EXPECT_DOUBLE_EQ(measures[1].toObject()["grams"].toDouble(),
                          real(c, "SELECT Gm_Wgt / Amount FROM WEIGHT WHERE Msre_Desc = 'tbsp'"));
         const QJsonArray nutrients = f["nutrients"].toArray();
         ASSERT_EQ(nutrients.size(), 1) << "the preferred nutrients only";
         const QJsonObject protein = nutrients[0].toObject();
         const double per100g =
             real(c, "SELECT Nutr_Val FROM NUT_DATA WHERE NDB_No = 1 AND Nutr_No = 203");
         EXPECT_EQ(protein["nutr_no"].toInteger(), 203);
         EXPECT_DOUBLE_EQ(protein["per_100g"].toDouble(), per100g);
         // The JSON keeps the full product, where the text rounds it to 1.49.
         EXPECT_DOUBLE_EQ(protein["per_measure"].toDouble(), per100g * 0.45) << "not rounded";
         EXPECT_EQ(str(protein["units"]), "g");
     }},
    {"Recipe", {"recipe", "1"}, kRecipeText, checkRecipeJson},
    {"Calc", {"calc", "1"}, kRecipeText, checkRecipeJson},
    {"Suggest",
     {"suggest", "milk", "--quantity", "2", "--unit", "cups"},
     {"1\tMilk\t2 cup = 488 g\tsure\tcup \u2192 244 g by the food's own measure"},
     [](const QJsonValue& v, const db::Connection& c) {
         const QJsonObject s = v.toObject();
         const QJsonObject line = s["line"].toObject();
         EXPECT_EQ(line["quantity"].toDouble(), 2.0);
         EXPECT_EQ(str(line["unit"]), "cups");
         EXPECT_EQ(str(line["name"]), "milk");
         const QJsonArray foods = s["foods"].toArray();
         ASSERT_EQ(foods.size(), 1);
         const QJsonObject milk = foods[0].toObject();
         EXPECT_EQ(milk["ndb_no"].toInteger(), 1);
         EXPECT_EQ(str(milk["description"]),
                   text(c, "SELECT \"Desc\" FROM FOOD_DES WHERE NDB_No = 1"));
         EXPECT_DOUBLE_EQ(milk["grams"].toDouble(),
                          2 * real(c, "SELECT Gm_Wgt FROM WEIGHT WHERE Msre_Desc = 'cup'"));
         EXPECT_EQ(str(milk["amount"]), "2 cup = 488 g");
         EXPECT_EQ(milk["sure"], QJsonValue(true));
     }},
    {"Breakdown",
     {"breakdown", "1", "--nutrient", "999"},
     {"Ingredient\tGrams\tEnergy\tProtein\tNutrient 204\tNutrient 205\tNutrient 307\tNutrient "
      "999",
      "milk\t244.0\t100.0%\t100.0%\t-\t-\t-\t-", "Total\t244.0\t148.8 kcal\t8.1 g\t-\t-\t-\t-"},
     [](const QJsonValue& v, const db::Connection& c) {
         const QJsonObject b = v.toObject();
         EXPECT_EQ(b["r_id"].toInteger(), 1);
         const QJsonArray nutrients = b["nutrients"].toArray();
         // Six: the five shown unasked and 999.
         ASSERT_EQ(nutrients.size(), 6);
         EXPECT_EQ(nutrients[0].toObject()["nutr_no"].toInteger(), 208);
         EXPECT_EQ(str(nutrients[0].toObject()["name"]),
                   text(c, "SELECT NutrDesc FROM NUTR_DEF WHERE Nutr_No = 208"));
         EXPECT_EQ(str(nutrients[0].toObject()["units"]), "kcal");
         EXPECT_TRUE(nutrients[5].toObject()["name"].isNull()) << "no nutrient 999";
         const QJsonObject milk = b["ingredients"].toArray()[0].toObject();
         EXPECT_EQ(milk["ndb_no"].toInteger(), 1);
         EXPECT_EQ(milk["grams"].toDouble(), 244.0);
         // The only linked ingredient carries all of the recipe's protein, so its share is 1.0; a
         // nutrient with no total has a null share.
         EXPECT_EQ(milk["shares"].toObject()["203"].toDouble(), 1.0);
         EXPECT_TRUE(milk["shares"].toObject()["204"].isNull());
         const QJsonObject total = b["total"].toObject();
         EXPECT_EQ(total["grams"].toDouble(), 244.0);
         // Summed in the stored totals' single precision.
         EXPECT_NEAR(
             total["nutrients"].toObject()["208"].toDouble(),
             real(c, "SELECT Nutr_Val * 2.44 FROM NUT_DATA WHERE NDB_No = 1 AND Nutr_No = 208"),
             1e-4);
         EXPECT_EQ(b["unlinked"].toInteger(), 0);
     }},
};

class Listings : public StoreCommands,
                 public ::testing::WithParamInterface<std::tuple<Listing, bool>> {
protected:
    void SetUp() override {
        StoreCommands::SetUp();
        // The totals calc stores for the fixture's recipe (a cup of milk at 3.3 g protein), in
        // single precision.
        db::Connection c((data_ / "cookvale.db").string());
        db::Statement total(c, "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) "
                               "VALUES (1, 203, ?)");
        // Rounded to a float and widened back, so the stored double is exactly what a
        // single-precision total holds.
        total.bindAll(static_cast<double>(8.052f)).run();
    }
};

TEST_P(Listings, WriteTheTextTheyAlwaysWroteOrJsonOfTheSameFindings) {
    const auto& [listing, json] = GetParam();
    std::vector<std::string> args = listing.args;
    if (json) args.push_back("--json");
    const Result r = cli(args);
    // Every listing succeeds with nothing on stderr, in either form.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Opened read-only after the command finished, to read what it stored.
    db::Connection c((data_ / "cookvale.db").string(), db::Connection::Mode::ReadOnly);
    if (!json) {
        EXPECT_EQ(lines(r.out), listing.text);
        return;
    }
    // The JSON is one line ending in a newline: the first newline is the last character.
    ASSERT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    listing.checkJson(parse(r.out), c);
}

// Each listing runs twice, as text and as JSON, named e.g. FoodsText and FoodsJson.
INSTANTIATE_TEST_SUITE_P(Commands, Listings,
                         ::testing::Combine(::testing::ValuesIn(kListings), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "Json" : "Text");
                         });

// Names as a collection can hold them: quotes, backslashes, control characters, characters
// beyond ASCII, and a byte that is no UTF-8 (kept by an old import). The JSON reads back as
// the same text, the stray byte as U+FFFD; the text output keeps the name as it is stored.
TEST_F(StoreCommands, JsonEscapesEveryNameAndStaysValidUtf8) {
    // A quote, a backslash, a tab, a newline, the control characters 0x01, 0x1f and 0x7f,
    // characters beyond ASCII and one beyond U+FFFF, all in one name.
    const std::string odd = "Caf\u00e9 \"Le Petit\" \\ 50\u00b5g\ttab\nline\x01\x1f\x7f \U0001F95B";
    // 0xff can never appear in UTF-8, so this name holds one invalid byte.
    const std::string stray = std::string("Br\xff") + "d";
    {
        db::Connection c((data_ / "cookvale.db").string());
        db::Statement food(c, "INSERT INTO FOOD_DES VALUES (?, 100, ?)");
        food.bindAll(std::int64_t{3}, odd).run();
        food.reset();
        food.bindAll(std::int64_t{4}, stray).run();
        // No NDB_No: this line of recipe 1 is unlinked, second after the fixture's milk.
        db::Statement line(c, "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, "
                              "Unit) VALUES (?, 1, ?)");
        line.bindAll(odd, std::string("pinch")).run();
    }
    const Result foods = cli({"foods", "--json"});
    ASSERT_EQ(foods.code, 0) << foods.err;
    for (const char* escaped : {"\\\"Le Petit\\\"", "\\\\ 50", "\\t", "\\n", "\\u0001", "\\u001f"})
        EXPECT_NE(foods.out.find(escaped), std::string::npos) << escaped;
    // Keyed by NDB_No so the check does not depend on the list's order.
    std::map<qint64, std::string> names;
    for (const auto& f : parse(foods.out).toArray())
        names[f.toObject()["ndb_no"].toInteger()] = str(f.toObject()["name"]);
    // Every character of this name reads back exactly.
    EXPECT_EQ(names[3], odd);
    // The invalid byte reads back as U+FFFD, the rest of the name unchanged.
    EXPECT_EQ(names[4], "Br\uFFFDd");
    // The text output keeps the stored bytes, tab and newline included.
    EXPECT_NE(cli({"foods"}).out.find("3\t" + odd + "\n"), std::string::npos);

    const Result recipe = cli({"recipe", "1", "--json"});
    ASSERT_EQ(recipe.code, 0) << recipe.err;
    const QJsonObject r = parse(recipe.out).toObject();
    // Index 1: the milk line is first.
    const QJsonObject unlinked = r["ingredients"].toArray()[1].toObject();
    EXPECT_EQ(str(unlinked["name"]), odd);
    EXPECT_TRUE(unlinked["ndb_no"].isNull());
    EXPECT_TRUE(unlinked["food"].isNull());
    // The added line counts as unlinked.
    EXPECT_EQ(r["unlinked"].toInteger(), 1);
}

// A value a database can hold but no sum can (a damaged or hand-edited file, a total summed past
// what single precision holds). The text says "out of range" where it would have said "inf" or
// "nan"; the JSON, which has no infinity, has null and names the key in the object's
// "out_of_range"; the rest of the output stands and the command still answers.
struct OutOfRangeCase {
    const char* name;
    const char* sql; // what makes the fixture's data overflow
    std::vector<std::string> args;
    std::string textLine;                // a line of the text output
    std::vector<std::string> jsonPath;   // keys and array indices down to the flagged object
    std::vector<std::string> outOfRange; // its "out_of_range"
};
void PrintTo(const OutOfRangeCase& c, std::ostream* os) {
    *os << c.name;
}

class OutOfRange : public StoreCommands, public ::testing::WithParamInterface<OutOfRangeCase> {};

TEST_P(OutOfRange, IsSaidSoInTextAndFlaggedInJson) {
    const auto& c = GetParam();
    {
        db::Connection conn((data_ / "cookvale.db").string());
        // The overflowing value is written before both runs, text and JSON.
        conn.exec(c.sql);
    }
    const Result text = cli(c.args);
    // Out of range is no failure: exit code 0 in both forms.
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out.find("inf"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("nan"), std::string::npos) << text.out;
    const auto shown = lines(text.out);
    // The other lines stand, and the named one shows "out of range" in place of each figure.
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.textLine), shown.end()) << text.out;

    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const Result json = cli(args);
    ASSERT_EQ(json.code, 0) << json.err;
    // JSON has no infinity: the figure must not appear as inf.
    EXPECT_EQ(json.out.find("inf"), std::string::npos) << json.out;
    QJsonValue v = parse(json.out);
    for (const auto& step : c.jsonPath)
        v = v.isArray() ? v.toArray()[std::stoi(step)] : v.toObject()[QString::fromStdString(step)];
    const QJsonObject flagged = v.toObject();
    std::vector<std::string> flags;
    for (const auto& f : flagged["out_of_range"].toArray()) flags.push_back(str(f));
    // Exactly the listed keys are flagged, in that order.
    EXPECT_EQ(flags, c.outOfRange) << json.out;
    for (const auto& key : c.outOfRange) {
        QJsonValue at = flagged;
        // A flag with a '/' walks nested objects: "nutrients/203" is key "203" of the object's
        // nutrients.
        for (const auto& part : QString::fromStdString(key).split('/')) at = at.toObject()[part];
        // Each flagged key's value is null.
        EXPECT_TRUE(at.isNull()) << key;
    }
}

// PerMeasureOverflows: a cup at amount 1000 is 244000 g, 2440 times a per-100 g value of 1e308,
// past any double, while the per-100 g value itself still shows; the breakdown cases overflow only
// the single-precision sum, 1e300 × 2.44 being beyond any float, so energy stays 148.8 kcal.
INSTANTIATE_TEST_SUITE_P(
    Figures, OutOfRange,
    ::testing::Values(
        OutOfRangeCase{"StoredValueInfinite",
                       "UPDATE NUT_DATA SET Nutr_Val = 9e999 WHERE NDB_No = 1 AND Nutr_No = 203",
                       {"food", "1"},
                       "Protein\tout of range\tout of range\tg",
                       {"nutrients", "0"},
                       {"per_100g", "per_measure"}},
        OutOfRangeCase{"StoredValueNegativeInfinite",
                       "UPDATE NUT_DATA SET Nutr_Val = -9e999 WHERE NDB_No = 1 AND Nutr_No = 203",
                       {"food", "1"},
                       "Protein\tout of range\tout of range\tg",
                       {"nutrients", "0"},
                       {"per_100g", "per_measure"}},
        OutOfRangeCase{"PerMeasureOverflows",
                       "UPDATE NUT_DATA SET Nutr_Val = 1e308 WHERE NDB_No = 1 AND Nutr_No = 203",
                       {"food", "1", "--amount", "1000"},
                       "Protein\t1e+308\tout of range\tg",
                       {"nutrients", "0"},
                       {"per_measure"}},
        OutOfRangeCase{"MeasureWeightInfinite",
                       "UPDATE WEIGHT SET Gm_Wgt = 9e999 WHERE Msre_Desc = 'cup'",
                       {"food", "1", "--measure", "2"},
                       "cup\tout of range",
                       {"measures", "0"},
                       {"grams"}},
        OutOfRangeCase{
            "RecipeTotalInfinite",
            "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 203, 9e999)",
            {"recipe", "1"},
            "Protein\tout of range\tout of range\tg\tout of range",
            {"nutrients", "0"},
            {"total", "per_serve", "per_100g"}},
        // The single-precision sum of a cup's protein overflows: its share is no figure either.
        OutOfRangeCase{"BreakdownTotalOverflows",
                       "UPDATE NUT_DATA SET Nutr_Val = 1e300 WHERE NDB_No = 1 AND Nutr_No = 203",
                       {"breakdown", "1"},
                       "Total\t244.0\t148.8 kcal\tout of range\t-\t-\t-",
                       {"total"},
                       {"nutrients/203"}},
        OutOfRangeCase{"BreakdownShareOfAnOverflow",
                       "UPDATE NUT_DATA SET Nutr_Val = 1e300 WHERE NDB_No = 1 AND Nutr_No = 203",
                       {"breakdown", "1"},
                       "milk\t244.0\t100.0%\tout of range\t-\t-\t-",
                       {"ingredients", "0"},
                       {"shares/203"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Totals are summed and stored in single precision: the JSON writes them, and what is worked
// out from them alone, as the shortest text of that float, not with every digit of a double
// (8.052000045776367). A stored value single precision cannot hold is written as it is.
struct PrecisionCase {
    const char* name;
    std::optional<double> stored; // Recipe_NUT_DATA's protein total of the fixture's recipe
    std::vector<std::string> args;
    std::vector<std::string> written; // in the JSON, as written
};
void PrintTo(const PrecisionCase& c, std::ostream* os) {
    *os << c.name;
}

class SinglePrecision : public StoreCommands,
                        public ::testing::WithParamInterface<PrecisionCase> {};

TEST_P(SinglePrecision, TotalsAreWrittenWithTheDigitsTheyHold) {
    const auto& c = GetParam();
    // Without a stored value, calc and breakdown work the totals out themselves from the milk.
    if (c.stored) {
        db::Connection conn((data_ / "cookvale.db").string());
        db::Statement total(conn, "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) "
                                  "VALUES (1, 203, ?)");
        total.bindAll(*c.stored).run();
    }
    const Result r = cli(c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& text : c.written) EXPECT_NE(r.out.find(text), std::string::npos) << text;
    // A run of zeros or nines is the sign of a float written with every double digit, like
    // 8.052000045776367.
    EXPECT_EQ(r.out.find("0000"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("9999"), std::string::npos) << r.out;
}

// RecipeTotal: 0.3 over two serves is 0.15, and over 244 g is 0.12295082 per 100 g; 1e300 does not
// fit a float and is written as a double; the breakdown's 8.052 g of protein and 148.84 kcal are
// the 244 g cup's.
INSTANTIATE_TEST_SUITE_P(
    Reports, SinglePrecision,
    ::testing::Values(
        PrecisionCase{"RecipeTotal",
                      static_cast<double>(0.3f),
                      {"recipe", "1", "--json"},
                      {R"("total":0.3,)", R"("per_serve":0.15,)", R"("per_100g":0.12295082})"}},
        PrecisionCase{"CalcTotal",
                      std::nullopt, // calc stores 3.3 g a 100 g of a 244 g cup as a float
                      {"calc", "1", "--json"},
                      {R"("total":8.052,)", R"("per_serve":4.026,)", R"("per_100g":3.3})"}},
        PrecisionCase{"TooLargeForSinglePrecision",
                      1e300,
                      {"recipe", "1", "--json"},
                      {R"("total":1e+300,)", R"("per_serve":5e+299,)"}},
        // The breakdown sums the fixture's milk as the totals are summed.
        PrecisionCase{"BreakdownTotals",
                      std::nullopt,
                      {"breakdown", "1", "--json"},
                      {R"("203":8.052,)", R"("208":148.84,)", R"("grams":244,)"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Every command reads its arguments through one reader: the same refusals in the same words,
// exit code 2 and the usage text; with --json too, and nothing on stdout.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* said; // the first line on stderr
};
void PrintTo(const ArgumentCase& a, std::ostream* os) {
    *os << a.name;
}

class RefusedArguments : public StoreCommands,
                         public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(RefusedArguments, AreToldOnStderrWithTheirExitCode) {
    const Result r = cli(GetParam().args);
    EXPECT_EQ(r.code, GetParam().code);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(lines(r.err).front(), GetParam().said);
    // Only reader refusals (code 2) must print the usage text; a store's refusal (code 1) is
    // checked for its message alone.
    if (GetParam().code == 2) {
        EXPECT_NE(r.err.find("Usage: cookvale-cli"), std::string::npos) << r.err;
    }
    // Nothing on stdout, --json or not.
    EXPECT_EQ(r.out, "");
}

// Numbers too large for their type are refused like malformed ones, in the same words: an R_ID
// beyond 64 bits, a POSITION beyond an int.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedArguments,
    ::testing::Values(
        ArgumentCase{"UnknownOption",
                     {"foods", "--colour", "red"},
                     2,
                     "cookvale-cli: foods: unknown option --colour"},
        ArgumentCase{"UnknownOptionWithJson",
                     {"recipe", "1", "--json", "--verbose"},
                     2,
                     "cookvale-cli: recipe: unknown option --verbose"},
        ArgumentCase{"JsonOnACommandThatListsNothing",
                     {"delete-recipe", "1", "--json"},
                     2,
                     "cookvale-cli: delete-recipe: unknown option --json"},
        ArgumentCase{"MissingValue",
                     {"food", "1", "--measure"},
                     2,
                     "cookvale-cli: food: --measure needs a value"},
        ArgumentCase{"MissingDataFolder", {"--data"}, 2, "cookvale-cli: --data needs a folder"},
        ArgumentCase{"ValueGivenTwice",
                     {"suggest", "milk", "--unit", "cup", "--unit", "g"},
                     2,
                     "cookvale-cli: suggest: --unit is given twice"},
        ArgumentCase{"ValueOnAFlag",
                     {"foods", "--json=yes"},
                     2,
                     "cookvale-cli: foods: --json takes no value"},
        ArgumentCase{"BadNumber",
                     {"recipe", "1x", "--json"},
                     2,
                     "cookvale-cli: R_ID must be a whole number: 1x"},
        ArgumentCase{"NumberTooLarge",
                     {"calc", "99999999999999999999"},
                     2,
                     "cookvale-cli: R_ID must be a whole number: 99999999999999999999"},
        ArgumentCase{"PositionBeyondAnInt",
                     {"unlink", "1", "4294967297"},
                     2,
                     "cookvale-cli: POSITION must be a whole number: 4294967297"},
        ArgumentCase{"BadAmount",
                     {"food", "1", "--amount", "nan", "--json"},
                     2,
                     "cookvale-cli: Quantity must be a number from 0 to 1e+06 (not \"nan\")"},
        ArgumentCase{"ExtraPositional",
                     {"breakdown", "1", "2"},
                     2,
                     "cookvale-cli: breakdown: one R_ID only"},
        ArgumentCase{"ExtraPositionalOfAListing",
                     {"foods", "Milk", "--json"},
                     2,
                     "cookvale-cli: foods: unexpected argument Milk"},
        ArgumentCase{"MissingPositional",
                     {"link", "1", "1", "--grams", "5"},
                     2,
                     "cookvale-cli: link: NDB_No is missing"},
        ArgumentCase{"TwoListOptions",
                     {"recipes", "--type", "Drink", "--cuisine", "Home", "--json"},
                     2,
                     "cookvale-cli: recipes: one list option with its value at most"},
        // Refused by the store, not the reader: exit code 1, and still never a success.
        ArgumentCase{"NoSuchRecipeWithJson", {"recipe", "9", "--json"}, 1, "No recipe with R_ID 9"},
        ArgumentCase{"NoSuchFoodWithJson", {"food", "99", "--json"}, 1, "No food with NDB_No 99"},
        ArgumentCase{"NothingSuggestedWithJson",
                     {"suggest", "saffron", "--json"},
                     1,
                     "No food matches \"saffron\""}),
    [](const auto& p) { return std::string(p.param.name); });

// "--name=value" is "--name value"; after "--" an argument that looks like an option is a
// positional one.
TEST_F(StoreCommands, OptionFormsMeanTheSame) {
    const Result spaced = cli({"food", "1", "--measure", "2", "--amount", "3"});
    ASSERT_EQ(spaced.code, 0) << spaced.err;
    // --measure=2 equals --measure 2, and options may come before the positional NDB_No.
    EXPECT_EQ(cli({"food", "--measure=2", "--amount=3", "1"}).out, spaced.out);
    // After "--", "1" is still the NDB_No.
    EXPECT_EQ(cli({"food", "--json", "--", "1"}).code, 0);
    // "--odd" after "--" is a wording, so forget looks it up and exits 1 instead of refusing an
    // option with 2.
    const Result dashed = cli({"forget", "--", "--odd"});
    EXPECT_EQ(dashed.code, 1);
    EXPECT_EQ(dashed.err, "No remembered choice for \"--odd\"\n");
}

// An output that cannot be written is a failure, never a cut list with exit code 0, whatever
// the command.
TEST_F(StoreCommands, AnOutputThatCannotBeWrittenFails) {
    // Writing to /dev/full always fails, so every command, listing or not, text or JSON, must end
    // with exit 1 and the one message.
    for (const char* command : {"foods", "foods --json", "recipe 1", "tables"}) {
        const fs::path err = dir_.path() / "err";
        // The shell command is built here instead of with run, since stdout goes to /dev/full;
        // --data points the tool at the fixture's data.
        const std::string cmd = shellQuote(COOKVALE_CLI) + " --data " + shellQuote(data_.string()) +
                                " " + command + " >/dev/full 2>" + shellQuote(err.string());
        const int status = std::system(cmd.c_str());
        // Exit code 1 exactly, not a signal or another code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
        EXPECT_EQ(slurp(err), "Can't write the output\n") << command;
    }
}

} // namespace
