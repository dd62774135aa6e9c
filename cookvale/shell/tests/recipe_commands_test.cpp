// SPDX-License-Identifier: MIT
// The main road from the window: a new recipe typed in through the wizard, its ingredients
// linked to foods, its nutrients calculated and the recipe listed; editing with OK and Cancel.
#include "main_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/Wizardmenu.h"
#include "ui/dataaware.h"
#include "recipe_driving.h"
#include "table_dump.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

class RecipeCommands : public RecipeDriving<MainFixture> {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        openMain();
        sizeRecipeDialogs();
    }

    void addIngredient(const QString& name, const QString& quantity, const QString& unit) {
        answerIngredient(name, quantity, unit);
        click(wizard().BtnCreate);
    }

    // Picks a food in the linking dialog's list as the user does, by clicking its row.
    void chooseFood(const char* desc) {
        db::Cursor& list = foods().qryFoodDescDisplay;
        const int row = list.findRow("Desc", db::Value(desc));
        ASSERT_GE(row, 0) << desc;
        clickRow(link().DBGridFoods, row);
    }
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

    std::string dump() { return dumpTables(program_ / "Data" / "cookvale.db"); }

    QStringList column(db::Cursor& c, const char* field) {
        QStringList out;
        for (int i = 0; i < c.recordCount(); ++i)
            out << QString::fromStdString(c.displayTextAt(i, field));
        return out;
    }
};

TEST_F(RecipeCommands, ANewRecipeWithLinkedIngredientsIsListedWithItsTotals) {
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
        ui_.answerMessage(ui::Button::Ok);
        QTest::mouseClick(wizard().btnCalculateNutrients, Qt::LeftButton);

        // Two links, by measure; the third ingredient is left for later.
        ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
            link().show();
            EXPECT_EQ(link().lblRecordMonitor->text(), "Record(1/3) Linked:");
            link().mnuDisplayAllFoods->trigger();
            linkCurrent("Butter, salted", "tbsp", "2");
            QTest::mouseClick(link().btnNext, Qt::LeftButton);
            linkCurrent("Apples, raw", "cup", "0.5");
            click(link().BtnOk);
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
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
        QTest::mouseClick(wizard().btnCalculateNutrients, Qt::LeftButton);
        click(wizard().BtnOk);
        EXPECT_EQ(wizard().PendingResult, TFormTemplateDialog::mrOk);
    });
    click(w().BtnNewRecipe);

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
    EXPECT_EQ(column(totals, "Nutr_Val"), (QStringList{"19.17", "24.33", "247.6"}));
    EXPECT_EQ(column(totals, "Serve_Val"), (QStringList{"9.58", "12.17", "123.8"}));
}

TEST_F(RecipeCommands, CancellingAnEditLeavesEveryTableAsItWas) {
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
            linkCurrent("Apples, raw", "cup", "3");
            click(link().BtnOk);
        });
        QTest::mouseClick(wizard().btnLinkIngredients, Qt::LeftButton);
        click(wizard().BtnCancel);
    });
    click(w().BtnEditRecipes);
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
        ui_.answerMessage(ui::Button::Yes);
        click(wizard().btnRemoveType);
        page("Source");
        typeInto(wizard().DBMemoWebLink, "https://example.org/tatin");
        click(wizard().BtnOk);
    });
    click(w().BtnEditRecipes);
    w().selectRecipeNode(w().ViewAllRecipesNode);
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte Tatin"}));
    ASSERT_TRUE(recipes().qryRecipeDescDisplay.locate("Recipe Name", db::Value("Tarte Tatin")));
    EXPECT_EQ(recipes().qryRecipeDescDisplay.value("Web Page Name").asText(),
              "https://example.org/tatin");
    EXPECT_TRUE(recipes().tblRecipeDesAndTypesDisplay.isEmpty());
    EXPECT_EQ(column(recipes().tblRecipeIngredientsDisplay, "Ingredient Name"),
              (QStringList{"butter", "apples"}));
    // The totals typed long ago give way to those of the linked butter (30 g).
    EXPECT_EQ(column(recipes().tblRecipeNutrDisplay, "Nutr_Val"),
              (QStringList{"0.25", "24.33", "215.1"}));
}

} // namespace
