// SPDX-License-Identifier: MIT
// The template language on plain values, then the rendering of the displayed recipe.
#include "interchange/html.h"

#include "store_fixture.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using cookvale::HtmlRecipe;
using Lines = std::vector<std::string>;

namespace {

// Every render starts with these lines, with the recipe name escaped in the title.
const Lines kHead = {"<HTML>", "<HEAD>", "<TITLE>Pancakes</TITLE>",
                     R"(<META NAME="generator" CONTENT="Cookvale 1.0">)", "</HEAD>"};
// The footer the renderer puts before each closing body line, or at the end when the template has
// no such line.
const Lines kFooter = {"<HR>", R"(<FONT SIZE=1 COLOR="#646464"><DIV ALIGN="RIGHT">)",
                       std::string(R"(this recipe was produced using: <A HREF=")") +
                           cookvale::kProductPage + R"(">Cookvale</A>)",
                       "</DIV>", "</FONT>"};

// The sample recipe has a few gaps on purpose: Salt has no quantity or unit, Protein has no
// per-serve value, and the procedure mixes all three kinds of line break.
HtmlRecipe pancakes() {
    HtmlRecipe r;
    r.name = "Pancakes";
    r.cuisine = "French";
    r.author = "Ann";
    r.serves = 4;
    r.prepTime = 5;
    r.cookTime = 5;
    // CR LF, CR and LF each end a procedure step, giving three steps; the final LF adds no step.
    r.procedures = "Mix.\r\nRest.\rFry.\n";
    r.types = {"Breakfast", "Dessert"};
    r.ingredients = {{2, "cups", "Flour"}, {std::nullopt, "", "Salt"}};
    // Totals show two decimals and per-serve values none, padded to two places: 1250.5 gives
    // "1250.50", 312.625 gives "313", and Protein's missing per-serve value gives " 0".
    r.nutrients = {{"Energy", 1250.5, 312.625, "kcal"}, {"Protein", 42.254, std::nullopt, "g"}};
    return r;
}

// Concatenates the parts in order into one list of lines.
Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct RenderCase {
    const char* name;
    std::string templ;
    Lines body; // what follows the head lines, "</HTML>" excluded
    // Edits the sample before rendering; an empty function leaves the sample as it is.
    std::function<void(HtmlRecipe&)> change = {};
};

// The usual end of a page whose template has no closing body line: the footer, then a </BODY>
// added after it.
const Lines kEnd = join({kFooter, {"</BODY>"}});

