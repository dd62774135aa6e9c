// SPDX-License-Identifier: MIT
#include "interchange/recipe_sources.h"

#include "fixture_file.h"

#include <gtest/gtest.h>

namespace cookvale {
namespace {

std::vector<std::string> typeNames(const RecipeT& r) {
    std::vector<std::string> out;
    for (const auto& t : r.types) out.push_back(t.name);
    return out;
}

std::vector<std::string> ingredientTexts(const RecipeT& r) {
    std::vector<std::string> out;
    for (const auto& i : r.ingredients) {
        char q[32];
        std::snprintf(q, sizeof q, "%g", static_cast<double>(i.quantity));
        out.push_back(std::string(q) + "|" + i.unit + "|" + i.name);
    }
    return out;
}

TEST(MasterCookText, ReadsEveryFramedRecipeWithItsColumns) {
    RecipesRead read = ReadMasterCookText(DecodeText(fixtureBytes("stew.mxp")));
    ASSERT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 2u);
    const RecipeT& stew = read.recipes[0].recipe;
    EXPECT_EQ(read.recipes[0].line, 2);
    EXPECT_EQ(stew.name, "Beef Stew");
    EXPECT_EQ(stew.author, "Jane Doe");
    EXPECT_EQ(stew.serves, 6);
    EXPECT_EQ(stew.prepTime, 90);
    EXPECT_EQ(typeNames(stew), (std::vector<std::string>{"Main Dish", "Beef", "Stews"}));
    EXPECT_EQ(
        ingredientTexts(stew),
        (std::vector<std::string>{"2|lb|beef chuck -- cubed", "1|large|onion -- chopped",
                                  "0.5|tsp|salt", "1.5|cup|beef broth", "0||pepper to taste"}));
    EXPECT_EQ(stew.source, "Family cookbook");
    EXPECT_EQ(stew.procedure,
              (std::vector<std::string>{
                  "Brown the beef in batches.",
                  "Add the onion, broth and salt; simmer for an hour and a half.",
                  "Per Serving (excluding unknown items): 310 Calories; 14g Fat (41.0% calories "
                  "from fat)"}));
    const RecipeT& rice = read.recipes[1].recipe;
    EXPECT_EQ(rice.name, "Buttered Rice");
    EXPECT_EQ(rice.prepTime, 20);
    EXPECT_EQ(ingredientTexts(rice),
              (std::vector<std::string>{"1|cup|long-grain rice", "2|cup|water"}));
    EXPECT_EQ(rice.procedure, std::vector<std::string>{"Simmer covered for 18 minutes."});
}

TEST(MasterCookXml, ReadsEveryRecipeElement) {
    RecipesRead read = ReadMasterCookXml(DecodeText(fixtureBytes("caramel.mx2")));
    ASSERT_TRUE(read.refused.empty());
    ASSERT_EQ(read.recipes.size(), 2u);
    const RecipeT& r = read.recipes[0].recipe;
    EXPECT_EQ(r.name, "Cr\xC3\xA8me Caramel"); // the file's own code page
    EXPECT_EQ(r.author, "Ann Smith");
    EXPECT_EQ(r.serves, 6);
    EXPECT_EQ(r.prepTime, 45);
    EXPECT_EQ(r.cuisine, "French");
    EXPECT_EQ(r.source, "Grandmother");
    EXPECT_EQ(typeNames(r), (std::vector<std::string>{"Desserts", "French"}));
    EXPECT_EQ(ingredientTexts(r),
              (std::vector<std::string>{"0.75|cup|sugar", "4|large|eggs -- beaten", "2.5|cup|milk",
                                        "0||vanilla & salt"}));
    EXPECT_EQ(r.procedure, (std::vector<std::string>{
                               "Melt the sugar to a caramel and pour it into the moulds.",
                               "Whisk the eggs into the milk, pour over and bake in a water bath.",
                               "Per Serving (excluding unknown items): 250 Calories; 8g Fat"}));
    EXPECT_EQ(read.recipes[1].recipe.name, "Steamed Rice");
}

TEST(MasterCook, BadFiles) {
    struct Case {
        const char* label;
        RecipesRead (*reader)(std::string_view);
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"text without a frame", ReadMasterCookText, "Beef Stew\r\n",
         "no MasterCook recipe in the file"},
        {"text without a title", ReadMasterCookText, "*  Exported from  MasterCook  *\r\n\r\n",
         "the recipe has no title"},
        {"xml cut short", ReadMasterCookXml, "<mx2><RcpE name=\"A\"><IngR name=\"x\"",
         "broken XML (Premature end of document.)"},
        {"xml of something else", ReadMasterCookXml, "<html/>", "no MasterCook recipe in the file"},
        {"xml recipe without a name", ReadMasterCookXml,
         "<mx2><RcpE><Serv qty=\"2\"/></RcpE></mx2>", "the recipe has no name"},
    };
    for (const Case& c : cases) {
        RecipesRead read = c.reader(c.text);
        ASSERT_EQ(read.refused.size(), 1u) << c.label;
        EXPECT_EQ(read.refused[0].reason, c.reason) << c.label;
        EXPECT_TRUE(read.recipes.empty()) << c.label;
    }
}

} // namespace
} // namespace cookvale
