// SPDX-License-Identifier: MIT
// Export and import through the recipe module, on a fresh data folder per test.
#include "interchange/rpf.h"

#include "store_fixture.h"

#include <limits>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

const std::string kAdded = "New Recipe has been added.";
const std::string kDuplicate = "Information: Recipe with the same name and ingredient already "
                               "exist\nclick Yes to add anyway or No to cancel";

class RpfStore : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        sampleData();
        rows(R"(
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Breakfast');
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (3, 1);
            UPDATE Recipe_Des SET "Preperation Time" = 12.5, "Cooking Time" = 40,
                   Procedures = 'Line the tin.' || char(13) || char(10) || char(13) || char(10) ||
                                'Bake 40 minutes.' || char(10) || 'Serve.' || char(13),
                   Author = 'Ann', Source = 'Book', "Web Page Name" = 'Site',
                   "Web Page Link" = 'http://example.org/tarte?a=1'
                   WHERE R_ID = 1;
            INSERT INTO Nutr_Preference VALUES (203);
        )");
        openModules();
    }

    // Makes recipe id the displayed one, as the main window's list does.
    void display(int id) {
        recipes_->ShowAllRecipes();
        ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", id));
    }

    fs::path file(const char* name) { return program_ / name; }

    int count(const std::string& table) {
        db::Statement st(recipes_->database().connection(), "SELECT count(*) FROM " + table);
        st.step();
        return static_cast<int>(st.getInt(0));
    }

    // Recipe 1 exported as tarte.rpf, with a new cuisine, a new type and a new nutrient
    // definition in place of known ones.
    void exportWithNewCategories() {
        display(1);
        ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("tarte.rpf")));
        std::string text = slurp(file("tarte.rpf"));
        text.replace(text.find("RECIPECUISINE=French"), 20, "RECIPECUISINE=Basque");
        text.replace(text.find("RECIPETYPE2=Breakfast"), 21, "RECIPETYPE2=Brunch");
        text.replace(text.find("Energy=500 kcal"), 15, "Energy=500 kJ");
        spit(file("tarte.rpf"), text);
    }

    std::string tableDump() {
        std::string all;
        for (const char* t : {"Recipe_Des", "Recipe_Cuisine", "Recipe_Types", "Recipe_DesAndTypes",
                              "Recipe_Ingredients", "Recipe_NUT_DATA", "NUTR_DEF"}) {
            db::Statement st(recipes_->database().connection(), std::string("SELECT * FROM ") + t);
            while (st.step())
                for (int i = 0; i < st.columnCount(); ++i) all += st.get(i).asText() + "|";
            all += "\n";
        }
        return all;
    }
};

TEST_F(RpfStore, ExportWritesTheLayoutWithEveryTotal) {
    display(1);
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("tarte.rpf")));
    EXPECT_EQ(slurp(file("tarte.rpf")),
              "RPFVERSION=1.0\r\n"
              "; --- Recipe Information ---\r\n"
              "RECIPENAME=Tarte\r\n"
              "RECIPECUISINE=French\r\n"
              "RECIPETYPE1=Dessert\r\n"
              "RECIPETYPE2=Breakfast\r\n"
              "NUMBEROFSERVES=4\r\n"
              "PREPTIME=12.5\r\n"
              "COOKTIME=40\r\n"
              "PROCEDURE1=Line the tin.\r\n"
              "PROCEDURE2=\r\n"
              "PROCEDURE3=Bake 40 minutes.\r\n"
              "PROCEDURE4=Serve.\r\n"
              "AUTHOR=Ann\r\n"
              "SOURCE=Book\r\n"
              "WEBNAME=Site\r\n"
              "WEBLINK=http://example.org/tarte?a=1\r\n"
              "\r\n"
              ";-------------------------------;\r\n"
              "RECIPE NUTRIENTS START\r\n"
              "Protein=10 g\r\n"
              "Energy=500 kcal\r\n"
              "RECIPE NUTRIENTS END\r\n"
              "\r\n"
              "\r\n"
              ";--- ingredient List ---\r\n"
              "INGREDIENT1\r\n{\r\nNAME=butter\r\nQUANTITY=2\r\nUNIT=tbsp\r\n}\r\n"
              "INGREDIENT2\r\n{\r\nNAME=apples\r\nQUANTITY=3\r\nUNIT=\r\n}\r\n");
    // The preference filter is back on afterwards.
    EXPECT_EQ(recipes_->tblRecipeNutrDisplay.recordCount(), 1);
}