// A line that starts with a token becomes the value alone, so trailing words are dropped; a token
// further into a line stays as written; unknown and lower-case tokens vanish; lines before the
// body tag are dropped; a template without a body line gives the error page.
std::vector<RenderCase> renderCases() {
    // Inside blocks, #SEPERATOR gives the first UTF-8 character after SEPERATOR=, or an empty line
    // when none is given, and only between elements; a block without an end runs to the end of the
    // template; a token of another block stays as written.
    return {
        {"InlineTokenNotReplaced", "<body><p>#RECIPENAME</p></body>\n",
         join({kFooter, {"<body><p>#RECIPENAME</p></body>"}})},
        {"TokenLineWithTrailingWords", "<BODY>\n#RECIPENAME is a fine dish\n",
         join({{"<BODY>", "Pancakes"}, kEnd})},
        {"LinesBeforeBodyDropped",
         "<html><head><title>x</title></head>\r\n<Body class=a>\r\nhello\r\n",
         join({{"<Body class=a>", "hello"}, kEnd})},
        {"SeparatorExample",
         "<body>\n#LIST_TYPES_START SEPERATOR=,\n#TYPE_ELEMENT\n#SEPERATOR\n#LIST_TYPES_END\n",
         join({{"<body>", "Breakfast", ",", "Dessert"}, kEnd})},
        {"SeparatorIsOneWholeUtf8Character",
         "<body>\n#LIST_TYPES_START "
         "SEPERATOR=\u00b7x\n#TYPE_ELEMENT\n#SEPERATOR\n#LIST_TYPES_END\n",
         join({{"<body>", "Breakfast", "\u00b7", "Dessert"}, kEnd})},
        {"NoSeparatorGivesEmptyLines",
         "<body>\n#LIST_TYPES_START\n<i>\n#TYPE_ELEMENT\n#SEPERATOR\n#LIST_TYPES_END\n",
         join({{"<body>", "<i>", "Breakfast", "", "<i>", "Dessert"}, kEnd})},
        {"EmptyIngredientBlock",
         "<body>\n<ul>\n#LIST_INGREDIENT_START\n<li>\n#INGREDIENT_NAME\n#LIST_INGREDIENT_END\n</"
         "ul>\n",
         join({{"<body>", "<ul>", "</ul>"}, kEnd}), [](HtmlRecipe& r) { r.ingredients.clear(); }},
        {"Ingredients",
         "<body>\n#LIST_INGREDIENT_START\n#INGREDIENT_QUANTITY\n#INGREDIENT_UNIT\n#INGREDIENT_"
         "NAME\n#NUTRIENT_NAME\n"
         "#LIST_INGREDIENT_END\n",
         join({{"<body>", "2", "cups", "Flour", "#NUTRIENT_NAME", "", "", "Salt", "#NUTRIENT_NAME"},
               kEnd})},
        {"Numbers", "<body>\n#NUMBEROFSERVES\n#PREPTIME\n#COOKTIME\n",
         join({{"<body>", "2.5", "5", "5"}, kEnd}), [](HtmlRecipe& r) { r.serves = 2.5; }},
        {"UnknownTimes", "<body>\n#PREPTIME\n#COOKTIME\n", join({{"<body>", "[ ]", "[ ]"}, kEnd}),
         [](HtmlRecipe& r) {
             // -1 is an unknown time and renders as "[ ]", as a missing time does.
             r.prepTime = -1;
             r.cookTime = -1;
         }},
        {"HalfMinutes", "<body>\n#PREPTIME\n#COOKTIME\n", join({{"<body>", "7.5", "0"}, kEnd}),
         [](HtmlRecipe& r) {
             // A half minute keeps its fraction, and 0 prints as 0, not as unknown.
             r.prepTime = 7.5;
             r.cookTime = 0;
         }},
        {"WideNumbers", "<body>\n#NUMBEROFSERVES\n#PREPTIME\n#COOKTIME\n",
         join({{"<body>", "0.333333333333333", "1234.567", "124.5001"}, kEnd}),
         [](HtmlRecipe& r) {
             // One third shows 15 significant digits; both times show in full.
             r.serves = 1.0 / 3;
             r.prepTime = 1234.567;
             r.cookTime = 124.5001;
         }},
        {"NullNumbers", "<body>\n#NUMBEROFSERVES\n#PREPTIME\n#COOKTIME\n#AUTHOR\n",
         join({{"<body>", "[ ]", "[ ]", "[ ]", ""}, kEnd}),
         [](HtmlRecipe& r) {
             // Missing numbers give "[ ]", and an empty author gives an empty line.
             r.serves = r.prepTime = r.cookTime = std::nullopt;
             r.author.clear();
         }},
        {"Nutrients",
         "<body>\n#LIST_NUTRIENTS_START\n<tr>\n#NUTRIENT_NAME\n#NUTRIENT_VAL_TOTAL\n#NUTRIENT_VAL_"
         "SERVE\n#NUTRIENT_UNIT\n"
         "#LIST_NUTRIENTS_END\n",
         join({{"<body>", "<tr>", "Energy", "1250.50", "313", "kcal", "<tr>", "Protein", "42.25",
                " 0", "g"},
               kEnd})},
        {"NutrientsPer100gAndDailyValue",
         "<body>\n#NUTRITION_COMPLETENESS\n#LIST_NUTRIENTS_START\n#NUTRIENT_VAL_100G\n#NUTRIENT_"
         "DAILY_VALUE\n"
         "#LIST_NUTRIENTS_END\n",
         join({{"<body>", "1 of 2 ingredients are not linked; totals are incomplete", "312.60", "",
                "", ""},
               kEnd}),
         [](HtmlRecipe& r) {
             // The completeness text comes out as set; per 100 g shows two decimals (312.6 as
             // 312.60); Protein's missing per-100 g value and both daily values give empty lines.
             r.completeness = "1 of 2 ingredients are not linked; totals are incomplete";
             r.nutrients[0].per100g = 312.6; // energy has no daily value
             r.nutrients[0].number = 208;
             r.nutrients[1].number = 203; // protein: no per-serve value, so no share of the day
         }},
        {"WhatTheTotalsCover", "<body>\n#LINKED_SHARE\n",
         join({{"<body>", "Totals of 5 of 7 ingredients (82% of the weight)"}, kEnd}),
         [](HtmlRecipe& r) { r.linkedShare = "Totals of 5 of 7 ingredients (82% of the weight)"; }},
        {"DailyValueOfAServe",
         "<body>\n#NUTRITION_COMPLETENESS\n#LIST_NUTRIENTS_START\n#NUTRIENT_DAILY_VALUE\n"
         "#LIST_NUTRIENTS_END\n",
         join({{"<body>", "", "", "21%"}, kEnd}),
         [](HtmlRecipe& r) {
             // 10.5 of 50 is 0.21, shown as 21%; the two empty lines before it are the
             // completeness text and Energy's daily value.
             r.nutrients[1].number = 203;
             r.nutrients[1].perServe = 10.5; // of 50 g
         }},
        {"Procedure",
         "<body>\n#LIST_PROCEDURE_START\n<li>\n#PROCEDURE_ELEMENT\n#LIST_PROCEDURE_END\n",
         join({{"<body>", "<li>", "Mix.", "<li>", "Rest.", "<li>", "Fry."}, kEnd})},
        {"UnknownTokenDropped", "<body>\n#NOTATOKEN\n#cuisine\n#CUISINE\n",
         join({{"<body>", "French"}, kEnd})},
        {"BlockWithoutEndRunsToTheEnd", "<body>\n#LIST_TYPES_START\n#TYPE_ELEMENT\n</body>\n",
         join({{"<body>", "Breakfast", "</body>", "Dessert", "</body>"}, kEnd})},
        {"FooterTwice", "<body>\nA\n</body>\n<p>\n</BODY>\n",
         join({{"<body>", "A"}, kFooter, {"</body>", "<p>"}, kFooter, {"</BODY>"}})},
        {"NoBody", "<html>\n#RECIPENAME\n</html>\n",
         join({{"<BODY>", "ERROR in the Template File", "</BODY>"}, kEnd})},
        {"EmptyTemplate", "", join({{"<BODY>", "ERROR in the Template File", "</BODY>"}, kEnd})},
        {"RecipeValuesEscaped",
         "<body>\n#CUISINE\n#LIST_TYPES_START "
         "SEPERATOR=&\n#TYPE_ELEMENT\n#SEPERATOR\n#LIST_TYPES_END\n"
         "#LIST_PROCEDURE_START\n#PROCEDURE_ELEMENT\n#LIST_PROCEDURE_END\n",
         join({{"<body>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co", "&lt;b&gt;",
                "&", "ok", "&lt;img src=x onerror=alert(1)&gt;"},
               kEnd}),
         [](HtmlRecipe& r) {
             // Markup in the values comes out escaped, while the & separator is template text and
             // stays as written.
             r.cuisine = "<script>alert(\"x\")</script> & co";
             r.types = {"<b>", "ok"};
             r.procedures = "<img src=x onerror=alert(1)>";
         }},
    };
}

