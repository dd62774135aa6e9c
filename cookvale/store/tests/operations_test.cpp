// SPDX-License-Identifier: MIT
#include "store_fixture.h"

#include "store/autolink.h"
#include "store/recipebatch.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// Text of one field for each record in index order, used to compare a whole list at once.
std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

} // namespace

namespace cookvale {
// Declared so that gtest finds the printer when it shows StoreChange values, as in the heard pairs
// compared further down.
void PrintTo(const StoreChange& c, std::ostream* os); // with the gate tests
}

using cookvale::Change;
using cookvale::StoreChange;
using FoodOperations = StoreFixture;

// With empty tables, each new identifier is 1.
TEST_F(FoodOperations, IdentifiersStartAtOneInEmptyTables) {
    openModules();
    EXPECT_EQ(foods_->NewFoodNumber(), 1);
    EXPECT_EQ(foods_->NewNutrientNumber(), 1);
    EXPECT_EQ(foods_->NewFoodGroupCode(), 1);
    EXPECT_EQ(recipes_->NewRecipeID(), 1);
}

TEST_F(FoodOperations, PendingGroupsCountOnFromTheLargestStoredCode) {
    rows("INSERT INTO FD_GROUP VALUES (3, 'a'), (25, 'b');"
         "INSERT INTO Recipe_Des (R_ID) VALUES (1), (2), (7);");
    openModules();
    // Stored codes 3 and 25 give 26, one past the largest.
    foods_->InsertFoodGroup();
    EXPECT_EQ(foods_->tblFoodGroups.value("FdGrp_Cd").asInt(), 26);
    foods_->tblFoodGroups.setValue("FdGrp_Desc", "New one");
    foods_->PostFoodGroup();
    // The pending 26 counts, so the next code is 27.
    foods_->InsertFoodGroup();
    EXPECT_EQ(foods_->tblFoodGroups.value("FdGrp_Cd").asInt(), 27);
    foods_->CancelFoodGroup();
    // Cancelling dropped 27 and applyUpdates writes 26, so the largest stored code is 26 and the
    // next is again 27. Recipe keys 1, 2 and 7 give 8.
    foods_->tblFoodGroups.applyUpdates();
    EXPECT_EQ(foods_->NewFoodGroupCode(), 27) << "no pending change: the counter starts again";
    EXPECT_EQ(recipes_->NewRecipeID(), 8);
}

TEST_F(FoodOperations, MeasureListSkipsRepeatedAndUnitlessMeasures) {
    rows(R"(INSERT INTO FOOD_DES VALUES (1, 100, 'Milk');
            INSERT INTO NUT_DATA VALUES (1, 203, 10);
            INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
              (1, 1, 'cup', 240), (1, 1, 'cup', 200), (1, 2, 'tbsp', 30), (1, 0, 'dash', 5),
              (1, 1, 'Cup', 250);)");
    openModules();
    // Of the five rows, the second 'cup' repeats the first and is dropped, and 'dash' has amount 0
    // and is dropped. 'Cup' differs in case and stays. GramsPerUnit divides grams by amount, so
    // tbsp gives 30 / 2 = 15.
    const auto& m = foods_->GetFoodMeasures();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].Description, "cup");
    EXPECT_DOUBLE_EQ(m[0].GramsPerUnit, 240);
    EXPECT_EQ(m[1].Description, "tbsp");
    EXPECT_DOUBLE_EQ(m[1].GramsPerUnit, 15);
    EXPECT_EQ(m[2].Description, "Cup") << "descriptions compare case-sensitively";

    auto& nutr = foods_->tblNutrDataDisplay;
    EXPECT_EQ(nutr.displayText("ValPerMeasure"), "0");
    // Measure index 1 (tbsp, 15 g) times 3 units is 45 g. Nutrient 203 at 10 per 100 g then gives
    // 10 * 45 / 100 = 4.5 per measure.
    EXPECT_DOUBLE_EQ(foods_->SelectMeasure(1, 3), 45);
    EXPECT_EQ(nutr.displayText("Gm_Wgt"), "45");
    EXPECT_EQ(nutr.displayText("ValPerMeasure"), "4.5");
    // Index 3 is past the three measures and throws db::Error.
    EXPECT_THROW(foods_->SelectMeasure(3, 1), db::Error);
}

