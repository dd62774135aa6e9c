// SPDX-License-Identifier: MIT
#include "interchange/ingredient_line.h"
#include "interchange/recipe_sources.h"

#include "fixture_file.h"

#include <gtest/gtest.h>

#include "text.h"

#include <cmath>
#include <cstring>

namespace cookvale {
namespace {

std::string fixture(const char* name) {
    return fixtureBytes(name);
}

struct Ing {
    float quantity;
    const char* unit;
    const char* name;
};

void expectIngredients(const RecipeT& r, const std::vector<Ing>& expected) {
    ASSERT_EQ(r.ingredients.size(), expected.size()) << r.name;
    std::size_t i = 0;
    for (const Ing& e : expected) {
        const IngredientT& got = r.ingredients[i++];
        EXPECT_FLOAT_EQ(got.quantity, e.quantity) << r.name << " #" << i;
        EXPECT_EQ(got.unit, e.unit) << r.name << " #" << i;
        EXPECT_EQ(got.name, e.name) << r.name << " #" << i;
    }
}

std::vector<std::string> typeNames(const RecipeT& r) {
    std::vector<std::string> out;
    for (const auto& t : r.types) out.push_back(t.name);
    return out;
}

TEST(MealMaster, ReadsEveryRecipeOfACollectionFieldByField) {
    RecipesRead read = ReadMealMaster(DecodeText(fixture("collection.mmf")));
    EXPECT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 3u);

    const RecipeT& chili = read.recipes[0].recipe;
    EXPECT_EQ(read.recipes[0].line, 3);
    EXPECT_EQ(chili.name, "Chili Con Carne");
    EXPECT_EQ(typeNames(chili), (std::vector<std::string>{"Main dish", "Beef", "Tex-Mex"}));
    EXPECT_EQ(chili.serves, 6);
    EXPECT_EQ(chili.prepTime, -1);
    // Two columns: down the left one, then down the right one.
    expectIngredients(chili, {{2, "lb", "Ground beef"},
                              {1, "medium", "Onion; chopped"},
                              {1, "can", "Kidney beans (16 oz)"},
                              {1, "tbsp", "Chili powder"},
                              {1.5f, "tsp", "Salt"},
                              {0, "", "Pepper to taste"}});
    EXPECT_EQ(chili.procedure,
              (std::vector<std::string>{
                  "Brown the beef with the onion in a large skillet; pour off the fat.",
                  "Add the beans and the spices and simmer for an hour."}));

    const RecipeT& bars = read.recipes[1].recipe;
    EXPECT_EQ(bars.name, "Lemon Bars & Squares");
    EXPECT_EQ(typeNames(bars), (std::vector<std::string>{"Desserts", "Cookies"}));
    EXPECT_EQ(bars.serves, 24);
    // The heading between the groups is no ingredient; a "-" line continues the name above.
    expectIngredients(bars, {{1, "cup", "Butter"},
                             {0.5f, "cup", "Powdered sugar"},
                             {2, "cup", "Flour"},
                             {4, "large", "Eggs"},
                             {2, "cup", "Sugar"},
                             {1.0f / 3, "cup", "Lemon juice; freshly squeezed"}});
    ASSERT_EQ(bars.procedure.size(), 1u);

    const RecipeT& cafe = read.recipes[2].recipe;
    EXPECT_EQ(cafe.name, "Caf\xC3\xA9 au lait"); // written in Windows-1252
    EXPECT_EQ(cafe.serves, 2);
    EXPECT_EQ(cafe.procedure, std::vector<std::string>{"Pour together."});
}

TEST(MealMaster, ACutRecipeIsRefusedByNameAndTheOthersAreRead) {
    RecipesRead read = ReadMealMaster(fixture("cut.mmf"));
    ASSERT_EQ(read.recipes.size(), 1u);
    EXPECT_EQ(read.recipes[0].recipe.name, "Toast");
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(read.refused[0].recipe, "Pot Roast");
    EXPECT_EQ(read.refused[0].line, 12);
    EXPECT_EQ(read.refused[0].reason, "the file ends inside the recipe");
}

TEST(MealMaster, BadCollections) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"just some text\n", "no MealMaster recipe in the file"},
        {"MMMMM----- Recipe via Meal-Master\n Categories: Soup\n      1 c Water\nMMMMM\n",
         "the recipe has no title"},
        {"MMMMM----- Recipe via Meal-Master\n Title: A\nMMMMM----- Recipe via Meal-Master\n Title: "
         "B\nMMMMM\n",
         "the recipe has no end line; the next recipe starts at line 3"},
    };
    for (const Case& c : cases) {
        RecipesRead read = ReadMealMaster(c.text);
        ASSERT_FALSE(read.refused.empty()) << c.text;
        EXPECT_EQ(read.refused[0].reason, c.reason) << c.text;
    }
}