class RenderTemplateCase : public ::testing::TestWithParam<RenderCase> {};

// Each case starts from a fresh sample, so no case's change reaches another case.
TEST_P(RenderTemplateCase, GivesTheLines) {
    const RenderCase& c = GetParam();
    HtmlRecipe r = pancakes();
    if (c.change) c.change(r);
    std::istringstream in(c.templ);
    EXPECT_EQ(cookvale::RenderTemplate(in, r), join({kHead, c.body, {"</HTML>"}}));
}

// Each test instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Templates, RenderTemplateCase, ::testing::ValuesIn(renderCases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(RenderTemplate, TitleIsEscaped) {
    HtmlRecipe r;
    r.name = "Fish & </title><script>";
    std::istringstream in("<body>\n");
    // at(2) is the title line of the head.
    EXPECT_EQ(cookvale::RenderTemplate(in, r).at(2),
              "<TITLE>Fish &amp; &lt;/title&gt;&lt;script&gt;</TITLE>");
}

// A template may put a value into an attribute quoted either way: neither quote may end it.
TEST(RenderTemplate, ValuesCannotLeaveAQuotedAttribute) {
    HtmlRecipe r;
    r.author = "Ann' onmouseover='alert(1)";
    r.webLink = "x\" onclick=\"alert(2)";
    std::istringstream in("<body>\n<a title='\n#AUTHOR\n' href=\"\n#WEBLINK\n\">x</a>\n</body>\n");
    const Lines out = cookvale::RenderTemplate(in, r);
    // Both quote characters become references, so neither can close the attribute.
    EXPECT_NE(std::find(out.begin(), out.end(), "Ann&#39; onmouseover=&#39;alert(1)"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "x&quot; onclick=&quot;alert(2)"), out.end());
}