TEST_F(FoodOperations, DeleteFoodGroupRefusesGroupsInUseAndAsksOtherwise) {
    sampleData();
    rows("INSERT INTO FD_GROUP VALUES (1500, 'Fish')");
    openModules();
    auto& groups = foods_->tblFoodGroups;
    ASSERT_TRUE(groups.locate("FdGrp_Cd", 100));
    // Group 100 has foods in the sample data, so the refusal is shown and no question is asked.
    foods_->DeleteFoodGroup();
    EXPECT_EQ(prompt_.shown.back(),
              "Can't Delete a Group with food items in it...\n Delete Food Item(s) First!!");
    ASSERT_TRUE(groups.locate("FdGrp_Cd", 1500));
    // The first answer declines and leaves nothing pending; the second confirms and stages the
    // deletion.
    prompt_.answers = {false, true};
    foods_->DeleteFoodGroup();
    EXPECT_EQ(prompt_.shown.back(), "Confirmation!: Are you sure you want to delete [ Fish ]");
    EXPECT_FALSE(groups.hasPendingChanges());
    foods_->DeleteFoodGroup();
    EXPECT_TRUE(groups.hasPendingChanges()) << "the deletion waits in the change set";
    // The names come from the cursor, which no longer shows Fish. The table still holds all three
    // groups until the change set is applied.
    EXPECT_EQ(foods_->GetFoodGroupNames(), (std::vector<std::string>{"Dairy", "Fruits"}));
    EXPECT_EQ(stored("SELECT count(*) FROM FD_GROUP"), 3);
}

TEST_F(FoodOperations, DeleteFoodRemovesItsNutrientsAndMeasuresTogether) {
    sampleData();
    openModules();
    auto& list = foods_->qryFoodDescDisplay;
    ASSERT_TRUE(list.locate("NDB_No", 1001));
    // Declining keeps the food and its three nutrient rows. The question also counts the recipes
    // that use the food.
    prompt_.answers = {false};
    foods_->DeleteFood();
    EXPECT_EQ(
        prompt_.shown.back(),
        "Confirmation!: Are you sure you want to delete [ Butter, salted ]\n1 recipe uses this "
        "food: its ingredients will be left unlinked and its totals computed again");
    EXPECT_EQ(stored("SELECT count(*) FROM NUT_DATA WHERE NDB_No = 1001"), 3);

    prompt_.answers = {true};
    foods_->DeleteFood();
    EXPECT_EQ(stored("SELECT count(*) FROM FOOD_DES WHERE NDB_No = 1001"), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM NUT_DATA WHERE NDB_No = 1001"), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM WEIGHT WHERE NDB_No = 1001"), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM NUT_DATA"), 4) << "other foods keep theirs";
    // The list keeps showing the deleted row, so the third DeleteFood finds no stored record and
    // says so.
    EXPECT_EQ(list.value("Desc").asText(), "Butter, salted") << "the list is not run again";
    EXPECT_TRUE(foods_->tblNutrDataDisplay.isEmpty());

    foods_->DeleteFood();
    EXPECT_EQ(prompt_.shown.back(),
              "Internal Error: \"Food Delete\" can't locate the physical record");
}

TEST_F(FoodOperations, DeleteFoodWithAnEmptyListOnlySaysSo) {
    openModules();
    // With nothing listed, only the notice is shown and no question is asked.
    foods_->DeleteFood();
    EXPECT_EQ(prompt_.shown, (std::vector<std::string>{"No Select Food to delete"}));
}