TEST(MealMaster, NumbersBeyondTheFieldsAreClamped) {
    const std::string digits(60, '9');
    RecipesRead read =
        ReadMealMaster("MMMMM----- Recipe via Meal-Master\n Title: Huge\n Yield: " + digits +
                       "\n      1 c  " + digits + " cups flour\nMMMMM\n");
    ASSERT_EQ(read.recipes.size(), 1u);
    EXPECT_EQ(read.recipes[0].recipe.serves, 2147483647);
    EXPECT_TRUE(std::isinf(ParseIngredientLine(digits + "0000000000 cups").quantity));
}

// One recipe around the ingredient lines given.
RecipeT readLines(const std::vector<std::string>& lines) {
    std::string text =
        "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Case\r\n\r\n";
    for (const auto& l : lines) text += l + "\r\n";
    text += "\r\n  Mix.\r\n\r\nMMMMM\r\n";
    RecipesRead read = ReadMealMaster(text);
    EXPECT_TRUE(read.refused.empty());
    return read.recipes.empty() ? RecipeT{} : read.recipes[0].recipe;
}

// Columns as the format lays them out: quantity in 7, blank, unit code in 2, blank, name; the
// second column at column 40.
std::string col(const char* q, const char* code, const char* name) {
    std::string s = std::string(7 - std::strlen(q), ' ') + q + " " + code +
                    std::string(2 - std::strlen(code), ' ') + " " + name;
    return s;
}
std::string two(const std::string& left, const std::string& right, std::size_t at = 40) {
    return left + std::string(at - left.size(), ' ') + right;
}

struct LineCase {
    const char* label;
    std::vector<std::string> lines;
    std::vector<Ing> expected;
};

class IngredientLines : public testing::TestWithParam<LineCase> {};

TEST_P(IngredientLines, ReadIntoTheirColumns) {
    RecipeT r = readLines(GetParam().lines);
    expectIngredients(r, GetParam().expected);
    EXPECT_EQ(r.procedure, std::vector<std::string>{"Mix."});
}