// Every shipped template uses every token and every block.
TEST(ShippedTemplates, UseEveryTokenAndBlock) {
    // Each token must begin some line of every template, since tokens count only at the start of a
    // line.
    const char* tokens[] = {"#RECIPENAME",
                            "#NUMBEROFSERVES",
                            "#PREPTIME",
                            "#COOKTIME",
                            "#CUISINE",
                            "#AUTHOR",
                            "#SOURCE",
                            "#WEBNAME",
                            "#WEBLINK",
                            "#LIST_PROCEDURE_START",
                            "#PROCEDURE_ELEMENT",
                            "#LIST_PROCEDURE_END",
                            "#LIST_INGREDIENT_START",
                            "#INGREDIENT_QUANTITY",
                            "#INGREDIENT_UNIT",
                            "#INGREDIENT_NAME",
                            "#LIST_INGREDIENT_END",
                            "#LIST_NUTRIENTS_START",
                            "#NUTRIENT_NAME",
                            "#NUTRIENT_VAL_TOTAL",
                            "#NUTRIENT_VAL_SERVE",
                            "#NUTRIENT_UNIT",
                            "#LIST_NUTRIENTS_END",
                            "#LINKED_SHARE",
                            "#LIST_TYPES_START",
                            "#TYPE_ELEMENT",
                            "#SEPERATOR",
                            "#LIST_TYPES_END"};
    int templates = 0;
    for (const auto& e : fs::directory_iterator(TEMPLATE_SOURCE_DIR)) {
        if (e.path().extension() != ".rht") continue;
        ++templates;
        std::ifstream in(e.path());
        Lines lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // rfind(t, 0) == 0 tests that the line starts with the token.
        for (const char* t : tokens)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.rfind(t, 0) == 0; }))
                << e.path().filename() << " lacks " << t;
        std::ifstream again(e.path());
        Lines out = cookvale::RenderTemplate(again, pancakes());
        // Rendering the sample must give the footer exactly once and no error page.
        EXPECT_EQ(std::count(out.begin(), out.end(), kFooter[0]), 1) << e.path().filename();
        EXPECT_EQ(std::find(out.begin(), out.end(), "ERROR in the Template File"), out.end());
    }
    // At least three templates must be found, so an empty or wrong folder fails instead of
    // passing.
    EXPECT_GE(templates, 3);
}

class RenderDisplayed : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        sampleData();
        // Recipe 1 of the sample data gets times of 5, so its page shows both times.
        rows(
            "UPDATE Recipe_Des SET \"Cooking Time\" = 5, \"Preperation Time\" = 5 WHERE R_ID = 1;");
    }
    std::string render(const std::string& templ) {
        {
            std::ofstream t(program_ / "t.rht", std::ios::binary);
            t << templ;
        }
        EXPECT_TRUE(
            cookvale::RenderRecipeHTML(*recipes_, program_ / "t.rht", program_ / "out.htm"));
        std::ifstream in(program_ / "out.htm", std::ios::binary);
        std::ostringstream b;
        b << in.rdbuf();
        return b.str();
    }
    // Lists the name, total and per-serve value of each nutrient shown.
    const std::string kNutrients = "<body>\n#LIST_NUTRIENTS_START\n#NUTRIENT_NAME\n#NUTRIENT_VAL_"
                                   "TOTAL\n#NUTRIENT_VAL_SERVE\n#LIST_NUTRIENTS_END\n";
};

TEST_F(RenderDisplayed, OnlyPreferredNutrientsAndAllWhenNoneArePreferred) {
    // With one preferred nutrient, only Energy is listed: 500.00 in total and 125 per serve.
    rows("INSERT INTO Nutr_Preference VALUES (208);");
    openModules();
    recipes_->ShowAllRecipes();
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 1));
    EXPECT_NE(render(kNutrients).find("<body>\nEnergy\n500.00\n125\n<HR>\n"), std::string::npos);
    auto& pref = recipes_->foods().tblNutrPref;
    pref.first();
    // Removing the only preference and applying the change again lists every nutrient.
    pref.remove();
    recipes_->foods().ApplyNutrientPreference();
    // 10 / 4 = 2.5 rounds to even, as printf does.
    std::string all = render(kNutrients);
    EXPECT_NE(all.find("<body>\nProtein\n10.00\n 2\nEnergy\n500.00\n125\n<HR>\n"),
              std::string::npos)
        << all;
}

