// SPDX-License-Identifier: MIT
// The main road from the window: a new recipe typed in through the wizard, its ingredients
// linked to foods, its nutrients calculated and the recipe listed; editing with OK and Cancel.
#include "main_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/DialogLinkRecipes.h"
#include "dialogs/Wizardmenu.h"
#include "ui/dataaware.h"
#include "recipe_driving.h"
#include "table_dump.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sstream>

namespace {

using cookvale::TFormTemplateDialog;
using ui::ModalResult;

using driving::click;
using driving::clickRow;
using driving::typeInto;

// Test fixture that drives the main window's recipe commands through the RecipeDriving helpers on
// top of MainFixture; every test below starts from the main window opened with the recipe dialogs
// sized.
class RecipeCommands : public RecipeDriving<MainFixture> {
protected:
    // The base SetUp runs first so the fixture's state exists before the main window is opened and
    // the recipe dialogs are sized against it.
    void SetUp() override {
        MainFixture::SetUp();
        openMain();
        sizeRecipeDialogs();
    }

    // The ingredient's answer is prepared through answerIngredient before BtnCreate is clicked, in
    // the same answer-then-click order the tests use with answerModal, so it is in place when the
    // click asks for it.
    void addIngredient(const QString& name, const QString& quantity, const QString& unit) {
        answerIngredient(name, quantity, unit);
        click(wizard().BtnCreate);
    }

    // Picks a food in the linking dialog's list as the user does, by clicking its row.
    void chooseFood(const char* desc) {
        db::Cursor& list = foods().qryFoodDescDisplay;
        // A row below zero means the description is not in the displayed food list; the assertion
        // then ends the helper and fails the test, naming the missing food.
        const int row = list.findRow("Desc", db::Value(desc));
        ASSERT_GE(row, 0) << desc;
        clickRow(link().DBGridFoods, row);
    }
    // Links the linking dialog's current line: the food is clicked first, then the mode is chosen,
    // with a null measure meaning an amount in grams and any other measure picked by its text,
    // then the amount is typed and the line is added; a measure text the combo lacks gives
    // findText -1, which clears the combo's selection.
    void linkCurrent(const char* food, const char* measure, const QString& amount) {
        chooseFood(food);
        if (measure) {
            QTest::mouseClick(link().rdByMeasure, Qt::LeftButton);
            link().ComboBoxMeasures->setCurrentIndex(link().ComboBoxMeasures->findText(measure));
        } else {
            QTest::mouseClick(link().rdInGram, Qt::LeftButton);
        }
        typeInto(link().EditAmount, amount);
        click(link().btnAddLinkIngredient);
    }

    // Dumps every table of the program's database file so two states can be compared as plain
    // strings.
    std::string dump() { return dumpTables(program_ / "Data" / "cookvale.db"); }

    // Collects the display text of one field for every record of the cursor, in cursor order; an
    // empty cursor gives an empty list.
    QStringList column(db::Cursor& c, const char* field) {
        QStringList out;
        for (int i = 0; i < c.recordCount(); ++i)
            out << QString::fromStdString(c.displayTextAt(i, field));
        return out;
    }
};

// Seeds a recipe whose cheese lines are one sure case (2 cups, with a 240 g cup weight for food
// 1002) and one left for review, then runs Link Recipes and settles the review list.
TEST_F(RecipeCommands, LinkRecipesLinksTheSureLinesAndTheReviewListSettlesAndRemembersTheRest) {
    auto& conn = foods().database().connection();
    conn.exec(R"(
        INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES (1002, 1, 'cup', 240);
        INSERT INTO Recipe_Des (R_ID, "Recipe Name") VALUES (7, 'Cheese plate');
        INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit) VALUES
            ('raw milk cheese', 7, 2, 'cups'), ('goat cheese', 7, 1, 'cup');
    )");
    // Renders every ingredient line as name, food number and grams in R_ING_ID order, with '-'
    // standing for a NULL food or weight, so one string shows the whole link state.
    auto links = [&] {
        db::Statement st(conn, "SELECT group_concat(\"Ingredient Name\" || ' ' || "
                               "coalesce(NDB_No, '-') || ' ' || coalesce(WeightInGram, '-'), "
                               "', ') FROM (SELECT * FROM Recipe_Ingredients ORDER BY R_ING_ID)");
        st.step();
        return st.getText(0);
    };
    // The handler is registered before the click below opens the dialog and runs while the dialog
    // is up; its Ok result closes it.
    ui_.answerModal(ModalResult::Ok, [&](QDialog& d) {
        auto& dialog = dynamic_cast<cookvale::TDialogLinkRecipes&>(d);
        EXPECT_EQ(dialog.LabelLinkCount->text(),
                  "Linked 2 ingredients; 1 ingredient is left for you to link");
        // The raw milk cheese line is sure: 2 cups at 240 g a cup gives 480.0 g, while goat cheese
        // stays unlinked.
        EXPECT_EQ(links(), "butter 1001 30.0, apples 9003 546.0, raw milk cheese 1002 480.0, "
                           "goat cheese - -")
            << "the sure lines are linked before the list shows";
        QTreeWidget* tree = dialog.TreeReview;
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Cheese plate: 1 cup goat cheese");
        ASSERT_GE(tree->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0),
                  QString::fromUtf8("Cheese, raw milk \u2014 1 cup = 240 g (cup \u2192 240 g by "
                                    "the food's own measure)"));
        click(dialog.btnAccept); // the selected line takes its first food
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        ASSERT_EQ(dialog.ListChoices->count(), 1);
        // After the accept, the remembered choice shows as wording|unit followed by the chosen
        // food.
        EXPECT_EQ(dialog.ListChoices->item(0)->text(),
                  QString::fromUtf8("goat cheese|cup \u2192 Cheese, raw milk"));
        dialog.ListChoices->setCurrentRow(0);
        click(dialog.btnForget);
        EXPECT_EQ(dialog.ListChoices->count(), 0);
    });
    QTest::mouseClick(w().BtnLinkRecipes, Qt::LeftButton);
    // Goat cheese keeps its link at 1 cup = 240.0 g even though its choice was forgotten:
    // forgetting clears only the remembered choice, not the link.
    EXPECT_EQ(links(), "butter 1001 30.0, apples 9003 546.0, raw milk cheese 1002 480.0, "
                       "goat cheese 1002 240.0");
    cookvale::ChoiceMemory memory(conn);
    EXPECT_TRUE(memory.all().empty()) << "the forgotten choice is gone from the table";
}