TEST_F(FoodOperations, FoodEditIsWrittenWholeOrDropped) {
    sampleData();
    openModules();
    auto& food = foods_->tblFoodDesc;
    // Here this is 9005, the number the checks below look for.
    int number = foods_->NewFoodNumber();
    food.append();
    food.setValue("NDB_No", number);
    food.setValue("FdGrp_Cd", 900);
    food.setValue("Desc", "Pears");
    foods_->tblNutrData.append();
    foods_->tblNutrData.setValue("Nutr_No", 203);
    foods_->tblNutrData.setValue("Nutr_Val", 0.4);
    foods_->tblNutrData.post();
    // Abandoning drops both the staged food row and the nutrient posted with it, leaving
    // tblNutrData with nothing pending.
    foods_->AbandonFoodEdit();
    EXPECT_EQ(stored("SELECT count(*) FROM NUT_DATA WHERE NDB_No = 9005"), 0);
    EXPECT_FALSE(foods_->tblNutrData.hasPendingChanges());

    food.append();
    food.setValue("NDB_No", number);
    food.setValue("Desc", "Pears");
    foods_->tblWeight.append();
    foods_->tblWeight.setValue("Amount", 1);
    foods_->tblWeight.setValue("Msre_Desc", "fruit");
    foods_->tblWeight.setValue("Gm_Wgt", 178);
    foods_->tblWeight.post();
    // Writes the food row together with its staged measure.
    foods_->ConfirmFoodEdit(false);
    EXPECT_EQ(stored("SELECT count(*) FROM WEIGHT WHERE NDB_No = 9005 AND Msre_Desc = 'fruit'"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM FOOD_DES WHERE NDB_No = 9005"), 1);
}

TEST_F(FoodOperations, FoodEditPairsBeginWithEndAndAFailedWriteLeavesNothing) {
    sampleData();
    openModules();
    // BeginNewFood puts tblFoodDesc in insert state with the next number, and EndFoodEdit(true)
    // writes it.
    foods_->BeginNewFood();
    EXPECT_EQ(foods_->tblFoodDesc.state(), db::Cursor::State::Insert);
    EXPECT_EQ(foods_->EditedFoodNumber(), 9005);
    foods_->tblFoodDesc.setValue("Desc", "Pears");
    foods_->EndFoodEdit(true);
    EXPECT_EQ(stored("SELECT count(*) FROM FOOD_DES WHERE NDB_No = 9005"), 1);

    // The list's row is no longer in the table: said so, and nothing begun.
    rows("INSERT INTO FOOD_DES VALUES (1000, 100, 'Aaa ghost')");
    // The row is listed and then deleted from FOOD_DES behind the list, so BeginEditFood cannot
    // find it.
    foods_->ShowAllFoods();
    ASSERT_TRUE(foods_->qryFoodDescDisplay.locate("NDB_No", 1000));
    rows("DELETE FROM FOOD_DES WHERE NDB_No = 1000");
    EXPECT_FALSE(foods_->BeginEditFood());
    EXPECT_EQ(prompt_.shown.back(),
              "Internal Error: \"Food Edit\" can't locate the physical record");
    // A refused begin leaves the table cursor browsing, not editing.
    EXPECT_EQ(foods_->tblFoodDesc.state(), db::Cursor::State::Browse);

    // A nutrient stored behind the module's back makes the write fail: the food row, its
    // nutrients and its measures are all left as they were; the edit stays open as it stood
    // (for the wizard to show again) until Cancel drops it.
    ASSERT_TRUE(foods_->qryFoodDescDisplay.locate("NDB_No", 9003));
    ASSERT_TRUE(foods_->BeginEditFood());
    foods_->tblFoodDesc.setValue("Desc", "Apples, renamed");
    foods_->tblWeight.append();
    foods_->tblWeight.setValue("Amount", 1);
    foods_->tblWeight.setValue("Gm_Wgt", 180);
    foods_->tblWeight.post();
    foods_->tblNutrData.append();
    foods_->tblNutrData.setValue("Nutr_No", 204);
    foods_->tblNutrData.setValue("Nutr_Val", 0.2);
    foods_->tblNutrData.post();
    // A stored 204 for food 9003 alongside the staged nutrient 204 makes the write fail.
    rows("INSERT INTO NUT_DATA VALUES (9003, 204, 0.17)");
    EXPECT_THROW(foods_->EndFoodEdit(true), db::Error);
    // The old description and the single stored measure show that nothing was written.
    EXPECT_EQ(stored("SELECT count(*) FROM FOOD_DES WHERE \"Desc\" = 'Apples, raw'"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM WEIGHT WHERE NDB_No = 9003"), 1);
    EXPECT_TRUE(foods_->FoodEditOpen());
    EXPECT_EQ(foods_->tblFoodDesc.value("Desc").asText(), "Apples, renamed");
    // The stored measure plus the staged one.
    EXPECT_EQ(foods_->tblWeight.recordCount(), 2);
    // EndFoodEdit(false) cancels the edit, returns true and closes it.
    EXPECT_TRUE(foods_->EndFoodEdit(false));
    EXPECT_FALSE(foods_->FoodEditOpen());
    EXPECT_EQ(stored("SELECT count(*) FROM FOOD_DES WHERE \"Desc\" = 'Apples, raw'"), 1);
    for (db::Cursor* c : {static_cast<db::Cursor*>(&foods_->tblFoodDesc),
                          static_cast<db::Cursor*>(&foods_->tblNutrData),
                          static_cast<db::Cursor*>(&foods_->tblWeight)})
        EXPECT_FALSE(c->hasPendingChanges()) << c->name();
}

TEST_F(FoodOperations, PostingAPreferenceRefiltersButDeletingDoesNot) {
    sampleData();
    rows("INSERT INTO Nutr_Preference VALUES (203)");
    openModules();
    // Moving to the second listed food fills the shown nutrients filtered by the preference.
    foods_->qryFoodDescDisplay.next(); // the raw apples: protein and energy
    auto& shown = foods_->tblNutrDataDisplay;
    EXPECT_EQ(column(shown, "Nutr_No"), (std::vector<std::string>{"203"}));
    foods_->tblNutrPref.append();
    foods_->tblNutrPref.setValue("Nutr_No", 208);
    foods_->tblNutrPref.post();
    EXPECT_EQ(column(shown, "Nutr_No"), (std::vector<std::string>{"203", "208"}));
    foods_->tblNutrPref.first();
    // Removing a preference does not refilter; the shown list changes only when
    // ApplyNutrientPreference runs.
    foods_->tblNutrPref.remove();
    EXPECT_EQ(column(shown, "Nutr_No"), (std::vector<std::string>{"203", "208"}));
    foods_->ApplyNutrientPreference();
    EXPECT_EQ(column(shown, "Nutr_No"), (std::vector<std::string>{"208"}));
}

// Recipe fixture over foods 1 to 3, with the modules opened only after the foods are stored.
class RecipeOperations : public FoodOperations {
protected:
    // Foods 1 (203 = 10, 204 = 1) and 2 (203 = 4, 208 = 0.2), and recipe 1 being created.
    void SetUp() override {
        FoodOperations::SetUp();
        rows(R"(INSERT INTO FOOD_DES VALUES (1, 100, 'A'), (2, 100, 'B'), (3, 100, 'C');
                INSERT INTO NUT_DATA VALUES (1, 203, 10), (1, 204, 1), (2, 203, 4), (2, 208, 0.2),
                                            (3, 208, 0.1);)");
        openModules();
    }

    // Stages a line in the working copy under the key of the recipe being edited. A null food
    // leaves the line unlinked.
    void ingredient(const std::string& name, db::Value food, double grams) {
        auto& s = recipes_->tblRecipeIngredientsAddEditOnly;
        s.append();
        s.setValue("Ingredient Name", name);
        s.setValue("R_ID", recipes_->tblRecipeDesc.value("R_ID"));
        s.setValue("NDB_No", food);
        s.setValue("WeightInGram", grams);
        s.post();
    }

    // The staged totals in row order, as pairs of nutrient number and value.
    std::vector<std::pair<int, double>> stagedTotals() {
        std::vector<std::pair<int, double>> out;
        auto& t = recipes_->tblRecipeNutrAddEditOnly;
        for (int i = 0; i < t.recordCount(); ++i)
            out.emplace_back(static_cast<int>(t.valueAt(i, "Nutr_No").asInt()),
                             t.valueAt(i, "Nutr_Val").asDouble());
        return out;
    }
};

TEST_F(RecipeOperations, TotalsSumLinkedIngredientsInOrderOfFirstAppearance) {
    recipes_->BeginNewRecipe();
    ingredient("a", 1, 150);
    recipes_->CalculateRecipeNutrients();
    // Food 1 at 150 g gives 10 * 150 / 100 = 15 and 1 * 150 / 100 = 1.5.
    EXPECT_EQ(stagedTotals(), (std::vector<std::pair<int, double>>{{203, 15}, {204, 1.5}}));
    ingredient("b", 2, 50);
    recipes_->CalculateRecipeNutrients();
    // Food 2 at 50 g adds 4 * 0.5 = 2 to 203, and 208 comes after the numbers food 1 introduced.
    std::vector<std::pair<int, double>> expected{{203, 17}, {204, 1.5}, {208, 0.1}};
    // 0.2 * 50 * 0.01 in single precision
    expected[2].second = static_cast<double>(static_cast<float>(0.2L * 50 * 0.01L));
    EXPECT_EQ(stagedTotals(), expected);
    // A second run over the same lines must give the same totals.
    recipes_->CalculateRecipeNutrients();
    EXPECT_EQ(stagedTotals(), expected) << "the old totals are replaced, not added to";
    // The total rows carry the key of the recipe being created.
    EXPECT_EQ(recipes_->tblRecipeNutrAddEditOnly.valueAt(0, "R_ID").asInt(), 1);
}

TEST_F(RecipeOperations, SumsAreKeptInSinglePrecision) {
    recipes_->BeginNewRecipe();
    ingredient("c", 3, 100); // 0.1
    ingredient("b", 2, 100); // 0.2
    // Food 3's line comes first, so 208 leads. Its 0.1 and 0.2 are added as floats, and the float
    // sum read as a double is 0.30000001192092896.
    recipes_->CalculateRecipeNutrients();
    auto totals = stagedTotals();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].first, 208);
    EXPECT_EQ(totals[0].second, 0.30000001192092896);
}

TEST_F(RecipeOperations, AnUnlinkedIngredientStopsTheCalculationAndKeepsTheTotals) {
    recipes_->BeginNewRecipe();
    ingredient("a", 1, 100);
    recipes_->CalculateRecipeNutrients();
    ingredient("salt", db::Value(), 5);
    // The calculation stops at the unlinked salt and leaves the staged totals from the first run.
    recipes_->CalculateRecipeNutrients();
    EXPECT_EQ(prompt_.shown.back(),
              "Can't Calculate becuase One or more Ingredient are not Linked");
    EXPECT_EQ(stagedTotals(), (std::vector<std::pair<int, double>>{{203, 10}, {204, 1}}));
}

TEST_F(RecipeOperations, SavedRecipeIsListedAndEditingStoresEverythingAnew) {
    rows("INSERT INTO Recipe_Types (\"Recipe Type\") VALUES ('Main')");
    recipes_->tblRecipeTypes.refresh();
    recipes_->BeginNewRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Stew");
    recipes_->tblRecipeDesc.setValue("Number of Serves", 4);
    auto& links = recipes_->tblRecipeDesAndTypesAddEditOnly;
    links.append();
    links.setValue("RTYPE_ID", 1);
    links.post();
    ingredient("a", 1, 100);
    recipes_->CalculateRecipeNutrients();
    // Saves the description, its type link, the line and its two totals.
    recipes_->SaveNewRecipe();
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Des WHERE R_ID = 1"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_DesAndTypes WHERE R_ID = 1"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients WHERE R_ID = 1"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_NUT_DATA WHERE R_ID = 1"), 2);
    int firstIngredientId = stored("SELECT R_ING_ID FROM Recipe_Ingredients");

    recipes_->ShowAllRecipes();
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    // Editing loads the stored line into the working copy.
    recipes_->BeginEditRecipe();
    EXPECT_EQ(column(recipes_->tblRecipeIngredientsAddEditOnly, "NDB_Quantity"),
              (std::vector<std::string>{"0"}))
        << "a null quantity arrives as 0";
    ingredient("b", 2, 50);
    recipes_->CalculateRecipeNutrients();
    recipes_->SaveEditedRecipe();
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients WHERE R_ID = 1"), 2);
    // The save stores every line anew, so even the first line gets a key above its old one.
    EXPECT_GT(stored("SELECT min(R_ING_ID) FROM Recipe_Ingredients"), firstIngredientId);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients WHERE NDB_Quantity = 0"), 2);
    // 10 * 100 / 100 + 4 * 50 / 100 = 12.
    EXPECT_EQ(stored("SELECT Nutr_Val FROM Recipe_NUT_DATA WHERE Nutr_No = 203"), 12);

    recipes_->ShowAllRecipes();
    // Serve_Val divides by the 4 serves: 12 / 4 = 3.
    EXPECT_EQ(column(recipes_->tblRecipeNutrDisplay, "Serve_Val")[0], "3");
}