TEST_F(RenderDisplayed, TheDisplayedRecipeWithItsDetails) {
    openModules();
    recipes_->ShowAllRecipes();
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 1));
    std::string page = render(
        "<body>\n#RECIPENAME\n#CUISINE\n#COOKTIME\n#PREPTIME\n#LIST_TYPES_START\n#TYPE_ELEMENT\n"
        "#LIST_TYPES_END\n#LIST_INGREDIENT_START\n#INGREDIENT_QUANTITY\n#INGREDIENT_NAME\n"
        "#LIST_INGREDIENT_END\n</body>\n");
    // The whole page is compared: the head, the template lines with their tokens replaced, the
    // footer before </body>, and </HTML>, with every line ending in LF.
    EXPECT_EQ(
        page,
        "<HTML>\n<HEAD>\n<TITLE>Tarte</TITLE>\n<META NAME=\"generator\" CONTENT=\"Cookvale 1.0\">\n"
        "</HEAD>\n<body>\nTarte\nFrench\n5\n5\nDessert\n2\nbutter\n3\napples\n" +
            [] {
                std::string f;
                for (const auto& l : kFooter) f += l + "\n";
                return f;
            }() +
            "</body>\n</HTML>\n");
    // A recipe without serves shows its per-serve values as 0.
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 2));
    EXPECT_NE(render("<body>\n#NUMBEROFSERVES\n").find("<body>\n[ ]\n"), std::string::npos);
}

// The page says how much of the recipe its totals cover, and follows a new link.
TEST_F(RenderDisplayed, WhatTheTotalsCoverFollowsTheLinks) {
    openModules();
    recipes_->ShowAllRecipes();
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 1));
    const std::string templ = "<body>\n#LINKED_SHARE\n";
    // Butter's 30 g of 30 g and the unlinked apples' 375 g.
    EXPECT_NE(render(templ).find("<body>\nTotals of 1 of 2 ingredients (7% of the weight)\n"),
              std::string::npos);
    // Once both ingredients are linked, the sentence says all of them are covered and drops the
    // share.
    rows("UPDATE Recipe_Ingredients SET NDB_No = 9003 WHERE R_ID = 1;");
    EXPECT_NE(render(templ).find("<body>\nTotals of all 2 ingredients\n"), std::string::npos);
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 2));
    EXPECT_NE(render(templ).find("<body>\n\n"), std::string::npos) << "no ingredients, no words";
}

TEST_F(RenderDisplayed, TemplateProblemsAreReportedAndThePageSaysSo) {
    openModules();
    recipes_->ShowAllRecipes();
    std::ofstream(program_ / "nobody.rht") << "<html><head></head>\n<p>#RECIPENAME</p>\n";
    std::ofstream(program_ / "fine.rht") << "<BODY>\n#RECIPENAME\n";
    // folder.rht is a folder, so it can't be read as a template, and nobody.rht has no body line.
    fs::create_directories(program_ / "folder.rht");
    struct Case {
        const char* file;
        cookvale::TemplateProblem problem;
    } cases[] = {
        {"none.rht", cookvale::TemplateProblem::Unreadable},
        {"folder.rht", cookvale::TemplateProblem::Unreadable},
        {"nobody.rht", cookvale::TemplateProblem::NoBody},
        {"fine.rht", cookvale::TemplateProblem::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto problem = cookvale::TemplateProblem::None;
        // The call returns true in every case because the page is still written; the problem comes
        // back through the pointer.
        ASSERT_TRUE(cookvale::RenderRecipeHTML(*recipes_, program_ / c.file, program_ / "out.htm",
                                               &problem));
        EXPECT_EQ(problem, c.problem);
        std::ifstream in(program_ / "out.htm");
        std::ostringstream b;
        b << in.rdbuf();
        // The error page appears exactly when a problem is reported, and only a problem has a
        // message.
        EXPECT_EQ(b.str().find("ERROR in the Template File") != std::string::npos,
                  c.problem != cookvale::TemplateProblem::None);
        EXPECT_EQ(cookvale::TemplateProblemMessage(c.problem, program_ / c.file).empty(),
                  c.problem == cookvale::TemplateProblem::None);
    }
}

TEST_F(RenderDisplayed, MissingTemplateAndUnwritableOutput) {
    openModules();
    recipes_->ShowAllRecipes();
    // A missing template still writes a page, the error page, and the call returns true.
    ASSERT_TRUE(cookvale::RenderRecipeHTML(*recipes_, program_ / "none.rht", program_ / "out.htm"));
    std::ifstream in(program_ / "out.htm");
    std::ostringstream b;
    b << in.rdbuf();
    EXPECT_NE(b.str().find("<BODY>\nERROR in the Template File\n</BODY>\n<HR>"), std::string::npos);
    // Output into a folder that doesn't exist can't be written, so the call returns false.
    EXPECT_FALSE(
        cookvale::RenderRecipeHTML(*recipes_, program_ / "none.rht", program_ / "no" / "out.htm"));
}

} // namespace