// A food the user picks for a line in one recipe is kept with that recipe's save, and comes
// first, preselected with its reason, for a line of the same wording in another recipe; a
// suggestion the user left unclicked is not a choice.
TEST_F(RecipeCommands, AChoiceMadeInOneRecipeIsSuggestedFirstInAnother) {
    // The memory reads the same connection the dialogs write to, so it sees choices as soon as a
    // recipe is saved.
    cookvale::ChoiceMemory memory(foods().database().connection());
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte")));
    ui_.answerModal(ModalResult::Ok, [this, &memory](QDialog&) {
        wizard().show();
        page("Ingredients");
        addIngredient("Raw milk cheese", "2", "slice");
        page("Nutrition");
        ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
            link().show();
            link().mnuDisplayAllFoods->trigger();
            click(link().btnNext); // three apples: their best food is preselected and left
            ASSERT_GE(link().ListSuggestions->count(), 1);
            EXPECT_EQ(link().ListSuggestions->item(0)->text(),
                      QString::fromUtf8("Apples, raw \u2014 3 = 546 g"));
            EXPECT_EQ(link().ListSuggestions->currentRow(), 0);
            click(link().btnLast); // two slices of cheese: the user weighs them, 60 g
            // 60 g for two slices is what later makes the remembered grams per unit 30.
            linkCurrent("Cheese, raw milk", nullptr, "60");
            EXPECT_EQ(link().DBTextLinked->text(), "YES");
            click(link().BtnOk);
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
        EXPECT_TRUE(memory.all().empty()) << "nothing is remembered before the recipe is saved";
        click(wizard().BtnOk);
    });
    click(w().BtnEditRecipes);
    const auto kept = memory.all();
    ASSERT_EQ(kept.size(), 1u) << "the apples were never chosen";
    // The wording is kept lower-cased with its unit, matching the "raw milk cheese|slice" form.
    EXPECT_EQ(kept[0].wording, "raw milk cheese|slice");
    EXPECT_EQ(kept[0].food, 1002);
    EXPECT_TRUE(kept[0].inGrams);
    EXPECT_EQ(kept[0].gramsPerUnit, 30);

    // Records that the nested handler ran, since expectations inside a handler that never runs
    // would pass silently.
    bool shown = false;
    ui_.answerModal(ModalResult::Cancel, [this, &shown](QDialog&) {
        wizard().show();
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Cheese toast");
        page("Ingredients");
        // A doubled space and a capital S still match the remembered wording, so the choice is
        // offered: 3 slices at 30 g gives the 90 g shown below.
        addIngredient("raw milk  cheese", "3", "Slice");
        page("Nutrition");
        ui_.answerModal(ModalResult::Ok, [this, &shown](QDialog&) {
            link().show();
            QListWidget* list = link().ListSuggestions;
            ASSERT_GE(list->count(), 1);
            EXPECT_EQ(list->item(0)->text(),
                      QString::fromUtf8("Cheese, raw milk \u2014 3 slice = 90 g"));
            EXPECT_EQ(list->currentRow(), 0);
            EXPECT_EQ(link().LabelSuggestionWhy->text(),
                      "Sure: your choice for \"raw milk cheese\"");
            EXPECT_EQ(link().DBTextLinked->text(), "NO") << "preselected, not linked";
            shown = true;
            click(link().BtnOk);
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
        // Cancelling the wizard means "Cheese toast" is not saved; the test only checks what was
        // offered.
        click(wizard().BtnCancel);
    });
    click(w().BtnNewRecipe);
    EXPECT_TRUE(shown);
    // No message boxes were raised, and every queued answer was used up.
    EXPECT_EQ(ui_.messages(), QStringList{});
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

// How much of a recipe its totals cover shows beside it in the list and under the lists on its
// page, and follows its links: "Link Recipes..." links the Tarte's apples and completes it.
TEST_F(RecipeCommands, TheListAndThePageShowHowMuchOfTheRecipeTheTotalsCover) {
    w().show();
    w().BtnRecipesClick();
    w().selectRecipeNode(w().ViewAllRecipesNode);
    // Finds the Tarte row in the list and checks that column 1 is the Linked column before reading
    // its percentage.
    auto linkedCell = [&] {
        const int row = static_cast<int>(recipeList().indexOf("Tarte"));
        EXPECT_GE(row, 0);
        auto& m = w().DBGridRecipeList->model();
        EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Linked");
        return m.data(m.index(row, 1), Qt::DisplayRole).toString();
    };
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    // Events are processed so the label reflects the newly located recipe before its visibility
    // and text are read.
    QApplication::processEvents();
    EXPECT_TRUE(w().LabelTotalsCover->isVisible());
    EXPECT_EQ(linkedCell(), "7%");
    EXPECT_EQ(w().LabelTotalsCover->text(), "Totals of 1 of 2 ingredients (7% of the weight)");

    // An empty handler just closes the dialog with Ok; the sure lines are already linked by then,
    // as the first test shows.
    ui_.answerModal(ModalResult::Ok, [](QDialog&) {});
    QTest::mouseClick(w().BtnLinkRecipes, Qt::LeftButton);
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("R_ID", db::Value(1)));
    EXPECT_EQ(linkedCell(), "100%");
    EXPECT_EQ(w().LabelTotalsCover->text(), "Totals of all 2 ingredients");
}

TEST_F(RecipeCommands, ANewRecipeWithLinkedIngredientsIsListedWithItsTotals) {
    // The Dairy group is selected first so the end of the test can check that the food list
    // returns to it after the wizard.
    w().selectFoodNode(child(w().FoodGroupsNode, "Dairy"));
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        wizard().show();
        EXPECT_EQ(wizard().WizardMenu->currentPageName(), "Overview");
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Apple cheese toast");
        typeInto(wizard().DBEditServes, "2");
        page("Ingredients");
        addIngredient("butter", "2", "tbsp");
        addIngredient("apples", "0.5", "cup");
        addIngredient("cheese", "75", "g");

        page("Nutrition");
        // Nothing is linked yet, so Calculate raises the message this answer closes.
        ui_.answerMessage(ui::Button::Ok);
        QTest::mouseClick(wizard().btnCalculateNutrients, Qt::LeftButton);

        // Two links, by measure; the third ingredient is left for later.
        ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
            link().show();
            EXPECT_EQ(link().lblRecordMonitor->text(), "Record(1/3) Linked:");
            link().mnuDisplayAllFoods->trigger();
            // 2 tbsp of butter becomes 30 g, and half a cup of apples becomes 62.5 g, the weights
            // checked after the wizard.
            linkCurrent("Butter, salted", "tbsp", "2");
            QTest::mouseClick(link().btnNext, Qt::LeftButton);
            linkCurrent("Apples, raw", "cup", "0.5");
            click(link().BtnOk);
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
        // Cheese is still unlinked, so this second Calculate raises the message again.
        ui_.answerMessage(ui::Button::Ok);
        QTest::mouseClick(wizard().btnCalculateNutrients, Qt::LeftButton);

        ui_.answerModal(ModalResult::Cancel, [this](QDialog&) {
            link().show();
            QTest::mouseClick(link().btnLast, Qt::LeftButton);
            EXPECT_EQ(link().lblRecordMonitor->text(), "Record(3/3) Linked:");
            EXPECT_EQ(link().DBTextLinked->text(), "NO");
            linkCurrent("Cheese, raw milk", nullptr, "75");
            EXPECT_EQ(link().DBTextLinked->text(), "YES");
            EXPECT_TRUE(link().lblUnit->isVisible()) << "the unit reads grams";
            click(link().BtnCancel); // a link stays whichever way the dialog closes
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
        // With all three lines linked, this Calculate raises no message and no answer is queued
        // for it.
        QTest::mouseClick(wizard().btnCalculateNutrients, Qt::LeftButton);
        click(wizard().BtnOk);
        // The wizard's OK leaves its pending result at mrOk, which is what has the recipe stored.
        EXPECT_EQ(wizard().PendingResult, TFormTemplateDialog::mrOk);
    });
    click(w().BtnNewRecipe);

    // One message for each Calculate tried with unlinked lines: the first with none linked and the
    // second with cheese unlinked.
    EXPECT_EQ(ui_.messages(),
              (QStringList{"Can't Calculate becuase One or more Ingredient are not Linked",
                           "Can't Calculate becuase One or more Ingredient are not Linked"}));
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    EXPECT_EQ(w().TreeViewFoods->currentItem()->text(0), "Dairy")
        << "the food list is the group's again";
    EXPECT_EQ(foodList(), (QStringList{"Butter, salted", "Cheese, raw milk"}));

    w().selectRecipeNode(w().ViewAllRecipesNode);
    ASSERT_TRUE(
        recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Apple cheese toast")));
    EXPECT_EQ(column(recipes().tblRecipeIngredientsDisplay, "WeightInGram"),
              (QStringList{"30", "62.5", "75"}));
    // Protein: 30 g x 0.85 + 62.5 g x 0.26 + 75 g x 25, per 100 g; two serves.
    auto& totals = recipes().tblRecipeNutrDisplay;
    EXPECT_EQ(column(totals, "NutrDesc"), (QStringList{"Protein", "Total lipid (fat)", "Energy"}));
    // Protein: 30 x 0.85/100 + 62.5 x 0.26/100 + 75 x 25/100 = 0.255 + 0.1625 + 18.75 = 19.1675,
    // shown as 19.17.
    EXPECT_EQ(column(totals, "Nutr_Val"), (QStringList{"19.17", "24.33", "247.6"}));
    // Each total divided by the two serves, for example 247.6 / 2 = 123.8 and 19.17 / 2 gives
    // 9.58.
    EXPECT_EQ(column(totals, "Serve_Val"), (QStringList{"9.58", "12.17", "123.8"}));
}

TEST_F(RecipeCommands, CancellingAnEditLeavesEveryTableAsItWas) {
    // The whole database is captured before the edit so any change left behind by the cancelled
    // edit shows up as a difference.
    const std::string before = dump();
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte")));
    ui_.answerModal(ModalResult::Cancel, [this](QDialog&) {
        wizard().show();
        page("GeneralInfo");
        EXPECT_EQ(wizard().DBEditRecipeName->text(), "Tarte");
        typeInto(wizard().DBEditRecipeName, "Tarte Tatin");
        page("Ingredients");
        ui_.answerMessage(ui::Button::Yes);
        click(wizard().BtnDelete);
        addIngredient("sugar", "100", "g");
        page("Nutrition");
        ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
            link().show();
            // This link is made inside the wizard; unlike a link that outlives its own dialog's
            // Cancel, the wizard's Cancel below must undo it along with the rename, the deletion
            // and the new sugar line.
            linkCurrent("Apples, raw", "cup", "3");
            click(link().BtnOk);
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
        click(wizard().BtnCancel);
    });
    click(w().BtnEditRecipes);
    // Identical dumps mean every table was restored, links included.
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(recipes().qryRecipeDescDisplay.value("Recipe Name").asText(), "Tarte");
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

TEST_F(RecipeCommands, EditingWithOkStoresTheChangedRecipe) {
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte")));
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        wizard().show();
        page("GeneralInfo");
        typeInto(wizard().DBEditRecipeName, "Tarte Tatin");
        // Removing a type asks for confirmation; Yes lets the removal go ahead.
        ui_.answerMessage(ui::Button::Yes);
        click(wizard().btnRemoveType);
        page("Source");
        typeInto(wizard().DBMemoWebLink, "https://example.org/tatin");
        click(wizard().BtnOk);
    });
    click(w().BtnEditRecipes);
    w().selectRecipeNode(w().ViewAllRecipesNode);
    // The renamed recipe is listed under its new name, and only that one name changed.
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte Tatin"}));
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte Tatin")));
    EXPECT_EQ(recipes().qryRecipeDescDisplay.value("Web Page Name").asText(),
              "https://example.org/tatin");
    // The type removed in the wizard leaves the recipe with no type rows.
    EXPECT_TRUE(recipes().tblRecipeDesAndTypesDisplay.isEmpty());
    // The ingredient lines are untouched by an edit that changes only general info and source.
    EXPECT_EQ(column(recipes().tblRecipeIngredientsDisplay, "Ingredient Name"),
              (QStringList{"butter", "apples"}));
    // The totals typed long ago give way to those of the linked butter (30 g).
    EXPECT_EQ(column(recipes().tblRecipeNutrDisplay, "Nutr_Val"),
              (QStringList{"0.25", "24.33", "215.1"}));
}

} // namespace