TEST_F(RecipeOperations, CancellingAnEditLeavesTheStoredTotals) {
    // 99 is not what food 1 would give, so finding it afterwards shows that the edit's calculation
    // stored nothing.
    rows("INSERT INTO Recipe_Des (R_ID, \"Recipe Name\") VALUES (1, 'Soup');"
         "INSERT INTO Recipe_Ingredients (\"Ingredient Name\", R_ID, NDB_No, WeightInGram) VALUES "
         "('a', 1, 1, 100);"
         "INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 203, 99);");
    recipes_->tblRecipeDesc.refresh();
    recipes_->tblRecipeIngredients.refresh();
    recipes_->tblRecipeNutr.refresh();
    ASSERT_TRUE(recipes_->tblRecipeDesc.locate("R_ID", 1));
    recipes_->BeginEditRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Changed");
    recipes_->CalculateRecipeNutrients();
    recipes_->CancelRecipeEdit();
    EXPECT_EQ(stored("SELECT Nutr_Val FROM Recipe_NUT_DATA"), 99);
    EXPECT_EQ(recipes_->tblRecipeDesc.value("Recipe Name").asText(), "Soup");
}

TEST_F(RecipeOperations, ASaveThatFailsHalfWayStoresNothing) {
    // The trigger makes any insert of totals fail.
    rows("CREATE TRIGGER full BEFORE INSERT ON Recipe_NUT_DATA BEGIN SELECT RAISE(ABORT, 'disk is "
         "full'); END;");
    recipes_->BeginNewRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Stew");
    ingredient("a", 1, 100);
    recipes_->CalculateRecipeNutrients();
    EXPECT_THROW(recipes_->SaveNewRecipe(), db::Error);
    // The description and the lines are gone as well: nothing of the save is kept.
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Des"), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients"), 0);
    EXPECT_TRUE(recipes_->tblRecipeIngredients.isEmpty());
    EXPECT_TRUE(recipes_->tblRecipeDesc.isEmpty()) << "the cursors show what the table holds";
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients_Add"), 0)
        << "the working copy is never written";
    EXPECT_TRUE(recipes_->tblRecipeIngredientsAddEditOnly.isEmpty());
}