TEST_F(RpfStore, RoundTripAsksAboutTheDuplicateAndStoresAnUnlinkedCopy) {
    display(1);
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("tarte.rpf")));
    prompt_.answers = {true};
    std::optional<int> id = cookvale::ImportRecipe(*recipes_, file("tarte.rpf"));
    ASSERT_EQ(id, 3);
    EXPECT_EQ(prompt_.shown, (std::vector<std::string>{kDuplicate, kAdded}));

    display(3);
    auto& q = recipes_->qryRecipeDescDisplay;
    EXPECT_EQ(q.value("Recipe Name").asText(), "Tarte");
    EXPECT_EQ(q.value("CuisineDesc").asText(), "French");
    EXPECT_EQ(q.value("Cuisine_ID").asInt(), 1); // matched, not created
    EXPECT_EQ(q.value("Number of Serves").asDouble(), 4);
    EXPECT_EQ(q.value("Preperation Time").asDouble(), 12); // whole numbers
    EXPECT_EQ(q.value("Cooking Time").asDouble(), 40);
    EXPECT_EQ(q.value("Procedures").asText(), "Line the tin.\n\nBake 40 minutes.\nServe.");
    EXPECT_EQ(q.value("Author").asText(), "Ann");
    EXPECT_EQ(q.value("Source").asText(), "Book");
    EXPECT_EQ(q.value("Web Page Name").asText(), "Site");
    EXPECT_EQ(q.value("Web Page Link").asText(), "http://example.org/tarte?a=1");
    auto& types = recipes_->tblRecipeDesAndTypesDisplay;
    ASSERT_EQ(types.recordCount(), 2);
    EXPECT_EQ(types.valueAt(0, "TypeDesc").asText(), "Dessert");
    EXPECT_EQ(types.valueAt(1, "TypeDesc").asText(), "Breakfast");
    auto& ing = recipes_->tblRecipeIngredientsDisplay;
    ASSERT_EQ(ing.recordCount(), 2);
    EXPECT_EQ(ing.valueAt(0, "Ingredient Name").asText(), "butter");
    EXPECT_EQ(ing.valueAt(0, "Quantity").asDouble(), 2);
    EXPECT_EQ(ing.valueAt(0, "Unit").asText(), "tbsp");
    EXPECT_TRUE(ing.valueAt(0, "NDB_No").isNull());
    EXPECT_TRUE(ing.valueAt(1, "WeightInGram").isNull());
    EXPECT_EQ(count("Recipe_Types"), 3) << "both types matched";
    EXPECT_EQ(count("NUTR_DEF"), 3);
    // Totals by nutrient number: both existing definitions were matched.
    db::Statement st(recipes_->database().connection(),
                     "SELECT Nutr_No, Nutr_Val FROM Recipe_NUT_DATA WHERE R_ID = 3 ORDER BY ID");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getInt(0), 203);
    EXPECT_EQ(st.getDouble(1), 10);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getInt(0), 208);
    EXPECT_EQ(st.getDouble(1), 500);
    EXPECT_FALSE(recipes_->tblRecipeDesc.hasPendingChanges());
}

TEST_F(RpfStore, DuplicateAnsweredNoStoresNothing) {
    display(1);
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("tarte.rpf")));
    std::string before = tableDump();
    prompt_.answers = {false};
    EXPECT_FALSE(cookvale::ImportRecipe(*recipes_, file("tarte.rpf")));
    EXPECT_EQ(prompt_.shown, std::vector<std::string>{kDuplicate});
    EXPECT_EQ(tableDump(), before);
}

