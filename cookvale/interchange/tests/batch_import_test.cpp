// SPDX-License-Identifier: MIT
// Many files of every format through the recipe module, on a fresh data folder per test.
#include "interchange/batch_import.h"

#include "store_fixture.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path fixture(const char* name) {
    return fs::path(FIXTURE_DIR) / name;
}

class BatchImport : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openModules();
    }

    std::vector<std::string> names() {
        db::Statement st(recipes_->database().connection(),
                         R"(SELECT "Recipe Name" FROM Recipe_Des ORDER BY R_ID)");
        std::vector<std::string> out;
        while (st.step()) out.push_back(st.getText(0));
        return out;
    }

    std::int64_t count(const std::string& sql) {
        db::Statement st(recipes_->database().connection(), sql);
        st.step();
        return st.getInt(0);
    }

    fs::path write(const char* name, const std::string& text) {
        fs::path p = program_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

TEST_F(BatchImport, EveryFormatInOneBatchWithTheBadFilesReportedAndTheRestStored) {
    cookvale::ImportSummary s = cookvale::ImportRecipeFiles(
        *recipes_,
        {fixture("collection.mmf"), fixture("norecipe.html"), fixture("graph.html"),
         fixture("cut.mmf"), fixture("broken.html"), fixture("list.json"),
         program_ / "missing.mmf"},
        cookvale::Duplicates::Ask);
    EXPECT_EQ(s.imported, 7);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(s.ids.size(), 7u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Chili Con Carne", "Lemon Bars & Squares",
                                                 "Caf\xC3\xA9 au lait", "Weeknight Curry", "Toast",
                                                 "Plain Rice", "Fried Rice"}));
    EXPECT_EQ(s.refused,
              (std::vector<std::string>{
                  "norecipe.html: no schema.org Recipe in the page",
                  "cut.mmf: line 12: \"Pot Roast\": the file ends inside the recipe",
                  "broken.html: line 2: broken JSON (unterminated array at character 111)",
                  "missing.mmf: can't read the file"}));
    EXPECT_TRUE(
        s.text().starts_with("7 imported, 0 skipped as duplicates, 4 refused\n  norecipe.html: "));
    EXPECT_TRUE(prompt_.shown.empty());

    // Categories and cuisines are made as the RPF import makes them; ingredients are unlinked.
    EXPECT_EQ(
        count(
            R"(SELECT COUNT(*) FROM Recipe_Types WHERE "Recipe Type" IN ('Beef', 'Tex-Mex', 'Main Course'))"),
        3);
    EXPECT_EQ(count(R"(SELECT COUNT(*) FROM Recipe_Cuisine WHERE Cuisine = 'Indian')"), 1);
    EXPECT_EQ(count(R"(SELECT COUNT(*) FROM Recipe_Ingredients WHERE NDB_No IS NOT NULL)"), 0);
    EXPECT_EQ(
        count(R"(SELECT COUNT(*) FROM Recipe_Ingredients i JOIN Recipe_Des d ON d.R_ID = i.R_ID
                       WHERE d."Recipe Name" = 'Chili Con Carne' AND i.Unit = 'tbsp' AND i.Quantity = 1
                         AND i."Ingredient Name" = 'Chili powder')"),
        1);
    EXPECT_EQ(
        count(
            R"(SELECT "Number of Serves" + "Cooking Time" FROM Recipe_Des WHERE "Recipe Name" = 'Weeknight Curry')"),
        39);
    // The modules' cursors show what is stored.
    EXPECT_EQ(recipes_->tblRecipeDesc.recordCount(), 7);
}

TEST_F(BatchImport, DuplicatesAskedSkippedOrAdded) {
    cookvale::ImportRecipeFiles(*recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Add);
    cookvale::ImportSummary skip = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Skip);
    EXPECT_EQ(skip.imported, 0);
    EXPECT_EQ(skip.skipped, 3);
    EXPECT_EQ(skip.text(), "0 imported, 3 skipped as duplicates, 0 refused");

    prompt_.answers = {true, false, true};
    cookvale::ImportSummary ask = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Ask);
    EXPECT_EQ(ask.imported, 2);
    EXPECT_EQ(ask.skipped, 1);
    ASSERT_EQ(prompt_.shown.size(), 3u);
    EXPECT_EQ(prompt_.shown[1],
              "Information: \"Lemon Bars & Squares\" in collection.mmf:\nRecipe with the same name "
              "and ingredient already exist\nclick Yes to add anyway or No to cancel");

    cookvale::ImportSummary add = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Add);
    EXPECT_EQ(add.imported, 3);
    EXPECT_EQ(names().size(), 8u);
}

TEST_F(BatchImport, ARecipeRepeatedInOneFileIsADuplicateOfTheFirst) {
    const std::string recipe =
        "MMMMM----- Recipe via Meal-Master\n Title: Toast\n      1 sl Bread\nMMMMM\n";
    cookvale::ImportSummary s = cookvale::ImportRecipeFiles(
        *recipes_, {write("twice.mmf", recipe + recipe)}, cookvale::Duplicates::Skip);
    EXPECT_EQ(s.imported, 1);
    EXPECT_EQ(s.skipped, 1);
}

TEST_F(BatchImport, ARecipeTheDatabaseRefusesIsNamedAndTheFileGoesOn) {
    const std::string longTitle(200, 'x');
    fs::path file =
        write("long.mmf",
              "MMMMM----- Recipe via Meal-Master\n Title: Soup\n      1 c  Water\nMMMMM\n"
              "MMMMM----- Recipe via Meal-Master\n Title: " +
                  longTitle +
                  "\n      1 c  Water\nMMMMM\n"
                  "MMMMM----- Recipe via Meal-Master\n Title: Stew\n      1 c  Water\nMMMMM\n");
    cookvale::ImportSummary s =
        cookvale::ImportRecipeFiles(*recipes_, {file}, cookvale::Duplicates::Ask);
    EXPECT_EQ(s.imported, 2);
    ASSERT_EQ(s.refused.size(), 1u);
    EXPECT_TRUE(s.refused[0].starts_with("long.mmf: line 5: \"" + longTitle + "\": "))
        << s.refused[0];
    EXPECT_EQ(names(), (std::vector<std::string>{"Soup", "Stew"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recipe_Ingredients"), 2);
}

TEST_F(BatchImport, CancelRollsBackTheFileUnderWayAndKeepsTheOnesBefore) {
    std::vector<cookvale::ImportStep> steps;
    auto progress = [&](const cookvale::ImportStep& step) {
        steps.push_back(step);
        return !(step.file == 1 && step.recipe == 1 && step.recipes > 0);
    };
    cookvale::ImportSummary s = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("graph.html"), fixture("collection.mmf"), fixture("list.json")},
        cookvale::Duplicates::Ask, progress);
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(s.imported, 1);
    EXPECT_EQ(names(), std::vector<std::string>{"Weeknight Curry"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recipe_Types"), 1);
    EXPECT_EQ(recipes_->tblRecipeDesc.recordCount(), 1);
    EXPECT_EQ(recipes_->tblRecipeTypes.recordCount(), 1);
    ASSERT_EQ(steps.size(), 5u); // file 0, its recipe, file 1, its first two recipes
    EXPECT_EQ(steps[3].fileName, "collection.mmf");
    EXPECT_EQ(steps[3].recipes, 3u);
    EXPECT_TRUE(s.text().ends_with("Cancelled: the file under way was not imported."));
}

} // namespace