// A food the user chose for a line is remembered with the save that keeps the link: not before,
// not by a write that failed (the edit comes back still holding the choice), and not for a line
// whose link was undone since.
TEST_F(RecipeOperations, ChoicesAreRememberedWithTheSaveThatKeepsThem) {
    // Reads the choices remembered on the recipes' connection.
    cookvale::ChoiceMemory memory(recipes_->database().connection());
    rows("CREATE TRIGGER full BEFORE INSERT ON Recipe_NUT_DATA BEGIN SELECT RAISE(ABORT, 'disk is "
         "full'); END;");
    recipes_->BeginNewRecipe();
    recipes_->tblRecipeDesc.setValue("Recipe Name", "Stew");
    ingredient("Carrot", db::Value(), 0);
    // Chooses food 1 for Carrot at 60 g per unit; this is the only choice remembered at the end.
    ASSERT_TRUE(recipes_->ChooseStagedLink({1, 60, true, std::nullopt, 60}));
    ingredient("onion", db::Value(), 0);
    ASSERT_TRUE(recipes_->ChooseStagedLink({2, 50, true, std::nullopt, 50}));
    // Undoes the link of the staged onion line, dropping its choice.
    recipes_->LinkStagedIngredient(std::nullopt);
    ingredient("leek", db::Value(), 0);
    // A link set directly rather than chosen is not remembered.
    ASSERT_TRUE(recipes_->LinkStagedIngredient(cookvale::IngredientLink{3, 5, true, {}, 5}));
    EXPECT_TRUE(memory.all().empty()) << "nothing before the save";

    // The trigger makes the write fail. The edit stays open with its choices so that it can be
    // ended again.
    EXPECT_THROW(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok), db::Error);
    EXPECT_TRUE(memory.all().empty()) << "nothing of a failed write";
    ASSERT_TRUE(recipes_->RecipeEditOpen());
    rows("DROP TRIGGER full");
    ASSERT_TRUE(recipes_->EndRecipeEdit(cookvale::EditEnd::Ok));
    const auto kept = memory.all();
    ASSERT_EQ(kept.size(), 1u) << "the onion's choice was undone; the leek was no choice";
    // Carrot's wording is stored lower-cased, with nothing after the bar.
    EXPECT_EQ(kept[0].wording, "carrot|");
    EXPECT_EQ(kept[0].food, 1);
    EXPECT_EQ(kept[0].gramsPerUnit, 60);
}

