// SPDX-License-Identifier: MIT
#include "interchange/recipe_sources.h"

#include "fixture_file.h"

#include <gtest/gtest.h>

namespace cookvale {
namespace {

std::string fixture(const char* name) {
    return fixtureBytes(name);
}

std::vector<std::string> typeNames(const RecipeT& r) {
    std::vector<std::string> out;
    for (const auto& t : r.types) out.push_back(t.name);
    return out;
}

TEST(RecipePage, ASingleRecipeFieldByField) {
    RecipesRead read = ReadRecipePage(fixture("single.html"));
    EXPECT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 1u);
    const RecipeT& r = read.recipes[0].recipe;
    EXPECT_EQ(r.name, "Oat & Raisin Cookies");
    EXPECT_EQ(r.author, "Mary Baker");
    EXPECT_EQ(r.source, "Home Baking");
    EXPECT_EQ(r.cuisine, "American");
    EXPECT_EQ(typeNames(r), (std::vector<std::string>{"Dessert", "Snack"}));
    EXPECT_EQ(r.serves, 24);
    EXPECT_EQ(r.prepTime, 15);
    EXPECT_EQ(r.cookTime, 70);
    EXPECT_EQ(r.webLink, "https://baking.example/oat-raisin-cookies");
    EXPECT_EQ(r.webName, "Oat & Raisin Cookies | Home Baking");
    ASSERT_EQ(r.ingredients.size(), 5u);
    EXPECT_FLOAT_EQ(r.ingredients[0].quantity, 1.5f);
    EXPECT_EQ(r.ingredients[0].unit, "cup");
    EXPECT_EQ(r.ingredients[0].name, "rolled oats");
    EXPECT_EQ(r.ingredients[2].name, "butter, softened");
    EXPECT_EQ(r.ingredients[2].unit, "g");
    EXPECT_EQ(r.ingredients[4].name, "salt to taste");
    EXPECT_EQ(r.procedure, (std::vector<std::string>{"Cream the butter & sugar.",
                                                     "Stir in the oats and the egg.",
                                                     "Bake at 180\xC2\xB0"
                                                     "C for 12 minutes.",
                                                     "Nutrition as the page declares it: Calories "
                                                     "120 calories; Fat 5 g"}));
    // The site's figures per serving stay text: they are not the recipe's own totals.
    EXPECT_TRUE(r.nutrients.empty());
}

TEST(RecipePage, AGraphWithTypeListsAndSections) {
    RecipesRead read = ReadRecipePage(fixture("graph.html"));
    EXPECT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 1u);
    const RecipeT& r = read.recipes[0].recipe;
    EXPECT_EQ(r.name, "Weeknight Curry");
    EXPECT_EQ(r.author, "Ana, Raj");
    EXPECT_EQ(r.cuisine, "Indian");
    EXPECT_EQ(typeNames(r), std::vector<std::string>{"Main Course"});
    EXPECT_EQ(r.serves, 4);
    EXPECT_EQ(r.prepTime, 20);
    EXPECT_EQ(r.cookTime, 35);
    EXPECT_EQ(r.webLink, "https://food.example/curry");
    EXPECT_EQ(r.webName, "Weeknight Curry");
    EXPECT_EQ(r.procedure,
              (std::vector<std::string>{"Sauce:", "Fry the onion in the oil.", "Add the tomatoes.",
                                        "To serve:", "Serve with rice."}));
    ASSERT_EQ(r.ingredients.size(), 3u);
    EXPECT_EQ(r.ingredients[2].unit, "can");
    EXPECT_EQ(r.ingredients[2].name, "tomatoes (14 oz)");
}

TEST(RecipePage, APageWithMicrodataOnly) {
    RecipesRead read = ReadRecipePage(fixture("microdata.html"));
    ASSERT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 1u);
    const RecipeT& r = read.recipes[0].recipe;
    EXPECT_EQ(r.name, "Salsa Verde with Jalape\xC3\xB1os");
    EXPECT_EQ(r.author, "Tom Cruz");
    EXPECT_EQ(r.cuisine, "Mexican");
    EXPECT_EQ(typeNames(r), std::vector<std::string>{"Sauce"});
    EXPECT_EQ(r.serves, 4);
    EXPECT_EQ(r.prepTime, 15);
    EXPECT_EQ(r.webLink, "https://toms.example/salsa-verde");
    EXPECT_EQ(r.webName, "Salsa Verde \xE2\x80\x93 Tom's Kitchen");
    ASSERT_EQ(r.ingredients.size(), 3u); // "ingredients" counts only without recipeIngredient
    EXPECT_FLOAT_EQ(r.ingredients[0].quantity, 2);
    EXPECT_EQ(r.ingredients[0].name, "jalape\xC3\xB1os, seeded");
    EXPECT_FLOAT_EQ(r.ingredients[1].quantity, 1.0f / 3);
    EXPECT_EQ(r.ingredients[1].unit, "cup");
    EXPECT_FLOAT_EQ(r.ingredients[2].quantity, 1.5f);
    EXPECT_EQ(r.procedure,
              (std::vector<std::string>{
                  "Char the tomatillos & chiles.", "Blend with the lime juice.",
                  "Nutrition as the page declares it: Calories 45 kcal; Sodium 120 mg"}));
}