INSTANTIATE_TEST_SUITE_P(
    MealMaster, IngredientLines,
    testing::Values(
        LineCase{"TwoColumnsAtColumn40",
                 {"      4 lg Apples; peeled, sliced           1/2 c  Sugar"},
                 {{4, "large", "Apples; peeled, sliced"}, {0.5f, "cup", "Sugar"}}},
        LineCase{"LeftNameOfFullWidth",
                 {two(col("1", "c", "Flour, sifted with the salt"), col("2", "tb", "Butter"))},
                 {{1, "cup", "Flour, sifted with the salt"}, {2, "tbsp", "Butter"}}},
        LineCase{"RightWithoutQuantity",
                 {two(col("1", "c", "Milk"), col("", "", "Pepper to taste"))},
                 {{1, "cup", "Milk"}, {0, "", "Pepper to taste"}}},
        LineCase{"ColumnsReadDownLeftThenRight",
                 {two(col("1", "c", "A"), col("3", "c", "C")),
                  two(col("2", "c", "B"), col("4", "c", "D"))},
                 {{1, "cup", "A"}, {2, "cup", "B"}, {3, "cup", "C"}, {4, "cup", "D"}}},
        LineCase{
            "ContinuationInTheRightColumnOnly",
            {two(col("1", "c", "Flour"), col("1", "c", "Nuts; chopped")),
             two("", col("", "", "-very finely")), col("1", "ts", "Salt")},
            {{1, "cup", "Flour"}, {1, "tsp", "Salt"}, {1, "cup", "Nuts; chopped very finely"}}},
        LineCase{"ContinuationInTheLeftBesideAnIngredient",
                 {two(col("1", "c", "Nuts; chopped"), col("1", "c", "Flour")),
                  two(col("", "", "-finely"), col("2", "ts", "Salt"))},
                 {{1, "cup", "Nuts; chopped finely"}, {1, "cup", "Flour"}, {2, "tsp", "Salt"}}},
        LineCase{"SectionLinesBetweenBlocks",
                 {col("1", "c", "Flour"), "MMMMM-----------------FILLING-----------------",
                  col("2", "lg", "Eggs"), "-----DOUGH-----", col("1", "pn", "Salt")},
                 {{1, "cup", "Flour"}, {2, "large", "Eggs"}, {1, "pinch", "Salt"}}},
        LineCase{
            "PerServingUnit", {col("1", "x", "Bread roll")}, {{1, "per serving", "Bread roll"}}},
        LineCase{"OneColumnNamePastColumn40",
                 {col("1", "c", "Flour, sifted together with the baking powder")},
                 {{1, "cup", "Flour, sifted together with the baking powder"}}},
        LineCase{"RightColumnOneLateShownByItsUnit",
                 {two(col("2", "lb", "Ground beef"), col("1", "tb", "Chili powder"), 41)},
                 {{2, "lb", "Ground beef"}, {1, "tbsp", "Chili powder"}}},
        LineCase{"RightColumnOneEarlyShownByItsUnit",
                 {two(col("2", "lb", "Ground beef"), col("1", "tb", "Chili powder"), 39)},
                 {{2, "lb", "Ground beef"}, {1, "tbsp", "Chili powder"}}},
        LineCase{"UpperCaseUnitCodes", {col("2", "TB", "Oil")}, {{2, "tbsp", "Oil"}}}),
    [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.label); });

TEST(MealMaster, ArchiveLayoutWithSectionsContinuationsAndCodePage437) {
    RecipesRead read = ReadMealMaster(DecodeText(fixture("archive.mmf")));
    ASSERT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 1u);
    const RecipeT& r = read.recipes[0].recipe;
    EXPECT_EQ(r.name, "Apfelkuchen m\xC3\xBCrbe");
    EXPECT_EQ(typeNames(r), (std::vector<std::string>{"Cakes", "German"}));
    EXPECT_EQ(r.serves, 12);
    expectIngredients(r, {{2, "cup", "Flour"},
                          {1, "tsp", "Baking powder"},
                          {1, "per serving", "Salt"},
                          {0.5f, "cup", "Sugar"},
                          {0, "", "Zest of one lemon; grated finely"},
                          {4, "large", "Apples; peeled, sliced thinly"},
                          {1.5f, "tbsp", "Butter"},
                          {0.5f, "cup", "Sugar"},
                          {1, "tsp", "Cinnamon"},
                          {3, "oz", "Almonds; flaked and lightly toasted"}});
    EXPECT_EQ(
        r.procedure,
        (std::vector<std::string>{
            "Rub the butter into the flour, sugar and baking powder; add the zest and salt.",
            "Press into a buttered tin.",
            "Lay the apples over the dough, sprinkle with sugar and cinnamon, dot with butter "
            "and bake at 180\xC2\xB0"
            "C for 40 minutes."}));
}