// Linking a whole collection is committed once; windows hear of each recipe only then, and read
// its links. A run whose commit fails (a reader holds the file) stores nothing, tells nothing,
// and leaves the module's cursors showing the stored, unlinked lines.
TEST_F(RecipeOperations, ACollectionsLinksAreHeardOnceCommittedAndAFailedRunShowsWhatIsStored) {
    rows(R"(INSERT INTO Recipe_Des (R_ID, "Recipe Name") VALUES (1, 'Stew'), (2, 'Soup');
            INSERT INTO Recipe_Ingredients (R_ID, "Ingredient Name", Quantity, Unit)
            VALUES (1, 'carrot', 2, ''), (1, 'onion', 1, ''), (2, 'carrot', 1, '');)");
    cookvale::showStoredImportRows(*recipes_);
    cookvale::RememberingSuggester linking(recipes_->database().connection());
    // Links remembered for the wordings of the stored lines, so the suggester links all three.
    linking.memory().remember({"carrot", 1, ""}, {1, 1, true, std::nullopt, 60});
    linking.memory().remember({"onion", 1, ""}, {2, 1, true, std::nullopt, 50});
    const auto linkedLines = [this] {
        return stored("SELECT count(*) FROM Recipe_Ingredients WHERE NDB_No IS NOT NULL");
    };
    // Each change is paired with the count of linked lines stored at the moment it was heard.
    std::vector<std::pair<StoreChange, int>> heard; // each change, with the lines then stored
    const auto listening = recipes_->changes().subscribe(
        [&](const StoreChange& c) { heard.emplace_back(c, linkedLines()); });

    {
        // A read-only connection with a stepped statement holds a read on the file, so the commit
        // of the link run fails.
        db::Connection other(databaseFile().string(), db::Connection::Mode::ReadOnly);
        db::Statement reading(other, "SELECT * FROM Recipe_Ingredients");
        ASSERT_TRUE(reading.step());
        EXPECT_THROW(cookvale::LinkCollection(*recipes_, linking.suggester(), false), db::Error);
    }
    // Nothing was heard or stored, and the cursors show the stored lines, still unlinked.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(linkedLines(), 0);
    const auto& shown = recipes_->tblRecipeIngredients;
    ASSERT_GT(shown.recordCount(), 0);
    for (int i = 0; i < shown.recordCount(); ++i)
        EXPECT_TRUE(shown.valueAt(i, "NDB_No").isNull()) << "line " << i + 1;

    // The reader was closed at the end of the block, so this run commits.
    const auto result = cookvale::LinkCollection(*recipes_, linking.suggester(), false);
    EXPECT_EQ(result.count.linked, 3);
    // Both recipes are heard with 3 linked lines, so recipe 1's notice came only after recipe 2's
    // line was stored too: one commit first, then the notices.
    const std::vector<std::pair<StoreChange, int>> committed{{{Change::RecipeSaved, 1}, 3},
                                                             {{Change::RecipeSaved, 2}, 3}};
    EXPECT_EQ(heard, committed);
}