TEST_F(RpfStore, NullServesExportEmptyAndImportAsMinusOne) {
    display(2);
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("snack.rpf")));
    std::string text = slurp(file("snack.rpf"));
    EXPECT_NE(text.find("\r\nNUMBEROFSERVES=\r\nPREPTIME=\r\nCOOKTIME=\r\n"), std::string::npos);
    prompt_.answers = {true}; // no ingredients on either side: a duplicate
    ASSERT_EQ(cookvale::ImportRecipe(*recipes_, file("snack.rpf")), 3);
    display(3);
    EXPECT_EQ(recipes_->qryRecipeDescDisplay.value("Number of Serves").asDouble(), -1);
    EXPECT_EQ(recipes_->qryRecipeDescDisplay.value("Cooking Time").asDouble(), -1);
}

TEST_F(RpfStore, EmptyListExportsAnEmptyRecipe) {
    recipes_->SetRecipeListSQL(R"(SELECT * FROM Recipe_Des WHERE R_ID < 0)");
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("none.rpf")));
    std::string text = slurp(file("none.rpf"));
    EXPECT_NE(text.find("RECIPENAME=\r\nRECIPECUISINE=\r\nNUMBEROFSERVES=\r\n"), std::string::npos);
    EXPECT_NE(text.find("RECIPE NUTRIENTS START\r\nRECIPE NUTRIENTS END\r\n"), std::string::npos);
    EXPECT_EQ(text.find("INGREDIENT1"), std::string::npos);
}

