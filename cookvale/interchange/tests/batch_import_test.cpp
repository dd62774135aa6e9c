// SPDX-License-Identifier: MIT
// Many files of every format through the recipe module, on a fresh data folder per test.
#include "interchange/batch_import.h"

#include "store_fixture.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Fixtures are read in place from FIXTURE_DIR; a test that expects an error file beside a fixture
// copies it first with copy().
fs::path fixture(const char* name) {
    return fs::path(FIXTURE_DIR) / name;
}

// Binary mode keeps the CR LF pairs of the error file, which the expectations below match byte for
// byte.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BatchImport : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openModules();
    }

    // Ordered by R_ID, so the names come in the order the import stored them.
    std::vector<std::string> names() {
        db::Statement st(recipes_->database().connection(),
                         R"(SELECT "Recipe Name" FROM Recipe_Des ORDER BY R_ID)");
        std::vector<std::string> out;
        while (st.step()) out.push_back(st.getText(0));
        return out;
    }

    // Gives the first column of the first row, for queries such as COUNT(*) that always return one
    // row.
    std::int64_t count(const std::string& sql) {
        db::Statement st(recipes_->database().connection(), sql);
        st.step();
        return st.getInt(0);
    }

    fs::path write(const char* name, const std::string& text) {
        fs::path p = program_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the import opens the file.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // A copy beside which the import may write its error file.
    fs::path copy(const char* name) {
        fs::path p = program_ / name;
        fs::copy_file(fixture(name), p, fs::copy_options::overwrite_existing);
        return p;
    }
};

TEST_F(BatchImport, EveryFormatInOneBatchWithTheBadFilesReportedAndTheRestStored) {
    // Nine files in one call: four refusals are expected, and eleven recipes are stored from the
    // rest; Ask shows no prompt because no recipe matches another.
    cookvale::ImportSummary s = cookvale::ImportRecipeFiles(
        *recipes_,
        {fixture("collection.mmf"), fixture("norecipe.html"), fixture("graph.html"),
         copy("cut.mmf"), fixture("broken.html"), fixture("list.json"), program_ / "missing.mmf",
         fixture("stew.mxp"), fixture("caramel.mx2")},
        cookvale::Duplicates::Ask);
    EXPECT_EQ(s.imported, 11);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(s.ids.size(), 11u);
    // names() follows R_ID, so this list also checks that the files are taken in the order given;
    // the escapes are UTF-8 bytes.
    EXPECT_EQ(names(), (std::vector<std::string>{
                           "Chili Con Carne", "Lemon Bars & Squares", "Caf\xC3\xA9 au lait",
                           "Weeknight Curry", "Toast", "Plain Rice", "Fried Rice", "Beef Stew",
                           "Buttered Rice", "Cr\xC3\xA8me Caramel", "Steamed Rice"}));
    // Each refusal starts with the file name, and a parse error adds the line and, for a recipe,
    // its quoted title; the refusals keep the order of the file list.
    EXPECT_EQ(s.refused,
              (std::vector<std::string>{
                  "norecipe.html: no schema.org Recipe in the page",
                  "cut.mmf: line 12: \"Pot Roast\": the file ends inside the recipe",
                  "broken.html: line 2: broken JSON (unterminated array at character 111)",
                  "missing.mmf: can't read the file"}));
    EXPECT_TRUE(
        s.text().starts_with("11 imported, 0 skipped as duplicates, 4 refused\n  norecipe.html: "));
    // Only cut.mmf gets an error file, beside its copy in program_.
    EXPECT_EQ(s.errorFiles, std::vector<fs::path>{program_ / "cut.mmf.errors.txt"});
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
    // The sum lets one query check both the serves and the cooking time of a single recipe.
    EXPECT_EQ(
        count(
            R"(SELECT "Number of Serves" + "Cooking Time" FROM Recipe_Des WHERE "Recipe Name" = 'Weeknight Curry')"),
        39);
    // The modules' cursors show what is stored.
    EXPECT_EQ(recipes_->tblRecipeDesc.recordCount(), 11);
}