TEST(MealMaster, WrittenRecipesReadBackWithEveryFieldTheFormatHolds) {
    RecipeT r;
    r.name = "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
             "e";
    r.types = {{0, "Desserts"}, {0, "French, classic"}};
    r.serves = 6;
    r.ingredients = {{"Cream", 2.5f, "cup"},
                     {"Egg yolks; from the largest eggs you can find at the market", 6, ""},
                     {"Sugar", 1.0f / 3, "cup"},
                     {"Vanilla pod", 1, "each"},
                     {"Salt", 1, "pinch"},
                     {"Brown sugar to finish", 0, ""},
                     {"Whole cloves", 3, "cloves"},
                     {"Rum", 0.125f, "fl oz"}};
    r.procedure = {
        "Heat the cream with the vanilla until it steams; whisk the yolks with the sugar "
        "and pour the cream over them slowly, whisking all the time so they do not curdle.",
        "Bake in a water bath at 150 C until just set.", "Chill; burn sugar on top."};
    RecipesRead read = ReadMealMaster(WriteMealMaster(r));
    ASSERT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 1u);
    const RecipeT& back = read.recipes[0].recipe;
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(typeNames(back), (std::vector<std::string>{"Desserts", "French; classic"}));
    EXPECT_EQ(back.serves, 6);
    // A unit without a code of the format goes in front of the name.
    expectIngredients(back, {{2.5f, "cup", "Cream"},
                             {6, "", "Egg yolks; from the largest eggs you can find at the market"},
                             {1.0f / 3, "cup", "Sugar"},
                             {1, "each", "Vanilla pod"},
                             {1, "pinch", "Salt"},
                             {0, "", "Brown sugar to finish"},
                             {3, "", "cloves Whole cloves"},
                             {0.125f, "fl oz", "Rum"}});
    EXPECT_EQ(back.procedure, r.procedure);
    // The one-column layout: every ingredient line fits the 39 columns of a column.
    for (const auto& line : text::splitLines(WriteMealMaster(r)))
        if (line.starts_with("      ") && !line.starts_with("      Title") &&
            !line.starts_with("      Yield")) {
            EXPECT_LE(line.size(), 39u) << line;
        }
}

struct EncodingCase {
    const char* label;
    std::string bytes;
    TextEncoding expected;
    std::string utf8;
};

class Encodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, AreToldFromTheBytes) {
    EXPECT_EQ(DetectEncoding(GetParam().bytes), GetParam().expected);
    EXPECT_EQ(DecodeText(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    DecodeText, Encodings,
    testing::Values(EncodingCase{"Utf8", "Cr\xC3\xA8me", TextEncoding::Utf8, "Cr\xC3\xA8me"},
                    EncodingCase{"Utf8ByteOrderMark", "\xEF\xBB\xBFTea", TextEncoding::Utf8, "Tea"},
                    EncodingCase{"Windows1252Letters",
                                 "Cr\xE8me br\xFBl\xE9"
                                 "e",
                                 TextEncoding::Windows1252,
                                 "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                                 "e"},
                    EncodingCase{"Windows1252Punctuation", "Cr\xE8me \x80 \x96",
                                 TextEncoding::Windows1252,
                                 "Cr\xC3\xA8me \xE2\x82\xAC \xE2\x80\x93"},
                    EncodingCase{"Cp437Letters", "Caf\x82 cr\x8Ame, K\x84se", TextEncoding::Cp437,
                                 "Caf\xC3\xA9 cr\xC3\xA8me, K\xC3\xA4se"},
                    EncodingCase{"Cp437ByteWindowsLeavesUnassigned", "M\x81sli",
                                 TextEncoding::Cp437, "M\xC3\xBCsli"},
                    EncodingCase{"Cp437DegreesAndHalf",
                                 "180\xF8 for \xAB hour in the K\x81"
                                 "che",
                                 TextEncoding::Cp437,
                                 "180\xC2\xB0 for \xC2\xBD hour in the K\xC3\xBC"
                                 "che"}),
    [](const testing::TestParamInfo<EncodingCase>& i) { return std::string(i.param.label); });

TEST(DecodeText, TheChosenCodePageWinsOverDetectionButNotOverUtf8) {
    EXPECT_EQ(DecodeText("Caf\x82", TextEncoding::Windows1252), "Caf\xE2\x80\x9A");
    EXPECT_EQ(DecodeText("Cr\xE8me", TextEncoding::Cp437), "Cr\xCE\xA6me");
    EXPECT_EQ(DecodeText("Cr\xC3\xA8me", TextEncoding::Cp437), "Cr\xC3\xA8me");
    EXPECT_EQ(EncodingNamed("CP437"), TextEncoding::Cp437);
    EXPECT_EQ(EncodingNamed("windows-1252"), TextEncoding::Windows1252);
    EXPECT_EQ(EncodingNamed("latin-9"), std::nullopt);
}

TEST(DecodeText, Utf8StaysAndWindows1252IsConverted) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF"
                         "Cr\xC3\xA8me"),
              "Cr\xC3\xA8me");
    EXPECT_EQ(DecodeText("Cr\xE8me \x80 \x96"), "Cr\xC3\xA8me \xE2\x82\xAC \xE2\x80\x93");
}

} // namespace
} // namespace cookvale