TEST_F(RpfStore, ExportReplacesAFileWholeAndFailsOnAMissingFolder) {
    display(1);
    spit(file("old.rpf"), "old content");
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("old.rpf")));
    EXPECT_EQ(slurp(file("old.rpf")).rfind("RPFVERSION=1.0\r\n", 0), 0u);
    EXPECT_FALSE(cookvale::ExportRecipe(*recipes_, program_ / "missing" / "x.rpf"));
    int files = 0;
    for (const auto& e : fs::directory_iterator(program_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left";
}

TEST_F(RpfStore, LineBreaksInsideValuesCannotForgeLines) {
    rows("UPDATE Recipe_Des SET Author = 'Ann' || char(10) || 'RECIPENAME=Forged' WHERE R_ID = 1;");
    recipes_->ShowAllRecipes();
    display(1);
    ASSERT_TRUE(cookvale::ExportRecipe(*recipes_, file("t.rpf")));
    std::ifstream in(file("t.rpf"), std::ios::binary);
    cookvale::RecipeT r;
    ASSERT_TRUE(cookvale::ReadRecipeFile(in, r, prompt_));
    EXPECT_EQ(r.name, "Tarte");
    EXPECT_EQ(r.author, "Ann RECIPENAME=Forged");
}

TEST_F(RpfStore, ImportCreatesCuisineTypesAndNutrientDefinitions) {
    spit(file("new.rpf"), "RPFVERSION=1.0\nRECIPENAME=Soup\nRECIPECUISINE=FRENCH\nRECIPETYPE1="
                          "dessert\nRECIPETYPE2=Starter\n"
                          "RECIPETYPE3=starter\nRECIPE NUTRIENTS START\nProtein=1 g\nprotein=2 "
                          "g\nProtein=3 mg\nFiber=4 g\n"
                          "Fiber=5 g\nRECIPE NUTRIENTS END\n");
    ASSERT_EQ(cookvale::ImportRecipe(*recipes_, file("new.rpf")), 3);
    EXPECT_EQ(prompt_.shown, std::vector<std::string>{kAdded});
    display(3);
    EXPECT_EQ(recipes_->qryRecipeDescDisplay.value("Cuisine_ID").asInt(), 1)
        << "cuisines match ignoring case";
    auto& types = recipes_->tblRecipeDesAndTypesDisplay;
    ASSERT_EQ(types.recordCount(), 3);
    EXPECT_EQ(types.valueAt(0, "RTYPE_ID").asInt(), 1);
    EXPECT_EQ(types.valueAt(1, "TypeDesc").asText(), "Starter");
    EXPECT_EQ(types.valueAt(2, "RTYPE_ID").asInt(), types.valueAt(1, "RTYPE_ID").asInt());
    // Definitions match on description and units exactly; each miss gets the next number,
    // even the same nutrient missing twice.
    db::Statement st(
        recipes_->database().connection(),
        "SELECT Nutr_No, NutrDesc, Units FROM NUTR_DEF WHERE Nutr_No > 208 ORDER BY Nutr_No");
    std::vector<std::string> made;
    while (st.step()) made.push_back(st.getText(0) + " " + st.getText(1) + " " + st.getText(2));
    EXPECT_EQ(made, (std::vector<std::string>{"209 protein g", "210 Protein mg", "211 Fiber g",
                                              "212 Fiber g"}));
    db::Statement totals(recipes_->database().connection(),
                         "SELECT group_concat(Nutr_No) FROM (SELECT Nutr_No FROM Recipe_NUT_DATA "
                         "WHERE R_ID = 3 ORDER BY ID)");
    totals.step();
    EXPECT_EQ(totals.getText(0), "203,209,210,211,212");
    // The new definitions name the totals at once.
    recipes_->foods().tblNutrPref.first();
    recipes_->foods().tblNutrPref.remove();
    recipes_->foods().ApplyNutrientPreference();
    EXPECT_EQ(recipes_->tblRecipeNutrDisplay.valueAt(4, "NutrDesc").asText(), "Fiber");
}

TEST_F(RpfStore, MissingOrEmptyCuisineLinksNone) {
    spit(file("a.rpf"), "RPFVERSION=1.0\nRECIPENAME=A\nRECIPECUISINE=\n");
    spit(file("b.rpf"), "RPFVERSION=1.0\nRECIPENAME=B\n");
    ASSERT_TRUE(cookvale::ImportRecipe(*recipes_, file("a.rpf")));
    ASSERT_TRUE(cookvale::ImportRecipe(*recipes_, file("b.rpf")));
    db::Statement st(recipes_->database().connection(),
                     "SELECT COUNT(*) FROM Recipe_Des WHERE R_ID >= 3 AND Cuisine_ID IS NULL");
    st.step();
    EXPECT_EQ(st.getInt(0), 2);
    EXPECT_EQ(count("Recipe_Cuisine"), 1);
}

// A file saved on Windows holds its accents in the ANSI code page; stored as UTF-8, the
// recipe is found by a search for the same word.
TEST_F(RpfStore, WindowsFileIsStoredAsUtf8AndFoundBySearch) {
    spit(file("w.rpf"), "RPFVERSION=1.0\r\nRECIPENAME=Cr\xE8me caramel\r\nRECIPECUISINE=Fran\xE7"
                        "aise\r\n");
    auto id = cookvale::ImportRecipe(*recipes_, file("w.rpf"));
    ASSERT_TRUE(id);
    recipes_->RunSimpleSearch("cr\u00e8me");
    ASSERT_EQ(recipes_->qryRecipeDescDisplay.recordCount(), 1);
    EXPECT_EQ(recipes_->qryRecipeDescDisplay.value("Recipe Name").asText(), "Cr\u00e8me caramel");
    EXPECT_EQ(recipes_->qryRecipeDescDisplay.value("CuisineDesc").asText(), "Fran\u00e7"
                                                                            "aise");
}

// An amount no recipe can hold (a quantity of 1e100 cups, an infinite total) is refused with the
// store's message: nothing of the recipe is stored, no new cuisine either.
TEST_F(RpfStore, AmountsNoRecipeCanHoldStoreNothing) {
    const std::string before = tableDump();
    spit(file("cups.rpf"), "RPFVERSION=1.0\nRECIPENAME=Flood\nRECIPECUISINE=Nowhere\n"
                           "INGREDIENT1\n{\nNAME=water\nQUANTITY=1e100\nUNIT=cup\n}\n");
    spit(file("inf.rpf"), "RPFVERSION=1.0\nRECIPENAME=Endless\nRECIPE NUTRIENTS START\n"
                          "Energy=inf kcal\nRECIPE NUTRIENTS END\n");
    EXPECT_FALSE(cookvale::ImportRecipe(*recipes_, file("cups.rpf")));
    EXPECT_FALSE(cookvale::ImportRecipe(*recipes_, file("inf.rpf")));
    EXPECT_EQ(
        prompt_.shown,
        (std::vector<std::string>{
            cookvale::amountRefusal("Quantity of water", std::numeric_limits<float>::infinity()),
            // A total is held to the limit of a total typed in the wizard, in its words.
            "Energy: The nutrient value must be a number of 0 or more and at most 10000000, "
            "not \"inf\""}));
    EXPECT_EQ(tableDump(), before);
}

TEST_F(RpfStore, RefusedFilesStoreNothing) {
    std::string before = tableDump();
    spit(file("bad.rpf"),
         "RPFVERSION=1.0\nRECIPENAME=Bad\nRECIPECUISINE=New\nRECIPE NUTRIENTS START\nFiber=3\n");
    spit(file("junk.rpf"), "RPFVERSION=1.0\r\n\x89PNG\x1a\n\0\0junk=\xff\r\n"s);
    EXPECT_FALSE(cookvale::ImportRecipe(*recipes_, file("bad.rpf")));
    EXPECT_FALSE(cookvale::ImportRecipe(*recipes_, file("junk.rpf")));
    EXPECT_FALSE(cookvale::ImportRecipe(*recipes_, file("absent.rpf")));
    EXPECT_EQ(prompt_.shown,
              (std::vector<std::string>{"Error Reading the Nutrient line:Fiber=3",
                                        cookvale::kNamelessRecipe,
                                        "Can't open the file: " + file("absent.rpf").string()}));
    EXPECT_EQ(tableDump(), before);
}

struct DuplicateCase {
    const char* name;
    std::string storedName;                    // of a stored recipe with the ingredient below
    std::vector<cookvale::IngredientT> stored; // empty: the recipe has none
    std::string fileName;
    std::vector<cookvale::IngredientT> read;
    bool duplicate;
};

class Duplicates : public RpfStore, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(Duplicates, FollowTheNameAndAnyMatchingIngredientField) {
    const DuplicateCase& c = GetParam();
    auto& ing = recipes_->tblRecipeIngredients;
    recipes_->tblRecipeDesc.append();
    recipes_->tblRecipeDesc.setValue("R_ID", 10);
    recipes_->tblRecipeDesc.setValue("Recipe Name", c.storedName);
    recipes_->tblRecipeDesc.post();
    recipes_->tblRecipeDesc.applyUpdates();
    for (const auto& g : c.stored) {
        ing.append();
        ing.setValue("R_ID", 10);
        ing.setValue("Ingredient Name", g.name);
        ing.setValue("Quantity", 0.1);
        if (g.quantity != 0.0f) ing.setValue("Quantity", static_cast<double>(g.quantity));
        ing.setValue("Unit", g.unit);
        ing.post();
    }
    ing.applyUpdates();
    cookvale::RecipeT r;
    r.name = c.fileName;
    r.ingredients = c.read;
    EXPECT_EQ(cookvale::FindDuplicateRecipe(*recipes_, r), c.duplicate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Duplicates,
    ::testing::Values(
        DuplicateCase{"CupMatchesAnyCaseName",
                      "Apple Pie",
                      {{"apples", 3, "cup"}},
                      "APPLE PIE",
                      {{"sugar", 1, "tbsp"}, {"flour", 2, "cup"}},
                      true},
        DuplicateCase{"OtherNameIsNoDuplicate",
                      "Apple Pie",
                      {{"apples", 3, "cup"}},
                      "Apple Tart",
                      {{"apples", 3, "cup"}},
                      false},
        DuplicateCase{"UnitComparedWithCase",
                      "Apple Pie",
                      {{"apples", 3, "cup"}},
                      "Apple Pie",
                      {{"Apples", 2, "Cup"}},
                      false},
        DuplicateCase{"SameNameOfIngredient",
                      "Apple Pie",
                      {{"apples", 3, "cup"}},
                      "apple pie",
                      {{"apples", 7, "kg"}},
                      true},
        DuplicateCase{"SameQuantityInSinglePrecision",
                      "Apple Pie",
                      {{"apples", 0.5f, "cup"}},
                      "Apple Pie",
                      {{"pears", 0.5f, "kg"}},
                      true},
        // 0.1 is stored as a double; 0.1 read in single precision is another number.
        DuplicateCase{"QuantityComparedExactly",
                      "Apple Pie",
                      {{"apples", 0, "cup"}},
                      "Apple Pie",
                      {{"pears", 0.1f, "kg"}},
                      false},
        DuplicateCase{
            "StoredWithoutIngredients", "Apple Pie", {}, "Apple Pie", {{"pears", 1, "kg"}}, true},
        DuplicateCase{
            "ReadWithoutIngredients", "Apple Pie", {{"apples", 3, "cup"}}, "Apple Pie", {}, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A trigger makes one insert fail: whatever had been written or queued goes with it.
struct FailureCase {
    const char* name;
    const char* table;
};

class ImportFailure : public RpfStore, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImportFailure, StoresNothingAndLeavesNoPendingRows) {
    exportWithNewCategories();
    rows(std::string("CREATE TRIGGER fail BEFORE INSERT ON ") + GetParam().table +
         " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    std::string before = tableDump();
    prompt_.answers = {true};
    EXPECT_THROW(cookvale::ImportRecipe(*recipes_, file("tarte.rpf")), std::exception);
    EXPECT_EQ(tableDump(), before);
    for (db::Cursor* c : {static_cast<db::Cursor*>(&recipes_->tblRecipeCuisine),
                          static_cast<db::Cursor*>(&recipes_->tblRecipeTypes),
                          static_cast<db::Cursor*>(&recipes_->foods().tblNutrDef),
                          static_cast<db::Cursor*>(&recipes_->tblRecipeDesc),
                          static_cast<db::Cursor*>(&recipes_->tblRecipeDesAndTypes)}) {
        EXPECT_FALSE(c->hasPendingChanges()) << c->name();
        EXPECT_EQ(c->state(), db::Cursor::State::Browse) << c->name();
    }
    EXPECT_EQ(recipes_->tblRecipeCuisine.recordCount(), 1);
    // With the fault gone, the same file imports whole.
    rows("DROP TRIGGER fail;");
    prompt_.shown.clear();
    prompt_.answers = {true};
    EXPECT_EQ(cookvale::ImportRecipe(*recipes_, file("tarte.rpf")), 3);
    EXPECT_EQ(count("Recipe_Cuisine"), 2);
    EXPECT_EQ(count("Recipe_Ingredients"), 4);
}

// Every statement succeeds and the commit refuses the whole (a deferred constraint): nothing
// is stored, and the lists show what the tables hold, not the rows the refused write had made.
TEST_F(RpfStore, RefusedCommitStoresNothingAndShowsNothingNew) {
    exportWithNewCategories();
    rows("CREATE TABLE Audit (R_ID INTEGER REFERENCES Recipe_Des (R_ID) DEFERRABLE INITIALLY "
         "DEFERRED);"
         "CREATE TRIGGER audit AFTER INSERT ON Recipe_Des BEGIN INSERT INTO Audit VALUES (NEW.R_ID "
         "+ 1000); END;");
    recipes_->database().connection().exec("PRAGMA foreign_keys = ON");
    std::string before = tableDump();
    prompt_.answers = {true};
    EXPECT_THROW(cookvale::ImportRecipe(*recipes_, file("tarte.rpf")), std::exception);
    EXPECT_EQ(tableDump(), before);
    EXPECT_EQ(recipes_->tblRecipeCuisine.recordCount(), 1);
    EXPECT_EQ(recipes_->tblRecipeTypes.recordCount(), 3);
    EXPECT_EQ(recipes_->tblRecipeDesc.recordCount(), 2);
    EXPECT_FALSE(recipes_->tblRecipeDesc.locate("R_ID", 3));
    EXPECT_EQ(recipes_->foods().tblNutrDef.recordCount(), 3);
    EXPECT_EQ(recipes_->qryNutrDef_Lookup.recordCount(), 3);
    // With the constraint met, the same file imports whole.
    recipes_->database().connection().exec("PRAGMA foreign_keys = OFF");
    prompt_.shown.clear();
    prompt_.answers = {true};
    EXPECT_EQ(cookvale::ImportRecipe(*recipes_, file("tarte.rpf")), 3);
    EXPECT_EQ(recipes_->tblRecipeCuisine.recordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Tables, ImportFailure,
                         ::testing::Values(FailureCase{"Ingredients", "Recipe_Ingredients"},
                                           FailureCase{"Totals", "Recipe_NUT_DATA"},
                                           FailureCase{"Definitions", "NUTR_DEF"},
                                           FailureCase{"TypeLinks", "Recipe_DesAndTypes"},
                                           FailureCase{"Recipe", "Recipe_Des"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace

namespace {

// A value longer than its field is refused, in the words of the database layer, before
// anything of the recipe is written: not its cuisine, types or nutrient definitions either.
TEST_F(RpfStore, ValueTooLongForItsFieldStoresNothing) {
    std::string before = tableDump();
    spit(file("long.rpf"),
         "RPFVERSION=1.0\nRECIPENAME=Soup\nRECIPECUISINE=Basque\nRECIPETYPE1=Starter\n"
         "RECIPE NUTRIENTS START\nFiber=1 g\nEnergy=5 kilojoules\nRECIPE NUTRIENTS END\n");
    EXPECT_EQ(cookvale::ImportRecipe(*recipes_, file("long.rpf")), std::nullopt);
    ASSERT_FALSE(prompt_.shown.empty());
    EXPECT_EQ(prompt_.shown.back(), "Field 'Units' holds at most 7 characters; the value has 10");
    EXPECT_EQ(tableDump(), before);
    EXPECT_FALSE(recipes_->tblRecipeCuisine.hasPendingChanges());
    EXPECT_FALSE(recipes_->foods().tblNutrDef.hasPendingChanges());
}

struct CategoryNameCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};

class CategoryNames : public ::testing::TestWithParam<CategoryNameCase> {};

TEST_P(CategoryNames, MatchIgnoringCaseBlanksAndAFinalS) {
    const CategoryNameCase& c = GetParam();
    EXPECT_EQ(cookvale::SameCategoryName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(cookvale::SameCategoryName(c.b, c.a), c.same) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(
    Names, CategoryNames,
    ::testing::Values(CategoryNameCase{"Same", "Dessert", "Dessert", true},
                      CategoryNameCase{"Plural", "Dessert", "Desserts", true},
                      CategoryNameCase{"PluralOtherCase", "dessert", "DESSERTS", true},
                      CategoryNameCase{"Blanks", " Soups ", "soup", true},
                      CategoryNameCase{"OtherWord", "Dessert", "Desert", false},
                      CategoryNameCase{"TwoLetters", "Us", "U", false},
                      CategoryNameCase{"Empty", "", "s", false},
                      CategoryNameCase{"InnerS", "Sides", "Side dish", false}),
    [](const testing::TestParamInfo<CategoryNameCase>& p) { return std::string(p.param.name); });

// An import made "Desserts" beside an existing "Dessert": it goes into the existing one.
TEST_F(RpfStore, APluralTypeGoesIntoTheExistingOne) {
    spit(file("plural.rpf"), "RPFVERSION=1.0\nRECIPENAME=Mousse\nRECIPECUISINE=french\n"
                             "RECIPETYPE1=Desserts\n");
    const int typesBefore = recipes_->tblRecipeTypes.recordCount();
    ASSERT_TRUE(cookvale::ImportRecipe(*recipes_, file("plural.rpf")).has_value());
    recipes_->tblRecipeTypes.refresh();
    EXPECT_EQ(recipes_->tblRecipeTypes.recordCount(), typesBefore);
}

} // namespace