// collection.mmf holds three recipes: Add stores them; Skip then skips all three; Ask with yes,
// no, yes stores two; and Add stores three more, so 3 + 2 + 3 = 8 names.
TEST_F(BatchImport, DuplicatesAskedSkippedOrAdded) {
    cookvale::ImportRecipeFiles(*recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Add);
    cookvale::ImportSummary skip = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Skip);
    EXPECT_EQ(skip.imported, 0);
    EXPECT_EQ(skip.skipped, 3);
    EXPECT_EQ(skip.text(), "0 imported, 3 skipped as duplicates, 0 refused");

    // The answers are used in order, one per prompt.
    prompt_.answers = {true, false, true};
    cookvale::ImportSummary ask = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Ask);
    EXPECT_EQ(ask.imported, 2);
    EXPECT_EQ(ask.skipped, 1);
    ASSERT_EQ(prompt_.shown.size(), 3u);
    // shown[1] is the prompt for the file's second recipe and names both the recipe and the file.
    EXPECT_EQ(prompt_.shown[1],
              "Information: \"Lemon Bars & Squares\" in collection.mmf:\nRecipe with the same name "
              "and ingredient already exist\nclick Yes to add anyway or No to cancel");

    cookvale::ImportSummary add = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("collection.mmf")}, cookvale::Duplicates::Add);
    EXPECT_EQ(add.imported, 3);
    EXPECT_EQ(names().size(), 8u);
}

// The second copy is compared with the first, which is already stored by then, so Skip keeps one
// copy and skips the other.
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