TEST_F(RecipeOperations, DeleteRecipeRemovesWhatHangsOnItButNotItsCategories) {
    rows(R"(INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Main');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID) VALUES (1, 'Tarte', 1), (2, 'Other', 1);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1), (1, 2);
            INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID) VALUES ('a', 1), ('b', 2);
            INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 203, 1), (2, 203, 2);)");
    // No listed recipe is selected yet, so only the notice is shown.
    recipes_->DeleteRecipe();
    EXPECT_EQ(prompt_.shown.back(), "No Selected Recipe to Delete");
    // The rows went in behind the cursors, so the table is refreshed before the list is filled.
    recipes_->tblRecipeDesc.refresh();
    recipes_->ShowAllRecipes();
    ASSERT_TRUE(recipes_->qryRecipeDescDisplay.locate("R_ID", 1));
    prompt_.answers = {true};
    recipes_->DeleteRecipe();
    EXPECT_EQ(prompt_.shown.back(), "Confirm: Are you sure you want to delete [Tarte]");
    for (const char* t :
         {"Recipe_Des", "Recipe_DesAndTypes", "Recipe_Ingredients", "Recipe_NUT_DATA"})
        EXPECT_EQ(stored(std::string("SELECT count(*) FROM ") + t + " WHERE R_ID = 1"), 0) << t;
    // Recipe 2's line stays, and so do the shared cuisine and type.
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Ingredients"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Cuisine"), 1);
    EXPECT_EQ(stored("SELECT count(*) FROM Recipe_Types"), 1);
    EXPECT_TRUE(recipes_->tblRecipeIngredientsDisplay.isEmpty());
    // The list still points at recipe 1, which is no longer stored.
    recipes_->DeleteRecipe();
    EXPECT_EQ(prompt_.shown.back(),
              "Internal Error: \"Recipe Delete\" can't locate the physical record");
}

