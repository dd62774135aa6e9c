// SPDX-License-Identifier: MIT
// The RPF reader on its own: every case is a file text and what reading it must give.
#include "interchange/recipe_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using cookvale::RecipeT;

namespace {

class Recorder : public cookvale::UserPrompt {
public:
    void tell(const std::string& text) override { shown.push_back(text); }
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> shown;
};

struct ReadCase {
    const char* name;
    std::string file;
    std::string message; // empty: the read succeeds and says nothing
    std::function<void(const RecipeT&)> check = {};
};

const std::string kMissingVersion =
    "Invalid File: Missing Version Number (Should be the fisrt line of the file)";
const std::string kWrongVersion = "Invalid File: wrong Version Number (expecting 1.0)";

const std::string kNameless = cookvale::kNamelessRecipe;

// A valid start of a file: the version line and a name.
std::string withVersion(const std::string& rest) {
    return "RPFVERSION=1.0\r\nRECIPENAME=Soup\r\n" + rest;
}

std::vector<ReadCase> readCases() {
    return {
        {"CommentBeforeVersion", "; exported\r\n\r\n RPF\r\nRPFVERSION=1.0\r\nRECIPENAME=Soup\r\n",
         "", [](const RecipeT& r) { EXPECT_EQ(r.name, "Soup"); }},
        {"VersionTwoRefused", "RPFVERSION=2.0\r\nRECIPENAME=Soup\r\n", kWrongVersion},
        {"VersionWithoutEqualsRefused", "RPFVERSION\r\n", kWrongVersion},
        {"VersionPrefixAccepted", "RPFVERSION=1.05\nRECIPENAME=Soup\n", ""},
        {"FirstLineNotVersion", "RECIPENAME=Soup\nRPFVERSION=1.0\n", kMissingVersion},
        {"EmptyFile", "", kMissingVersion},
        {"OnlyComments", ";a\n\n ;b\n", kMissingVersion},
        {"NutrientWithoutBlank",
         withVersion("RECIPE NUTRIENTS START\r\nFiber=3\r\nRECIPE NUTRIENTS END\r\n"),
         "Error Reading the Nutrient line:Fiber=3"},
        {"NutrientWithoutEquals", withVersion("RECIPE NUTRIENTS START\r\nFiber 3 g\r\n"),
         "Error Reading the Nutrient line:Fiber 3 g"},
        {"NutrientEmptyAfterEquals", withVersion("RECIPE NUTRIENTS START\r\nFiber=\r\n"),
         "Error Reading the Nutrient line:Fiber="},
        {"NutrientBlankAndNoUnit",
         withVersion("RECIPE NUTRIENTS START\r\nFiber=3 \r\nRECIPE NUTRIENTS END\r\n"), "",
         [](const RecipeT& r) {
             ASSERT_EQ(r.nutrients.size(), 1u);
             EXPECT_EQ(r.nutrients[0].description, "Fiber");
             EXPECT_EQ(r.nutrients[0].value, 3.0f);
             EXPECT_EQ(r.nutrients[0].units, "");
         }},
        {"NutrientNumbersAndUnits",
         withVersion(
             "RECIPE NUTRIENTS START\r\nEnergy=1250.5 kcal\r\nVitamin C=0.1   mg\r\nOdd= 3 g\r\n"
             "; a comment\r\nRECIPE NUTRIENTS END\r\nAfter=1 g\r\n"),
         "",
         [](const RecipeT& r) {
             ASSERT_EQ(r.nutrients.size(), 3u);
             EXPECT_EQ(r.nutrients[0].value, 1250.5f);
             EXPECT_EQ(r.nutrients[0].units, "kcal");
             EXPECT_EQ(r.nutrients[1].value, 0.1f); // single precision
             EXPECT_EQ(r.nutrients[1].units, "mg");
             EXPECT_EQ(r.nutrients[2].value, -1.0f); // the number before the first blank is empty
             EXPECT_EQ(r.nutrients[2].units, "3 g");
         }},
        {"NutrientBlockRunsToEndOfFile", withVersion("RECIPE NUTRIENTS START\nFat=2 g\n"), "",
         [](const RecipeT& r) { EXPECT_EQ(r.nutrients.size(), 1u); }},
        {"KeysArePrefixes",
         withVersion(
             "RECIPETYPE=Soup\r\nRECIPETYPE7=Starter\r\nRECIPENAMES=Broth\r\nINGREDIENT1\r\n{\r\n"
             "NAMEX=Salt\r\nQUANTITYY=2\r\nUNITS=pinch\r\nCOLOUR=white\r\n}\r\n"),
         "",
         [](const RecipeT& r) {
             ASSERT_EQ(r.types.size(), 2u);
             EXPECT_EQ(r.types[0].name, "Soup");
             EXPECT_EQ(r.types[1].name, "Starter");
             EXPECT_EQ(r.name, "Broth");
             ASSERT_EQ(r.ingredients.size(), 1u);
             EXPECT_EQ(r.ingredients[0].name, "Salt");
             EXPECT_EQ(r.ingredients[0].quantity, 2.0f);
             EXPECT_EQ(r.ingredients[0].unit, "pinch");
         }},
        {"MissingBraceLosesFirstKeyLine",
         withVersion("INGREDIENT1\r\nNAME=Flour\r\nQUANTITY=2\r\nUNIT=cups\r\n}\r\n"), "",
         [](const RecipeT& r) {
             ASSERT_EQ(r.ingredients.size(), 1u);
             EXPECT_EQ(r.ingredients[0].name, "");
             EXPECT_EQ(r.ingredients[0].quantity, 2.0f);
             EXPECT_EQ(r.ingredients[0].unit, "cups");
         }},
        {"LineWithoutEqualsInBlock",
         withVersion("INGREDIENT3\r\n{\r\nNAME=Flour\r\ntwo cups\r\n}\r\n"),
         "Error reading... INGREDIENT3"},
        {"IndentedBraceDoesNotEndBlock",
         withVersion("INGREDIENT1\n{\nNAME=Egg\n }\nUNIT=large\n}\nINGREDIENT2\n{\nNAME=Milk\n}\n"),
         "",
         [](const RecipeT& r) {
             ASSERT_EQ(r.ingredients.size(), 2u);
             EXPECT_EQ(r.ingredients[0].unit, "large");
             EXPECT_EQ(r.ingredients[1].name, "Milk");
         }},
        {"MissingQuantityAndTimesAreDefaults", withVersion("INGREDIENT1\n{\nNAME=Egg\n}\n"), "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.ingredients.at(0).quantity, 0.0f);
             EXPECT_EQ(r.serves, -1);
             EXPECT_EQ(r.prepTime, -1);
             EXPECT_EQ(r.cookTime, -1);
         }},
        {"WholeNumbersByStrtod", withVersion("NUMBEROFSERVES=2.9\nPREPTIME=-2.9\nCOOKTIME=\n"), "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.serves, 2);
             EXPECT_EQ(r.prepTime, -2);
             EXPECT_EQ(r.cookTime, -1);
         }},
        {"WholeNumbersOutOfRangeAreClamped",
         withVersion("NUMBEROFSERVES=1e99\nPREPTIME=-1e99\nCOOKTIME=nan\n"), "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.serves, INT_MAX);
             EXPECT_EQ(r.prepTime, INT_MIN);
             EXPECT_EQ(r.cookTime, -1);
         }},
        {"NumbersLikeStrtod",
         withVersion("NUMBEROFSERVES= 4 people\nPREPTIME=abc\nCOOKTIME=0x10\n"), "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.serves, 4);
             EXPECT_EQ(r.prepTime, 0);
             EXPECT_EQ(r.cookTime, 16);
         }},
        {"ValuesKeepLeadingBlanksAndLaterEquals",
         withVersion(
             "AUTHOR= Ann\r\nSOURCE=a=b\r\nWEBNAME=\r\nWEBLINK=http://x/?a=1\r\nPROCEDURE1=Mix.\r\n"
             "PROCEDURE2=\r\nPROCEDURE3=Bake.\r\n"),
         "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.author, " Ann");
             EXPECT_EQ(r.source, "a=b");
             EXPECT_EQ(r.webLink, "http://x/?a=1");
             EXPECT_EQ(r.procedure, (std::vector<std::string>{"Mix.", "", "Bake."}));
         }},
        {"UnknownLinesIgnored", withVersion("HELLO\nFOO=bar\nRECIPE NUTRIENTS END\n}\n"), ""},
        {"LongestLineTaken", withVersion("AUTHOR=" + std::string(4095 - 7, 'a') + "\r\n"), "",
         [](const RecipeT& r) { EXPECT_EQ(r.author.size(), 4088u); }},
        {"LongerLineEndsTheRead",
         withVersion("RECIPENAME=x\r\nAUTHOR=" + std::string(4096 - 7, 'a') + "\r\nSOURCE=y\r\n"),
         "Invalid File: line 4 is longer than 4095 characters"},
        {"HugeLineWithoutBreak", withVersion("INGREDIENT1\n{\nNAME=" + std::string(1 << 20, 'x')),
         "Invalid File: line 5 is longer than 4095 characters"},
        {"LongFirstLine", std::string(5000, 'R'),
         "Invalid File: line 1 is longer than 4095 characters"},
        // Files as they come from other machines and editors.
        {"Windows1252Text",
         "RPFVERSION=1.0\r\nRECIPENAME=Cr\xE8me br\xFBl\xE9"
         "e\r\nAUTHOR=\x93"
         "Ann\x94 \x80\x81\r\n",
         "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.name, "Cr\u00e8me br\u00fbl\u00e9e");
             EXPECT_EQ(r.author,
                       "\u201cAnn\u201d \u20ac\u0081"); // an unassigned byte keeps its number
         }},
        {"Utf8TextStaysAsItIs", "RPFVERSION=1.0\nRECIPENAME=Cr\u00e8me \u00e0 l'\u00e9rable\n", "",
         [](const RecipeT& r) { EXPECT_EQ(r.name, "Cr\u00e8me \u00e0 l'\u00e9rable"); }},
        {"ByteOrderMarkSkipped", "\xEF\xBB\xBFRPFVERSION=1.0\r\nRECIPENAME=Cr\u00e8me\r\n", "",
         [](const RecipeT& r) { EXPECT_EQ(r.name, "Cr\u00e8me"); }},
        {"ByteOrderMarkOnly", "\xEF\xBB\xBF", kMissingVersion},
        {"CarriageReturnsEndLines",
         "RPFVERSION=1.0\rRECIPENAME=Soup\rINGREDIENT1\r{\rNAME=Salt\r}\rAUTHOR=Ann\r\r\n", "",
         [](const RecipeT& r) {
             EXPECT_EQ(r.name, "Soup");
             ASSERT_EQ(r.ingredients.size(), 1u);
             EXPECT_EQ(r.ingredients[0].name, "Salt");
             EXPECT_EQ(r.author, "Ann");
         }},
        {"LineLimitCountsCharacters",
         withVersion("AUTHOR=" + std::string(4095 - 7, '\xE9') + "\r\n"), "",
         [](const RecipeT& r) { EXPECT_EQ(r.author.size(), 2u * 4088u); }},
        {"JunkAfterVersionRefused", "RPFVERSION=1.0\r\n\x01\x02junk\xFF\xFE\r\nmore junk\r\n",
         kNameless},
        {"OneLongJunkLineWithCarriageReturns", "RPFVERSION=1.0\rjunk\rjunk=junk\r", kNameless},
        {"BlankNameRefused", "RPFVERSION=1.0\nRECIPENAME=   \nRECIPECUISINE=French\n", kNameless},
    };
}

class ReadRecipeFileCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRecipeFileCase, ReadsAsExpected) {
    const ReadCase& c = GetParam();
    std::istringstream in(c.file);
    RecipeT r;
    Recorder prompt;
    bool ok = cookvale::ReadRecipeFile(in, r, prompt);
    if (c.message.empty()) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(prompt.shown.empty()) << prompt.shown.front();
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(prompt.shown, std::vector<std::string>{c.message});
    }
    if (c.check) c.check(r);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadRecipeFileCase, ::testing::ValuesIn(readCases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
