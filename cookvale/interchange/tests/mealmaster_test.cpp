// SPDX-License-Identifier: MIT
#include "interchange/ingredient_line.h"
#include "interchange/recipe_sources.h"

#include "fixture_file.h"

#include <gtest/gtest.h>

#include <cmath>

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

void expectIngredients(const RecipeT& r, std::initializer_list<Ing> expected) {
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

TEST(DecodeText, Utf8StaysAndWindows1252IsConverted) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF"
                         "Cr\xC3\xA8me"),
              "Cr\xC3\xA8me");
    EXPECT_EQ(DecodeText("Cr\xE8me \x80 \x96"), "Cr\xC3\xA8me \xE2\x82\xAC \xE2\x80\x93");
}

} // namespace
} // namespace cookvale