TEST_F(BatchImport, AnAmountTheStoreRefusesIsNamedAndTheFileGoesOn) {
    fs::path file = write(
        "big.mmf", "MMMMM----- Recipe via Meal-Master\n Title: Huge\n9999999 c  Flour\nMMMMM\n"
                   "MMMMM----- Recipe via Meal-Master\n Title: Small\n      1 c  Flour\nMMMMM\n");
    cookvale::ImportSummary s =
        cookvale::ImportRecipeFiles(*recipes_, {file}, cookvale::Duplicates::Ask);
    EXPECT_EQ(s.imported, 1);
    ASSERT_EQ(s.refused.size(), 1u);
    EXPECT_TRUE(s.refused[0].starts_with("big.mmf: line 1: \"Huge\": Quantity of Flour must be"))
        << s.refused[0];
    EXPECT_EQ(names(), std::vector<std::string>{"Small"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recipe_Ingredients"), 1);
}

// A file's totals are stored as it gives them, so they are held to the limit of a total typed
// in the wizard, in its words; the refused recipe is reported and the others are stored.
TEST_F(BatchImport, ATotalBeyondTheLimitIsNamedAndTheOtherFilesAreStored) {
    // Builds a minimal RPF file with CR LF breaks, one nutrient line between the nutrient markers,
    // and a single salt ingredient.
    const auto rpf = [](const std::string& name, const std::string& nutrient) {
        return "RPFVERSION=1.0\r\nRECIPENAME=" + name + "\r\nRECIPE NUTRIENTS START\r\n" +
               nutrient +
               "\r\nRECIPE NUTRIENTS END\r\nINGREDIENT1\r\n{\r\nNAME=salt\r\nQUANTITY=1\r\n"
               "UNIT=tsp\r\n}\r\n";
    };
    // 5e+06 mg of sodium is within the limit, 2e+07 kcal is above 10000000, and an energy line
    // with no number is still accepted.
    const std::vector<fs::path> files = {
        write("brine.rpf", rpf("Brine", "Sodium=5e+06 mg")),
        write("huge.rpf", rpf("Huge", "Energy=2e+07 kcal")),
        write("unknown.rpf", rpf("Unknown", "Energy= kcal")),
    };
    cookvale::ImportSummary s =
        cookvale::ImportRecipeFiles(*recipes_, files, cookvale::Duplicates::Ask);
    EXPECT_EQ(s.imported, 2);
    ASSERT_EQ(s.refused.size(), 1u);
    // The message writes the file's 2e+07 out in full.
    EXPECT_EQ(s.refused[0], "huge.rpf: \"Huge\": Energy: The nutrient value must be a number of 0 "
                            "or more and at most 10000000, not \"20000000\"");
    EXPECT_EQ(names(), (std::vector<std::string>{"Brine", "Unknown"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recipe_NUT_DATA WHERE Nutr_Val = 5e6"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recipe_Ingredients"), 2);
}

// progress returns false, which cancels, at recipe index 1 of file index 1; at every other step it
// returns true and the import goes on.
TEST_F(BatchImport, CancelRollsBackTheFileUnderWayAndKeepsTheOnesBefore) {
    std::vector<cookvale::ImportStep> steps;
    auto progress = [&](const cookvale::ImportStep& step) {
        steps.push_back(step);
        return !(step.file == 1 && step.recipe == 1);
    };
    // A window that hears of a recipe reads it at once: only committed files are announced.
    std::vector<std::pair<cookvale::StoreChange, bool>> heard; // the change, inside a transaction
    // Each change is recorded together with whether the connection was inside a transaction when
    // it was heard.
    auto listening = recipes_->changes().subscribe([&](const cookvale::StoreChange& c) {
        heard.emplace_back(c, recipes_->database().connection().inTransaction());
    });
    cookvale::ImportSummary s = cookvale::ImportRecipeFiles(
        *recipes_, {fixture("graph.html"), fixture("collection.mmf"), fixture("list.json")},
        cookvale::Duplicates::Ask, progress);
    // graph.html was committed before the cancel, so its one recipe counts; collection.mmf is
    // rolled back and list.json is never started.
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(s.imported, 1);
    using cookvale::Change;
    EXPECT_EQ(heard,
              (std::vector<std::pair<cookvale::StoreChange, bool>>{
                  {{Change::RecipeCategories, 0}, false}, {{Change::RecipeSaved, 1}, false}}))
        << "nothing of the rolled-back file, and nothing before a commit";
    EXPECT_EQ(names(), std::vector<std::string>{"Weeknight Curry"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recipe_Types"), 1);
    EXPECT_EQ(recipes_->tblRecipeDesc.recordCount(), 1);
    EXPECT_EQ(recipes_->tblRecipeTypes.recordCount(), 1);
    ASSERT_EQ(steps.size(), 5u); // file 0, its recipe, file 1, its first two recipes
    EXPECT_EQ(steps[3].fileName, "collection.mmf");
    EXPECT_EQ(steps[3].done, 1u);
    // bytesTotal covers all three files from the first step, list.json included, even though it is
    // never read.
    EXPECT_EQ(steps[4].bytesTotal, fs::file_size(fixture("graph.html")) +
                                       fs::file_size(fixture("collection.mmf")) +
                                       fs::file_size(fixture("list.json")));
    // bytesDone grows between two recipes of the same file, so progress moves within a file.
    EXPECT_GT(steps[4].bytesDone, steps[3].bytesDone);
    EXPECT_TRUE(s.text().ends_with("Cancelled: the file under way was not imported."));
}

// An archive keeps going past its bad recipes; each goes, with its line and reason, to an error
// file beside it, which imports once the recipes in it are mended.
TEST_F(BatchImport, RefusedRecipesGoToAnErrorFileThatImportsOnceMended) {
    const std::string good = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
                             "      Title: Good %\r\n\r\n      1 c  Water\r\n\r\nMMMMM\r\n\r\n";
    // recipe(n) puts n in place of the % in the title, giving Good 1, Good 2 and so on.
    auto recipe = [&](int n) {
        std::string s = good;
        s.replace(s.find('%'), 1, std::to_string(n));
        return s;
    };
    const std::string nameless = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
                                 " Categories: Soup\r\n\r\n      2 c  Stock\r\n\r\nMMMMM\r\n\r\n";
    const std::string longTitle(200, 'x');
    std::string tooLong = recipe(0);
    // The long title replaces "Good 0", so the recipe is well formed and only the store refuses
    // it.
    tooLong.replace(tooLong.find("Good 0"), 6, longTitle);
    // cut has no closing MMMMM line, so the file ends inside it.
    const std::string cut = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
                            "      Title: Pot Roast\r\n\r\n      3 lb Beef\r\n";
    fs::path file =
        write("archive.mmf", recipe(1) + nameless + recipe(2) + tooLong + recipe(3) + cut);
    fs::path errors = program_ / "archive.mmf.errors.txt";
    // A stale error file is put in place to check that the import replaces it rather than
    // appending to it.
    std::ofstream(errors) << "left from an earlier import";

    cookvale::ImportSummary s =
        cookvale::ImportRecipeFiles(*recipes_, {file}, cookvale::Duplicates::Ask);
    EXPECT_EQ(s.imported, 3);
    EXPECT_EQ(s.refusedCount, 3) << s.text();
    EXPECT_EQ(s.errorFiles, std::vector<fs::path>{errors});
    EXPECT_TRUE(s.text().ends_with("\nThe refused recipes of archive.mmf are in " +
                                   errors.string() + ": mend them there and import that file."))
        << s.text();
    const std::string written = slurp(errors);
    // Each refused recipe follows a Refused line giving its file, line and reason, and its own
    // text is kept byte for byte.
    EXPECT_NE(written.find("Refused: archive.mmf: line 9: the recipe has no title\r\n"
                           "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n Categories: Soup"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("Refused: archive.mmf: line 25: "), std::string::npos) << written;
    EXPECT_NE(
        written.find("Refused: archive.mmf: line 41: the file ends inside the recipe\r\n"
                     "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Pot Roast"),
        std::string::npos)
        << written;
    EXPECT_EQ(written.find("left from an earlier import"), std::string::npos);

    // Mended: a title, a shorter name, an end line. Everything imports from the error file.
    std::string mended = written;
    // A replace of zero characters inserts the title line before the Categories line.
    mended.replace(mended.find(" Categories: Soup"), 0, "      Title: Soup\r\n");
    mended.replace(mended.find(longTitle), longTitle.size(), "Short title");
    // The end line is appended because the cut recipe was the last in the file.
    mended += "MMMMM\r\n";
    std::ofstream(errors, std::ios::binary | std::ios::trunc) << mended;
    cookvale::ImportSummary again =
        cookvale::ImportRecipeFiles(*recipes_, {errors}, cookvale::Duplicates::Ask);
    // The Refused lines around the mended recipes are not counted as refusals on this import.
    EXPECT_EQ(again.text(), "3 imported, 0 skipped as duplicates, 0 refused");
    EXPECT_EQ(names(), (std::vector<std::string>{"Good 1", "Good 2", "Good 3", "Soup",
                                                 "Short title", "Pot Roast"}));
    // Nothing is refused this time, so no error file is written for the error file.
    EXPECT_FALSE(fs::exists(cookvale::ErrorFileOf(errors)));
}

TEST_F(BatchImport, ACancelledFileLeavesNoErrorFile) {
    fs::path file = copy("cut.mmf");
    cookvale::ImportSummary s = cookvale::ImportRecipeFiles(
        *recipes_, {file}, cookvale::Duplicates::Ask, [](const cookvale::ImportStep& step) {
            // Returns true only for the very first step, before any recipe or byte is done, and
            // false for the next step, so the import stops inside cut.mmf.
            return step.recipe == 0 && step.done == 0 && step.bytesDone == 0;
        });
    EXPECT_TRUE(s.cancelled);
    EXPECT_TRUE(names().empty());
    // After the cancel, neither the error file nor its .part companion remains.
    EXPECT_FALSE(fs::exists(program_ / "cut.mmf.errors.txt"));
    EXPECT_FALSE(fs::exists(program_ / "cut.mmf.errors.txt.part"));
}

TEST_F(BatchImport, TheCodePageChosenOrFound) {
    const std::string dos = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n"
                            "      Title: Caf\x82 cr\x8Ame\r\n\r\n      1 c  Milk\r\n\r\nMMMMM\r\n";
    fs::path file = write("dos.mmf", dos);
    // The first import is given no encoding and the second Windows-1252; Add stores both, and the
    // same bytes give two different names.
    cookvale::ImportRecipeFiles(*recipes_, {file}, cookvale::Duplicates::Add);
    // {} passes no progress callback, so the encoding can be given after it.
    cookvale::ImportRecipeFiles(*recipes_, {file}, cookvale::Duplicates::Add, {},
                                cookvale::TextEncoding::Windows1252);
    EXPECT_EQ(names(), (std::vector<std::string>{"Caf\xC3\xA9 cr\xC3\xA8me",
                                                 "Caf\xE2\x80\x9A cr\xC5\xA0me"}));
}

} // namespace