TEST(RecipePage, EveryCharacterReferenceInTheJsonIsDecoded) {
    struct Case {
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"jalape&ntilde;os", "jalape\xC3\xB1os"},
        {"&frac13; cup", "\xE2\x85\x93 cup"},
        {"&frac58;&hellip;&rarr;", "\xE2\x85\x9D\xE2\x80\xA6\xE2\x86\x92"},
        {"caf&eacute au lait", "caf\xC3\xA9 au lait"}, // a legacy name needs no ";"
        {"&#233;&#xE9;&#x2153;", "\xC3\xA9\xC3\xA9\xE2\x85\x93"},
        {"&#150; dash", "\xE2\x80\x93 dash"}, // as browsers read a C1 number
        {"AT&T &unknown; & &#;", "AT&T &unknown; & &#;"},
        {"&NotNestedGreaterGreater;", "\xE2\xAA\xA2\xCC\xB8"},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"@type":"Recipe","name":")") + c.written + "\"}";
        RecipesRead read = ReadRecipeJson(json);
        ASSERT_EQ(read.recipes.size(), 1u) << c.written;
        EXPECT_EQ(read.recipes[0].recipe.name, c.read) << c.written;
    }
    // A fraction the page writes as a reference is a quantity.
    RecipesRead read = ReadRecipeJson(
        R"({"@type":"Recipe","name":"x","recipeIngredient":["&frac13; cup sugar"]})");
    ASSERT_EQ(read.recipes.at(0).recipe.ingredients.size(), 1u);
    EXPECT_FLOAT_EQ(read.recipes[0].recipe.ingredients[0].quantity, 1.0f / 3);
    EXPECT_EQ(read.recipes[0].recipe.ingredients[0].name, "sugar");
}

TEST(RecipeJson, AListOfRecipesEachRead) {
    RecipesRead read = ReadRecipeJson(fixture("list.json"));
    EXPECT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 2u);
    const RecipeT& plain = read.recipes[0].recipe;
    EXPECT_EQ(plain.name, "Plain Rice");
    EXPECT_EQ(plain.serves, 2);
    EXPECT_EQ(plain.webLink, "https://rice.example/plain");
    EXPECT_EQ(plain.prepTime, -1);
    EXPECT_EQ(plain.procedure,
              (std::vector<std::string>{"Rinse the rice.", "Boil it in the water for 15 minutes.",
                                        "Rest 5 minutes."}));
    const RecipeT& fried = read.recipes[1].recipe;
    EXPECT_EQ(fried.author, "Lee");
    EXPECT_EQ(fried.serves, -1);
    EXPECT_EQ(fried.procedure.size(), 2u);
}

TEST(RecipePage, PagesWithoutARecipe) {
    struct Case {
        const char* file;
        const char* reason;
        int line;
    };
    const Case cases[] = {
        {"norecipe.html", "no schema.org Recipe in the page", 0},
        {"broken.html", "broken JSON (unterminated array at character", 2},
    };
    for (const Case& c : cases) {
        RecipesRead read = ReadRecipePage(fixture(c.file));
        EXPECT_TRUE(read.recipes.empty()) << c.file;
        ASSERT_EQ(read.refused.size(), 1u) << c.file;
        EXPECT_TRUE(read.refused[0].reason.starts_with(c.reason))
            << c.file << ": " << read.refused[0].reason;
        EXPECT_EQ(read.refused[0].line, c.line) << c.file;
    }
    EXPECT_EQ(ReadRecipeJson("{\"@type\":\"Recipe\"}").refused.at(0).reason,
              "the recipe has no name");
    EXPECT_TRUE(ReadRecipeJson("{\"a\":").refused.at(0).reason.starts_with("broken JSON"));
}

TEST(RecipePage, ALargePageIsRead) {
    std::string page = fixture("single.html");
    std::string filler;
    while (filler.size() < 10'000'000)
        filler += "<div class=\"ad\"><p>Lorem ipsum dolor sit amet.</p></div>\n";
    page.insert(page.find("</body>"), filler);
    RecipesRead read = ReadRecipePage(page);
    ASSERT_EQ(read.recipes.size(), 1u);
    EXPECT_EQ(read.recipes[0].recipe.name, "Oat & Raisin Cookies");
}

TEST(Duration, Iso8601ToMinutes) {
    const std::pair<const char*, int> cases[] = {
        {"PT15M", 15},   {"PT1H30M", 90}, {"P1DT2H", 1560}, {"PT0H35M", 35},
        {"PT90S", 2},    {"PT1.5H", 90},  {"pt10m", 10},    {"", -1},
        {"30 mins", -1}, {"P", -1},       {"PT5X", -1},
    };
    for (const auto& [iso, minutes] : cases) EXPECT_EQ(DurationMinutes(iso), minutes) << iso;
}

} // namespace
} // namespace cookvale