TEST_F(RecipeOperations, CategoriesInUseCannotBeDeleted) {
    rows(R"(INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French'), ('Thai');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Main'), ('Side');
            INSERT INTO Recipe_Des (R_ID, Cuisine_ID) VALUES (1, 1);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1);)");
    // The rows were inserted behind the open cursors, so each cursor is refreshed before the
    // checks.
    for (db::Cursor* c : std::initializer_list<db::Cursor*>{
             &recipes_->tblRecipeCuisine, &recipes_->tblRecipeTypes, &recipes_->tblRecipeDesc,
             &recipes_->tblRecipeDesAndTypes})
        c->refresh();
    recipes_->DeleteCuisine();
    EXPECT_EQ(prompt_.shown.back(), "Can't Delete This Cuisine, one or more recipe is using it, "
                                    "modify or delete recipe(s) first");
    recipes_->DeleteRecipeType();
    EXPECT_EQ(
        prompt_.shown.back(),
        "Can't Delete This Type, one or more recipe is using it, modify or delete recipe(s) first");
    // A type only the recipe being written has is in use as well.
    recipes_->BeginNewRecipe();
    // Staging type 2 for the new recipe puts it in use, although no stored recipe has it.
    ASSERT_TRUE(recipes_->StageTypeLink(2));
    recipes_->tblRecipeTypes.last();
    recipes_->DeleteRecipeType();
    EXPECT_EQ(
        prompt_.shown.back(),
        "Can't Delete This Type, one or more recipe is using it, modify or delete recipe(s) first");
    // Cancelling drops the staged link, so Side is free again.
    recipes_->EndRecipeEdit(cookvale::EditEnd::Cancel);
    // The last rows are Thai and Side, which nothing uses, so both deletions ask and both are
    // confirmed.
    recipes_->tblRecipeCuisine.last();
    recipes_->tblRecipeTypes.last();
    prompt_.answers = {true, true};
    recipes_->DeleteCuisine();
    EXPECT_EQ(prompt_.shown.back(), "Confirmation!: Are you sure you want to delete [ Thai ]");
    recipes_->DeleteRecipeType();
    EXPECT_EQ(prompt_.shown.back(), "Confirmation!: Are you sure you want to delete [ Side ]");
    EXPECT_EQ(recipes_->GetCuisineNames(), (std::vector<std::string>{"French"}));
    EXPECT_EQ(recipes_->GetRecipeTypeNames(), (std::vector<std::string>{"Main"}));
}

// Every list sorts its names as a person reads them: accented and capital letters among their
// plain lower-case twins, not after Z.
TEST_F(StoreFixture, ListsSortAccentedNamesAmongTheirLetters) {
    rows(R"(INSERT INTO FD_GROUP VALUES (100, 'Dairy');
            INSERT INTO FOOD_DES VALUES (1, 100, 'Oats, raw'), (2, 100, 'Ölmühle, raw'), (3, 100, 'Eggs, raw'),
                                        (4, 100, 'Émincé, raw'), (5, 100, 'fish, raw');
            INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Dessert');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID) VALUES (1, 'Oats, raw', 1), (2, 'Ölmühle, raw', 1),
                (3, 'Eggs, raw', 1), (4, 'Émincé, raw', 1), (5, 'fish, raw', 1);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1), (1, 2), (1, 3), (1, 4), (1, 5);)");
    openModules();
    // The expected order ignores case and accents: É among the E's, lower-case fish between E and
    // O, and Ö among the O's.
    const std::vector<std::string> read = {"Eggs, raw", "Émincé, raw", "fish, raw", "Oats, raw",
                                           "Ölmühle, raw"};
    struct Case {
        const char* list;
        std::function<void()> fill;
        bool recipes;
    } cases[] = {
        {"all foods", [this] { foods_->ShowAllFoods(); }, false},
        {"foods of a group", [this] { foods_->ShowFoodsOfGroup("Dairy"); }, false},
        {"foods by keyword", [this] { foods_->RunSimpleSearch("raw"); }, false},
        {"all recipes", [this] { recipes_->ShowAllRecipes(); }, true},
        {"recipes of a cuisine", [this] { recipes_->ShowRecipesOfCuisine("French"); }, true},
        {"recipes of a type", [this] { recipes_->ShowRecipesOfType("Dessert"); }, true},
        {"recipes by keyword", [this] { recipes_->RunSimpleSearch("raw"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        c.fill();
        // The same five names must come out of every list in that order.
        EXPECT_EQ(c.recipes ? column(recipes_->qryRecipeDescDisplay, "Recipe Name")
                            : column(foods_->qryFoodDescDisplay, "Desc"),
                  read);
    }
}
