// SPDX-License-Identifier: MIT
// The food wizard with its nutrient value and measure dialogs, and the preference dialog,
// driven through their widgets with scripted answers, on a food row begun as the main window
// begins it.
#include "dialog_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogFood.h"
#include "dialogs/DialogFoodNutrientValue.h"
#include "dialogs/DialogMeasurement.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/Wizardmenu.h"
#include "ui/dataaware.h"
#include "food_answers.h"
#include "widget_driving.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using driving::chooseRow;
using driving::click;
using driving::column;
using driving::typeInto;

using cookvale::TFormTemplateDialog;
using ui::Button;
using ui::ModalResult;

class FoodDialogs : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        rows("INSERT INTO Nutr_Preference VALUES (208); INSERT INTO NUTR_DEF VALUES (291, 'g', "
             "'Fiber');");
        open();
    }

    cookvale::TDialogFood& wizard() { return *dialogs().DialogFood; }

    // Butter (1001: 203, 204, 208; pat and tbsp) in edit in the open wizard, as the main
    // window starts an edit.
    void editButter() {
        ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
        ASSERT_TRUE(foods().BeginEditFood());
        wizard().show();
    }
    void newFood() {
        foods().BeginNewFood();
        wizard().show();
    }
};

TEST_F(FoodDialogs, OkRefusesAMissingNameThenAMissingGroupOnTheirPage) {
    newFood();
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "Overview");
    ui_.answerMessage(Button::Ok);
    click(wizard().BtnOk);
    EXPECT_EQ(ui_.messages(), QStringList{"Missing Food Name, Please Enter a name"});
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "FoodNameAndGroup");
    EXPECT_EQ(wizard().focusWidget(), wizard().DBEditFoodName);
    EXPECT_TRUE(wizard().isVisible());

    typeInto(wizard().DBEditFoodName, "Pears");
    wizard().WizardMenu->SelectWizardPage("Overview");
    ui_.answerMessage(Button::Ok);
    click(wizard().BtnOk);
    EXPECT_EQ(ui_.messages().last(), "Missing Food Group, Please Select one!");
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "FoodNameAndGroup");
    EXPECT_EQ(wizard().focusWidget(), wizard().DBLookupComboBoxFoodGroup);

    auto* group = wizard().DBLookupComboBoxFoodGroup;
    group->setCurrentIndex(group->findText("Fruits"));
    emit group->activated(group->currentIndex());
    click(wizard().BtnOk);
    EXPECT_EQ(wizard().PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_FALSE(wizard().isVisible());
    EXPECT_EQ(foods().tblFoodDesc.value("FdGrp_Cd").asInt(), 900);
    EXPECT_EQ(foods().tblFoodDesc.value("Desc").asText(), "Pears");
}

TEST_F(FoodDialogs, EachOpeningStartsOnTheOverviewWithMyNutrientsFirst) {
    editButter();
    wizard().WizardMenu->SelectWizardPage("UsefulMeasures");
    wizard().CloseCancel();
    wizard().show();
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "Overview");
    EXPECT_EQ(wizard().WizardMenu->lblHeaderTitle->text(), "Welcome to Food Wizard.");
    EXPECT_EQ(wizard().PageControlNutrients->currentWidget(), wizard().grdMyNutrients);
    EXPECT_EQ(wizard().DBEditFoodName->text(), "Butter, salted");
    EXPECT_EQ(wizard().DBLookupComboBoxFoodGroup->currentText(), "Dairy");
    wizard().CloseCancel();
}

TEST_F(FoodDialogs, ANutrientAlreadyAddedFromEitherTabIsRefused) {
    editButter();
    auto& w = wizard();
    // Energy (208) is the food's already and the only one of My Nutrients.
    ui_.answerMessage(Button::Ok);
    w.btnAddNutrientClick();
    w.PageControlNutrients->setCurrentWidget(w.grdAllNutrients);
    chooseRow(w.grdAllNutrients, "Nutr_No", 203);
    ui_.answerMessage(Button::Ok);
    click(w.btnAddNutrient);
    EXPECT_EQ(ui_.messages(), (QStringList{"Already Added", "Already Added"}));
    EXPECT_EQ(column(foods().tblNutrData, "Nutr_No"),
              (std::vector<std::string>{"203", "204", "208"}));
}

TEST_F(FoodDialogs, NutrientValueOkPostsTheRowAndCancelLeavesNone) {
    newFood();
    auto& w = wizard();
    w.PageControlNutrients->setCurrentWidget(w.grdAllNutrients);
    chooseRow(w.grdAllNutrients, "Nutr_No", 203);
    ui_.answerModal(ModalResult::Cancel, [](QDialog& d) {
        auto& dlg = dynamic_cast<cookvale::TDialogFoodNutrientValue&>(d);
        dlg.show();
        EXPECT_EQ(dlg.lblNutrient->text(), "Enter Nutrient Value for Protein (g)");
        typeInto(dlg.DBEditValue, "3");
        QTest::keyClick(dlg.DBEditValue, Qt::Key_Escape);
        EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
    });
    click(w.btnAddNutrient);
    EXPECT_TRUE(foods().tblNutrData.isEmpty());
    EXPECT_FALSE(foods().tblNutrData.hasPendingChanges());

    answerNutrientValue(ui_, " 12.5 ");
    QTest::keyClick(w.grdAllNutrients,
                    Qt::Key_Return); // Enter on the list adds, as the button does
    ASSERT_EQ(foods().tblNutrData.recordCount(), 1);
    EXPECT_DOUBLE_EQ(foods().tblNutrData.value("Nutr_Val").asDouble(), 12.5);
    EXPECT_EQ(foods().tblNutrData.state(), db::Cursor::State::Browse);
}

// Bad numbers are refused at the box: the row stays in edit, and Cancel then leaves nothing.
TEST_F(FoodDialogs, NumberBoxesRefuseWhatIsNoNumberOrOutOfRange) {
    struct Case {
        const char* box; // "value", "amount" or "grams"
        const char* text;
        const char* message;
    } cases[] = {
        {"value", "", "Please enter the value of this nutrient"},
        {"value", "abc",
         "The nutrient value must be a number of 0 or more and at most 100, not \"abc\""},
        {"value", "1,5",
         "The nutrient value must be a number of 0 or more and at most 100, not \"1,5\""},
        {"value", "-2",
         "The nutrient value must be a number of 0 or more and at most 100, not \"-2\""},
        // Grams per 100 g: no food holds more than all of itself.
        {"value", "100.5",
         "The nutrient value must be a number of 0 or more and at most 100, not \"100.5\""},
        {"value", "1e100",
         "The nutrient value must be a number of 0 or more and at most 100, not \"1e100\""},
        {"amount", "", "Please enter the Amount"},
        {"amount", "0", "The Amount must be a number greater than 0 and at most 10000, not \"0\""},
        {"amount", "-1",
         "The Amount must be a number greater than 0 and at most 10000, not \"-1\""},
        {"amount", "one",
         "The Amount must be a number greater than 0 and at most 10000, not \"one\""},
        {"grams", "", "Please  enter the weight in gram"},
        {"grams", "0",
         "The weight in grams must be a number greater than 0 and at most 100000, not \"0\""},
        {"grams", "-30",
         "The weight in grams must be a number greater than 0 and at most 100000, not \"-30\""},
        {"grams", "1e100",
         "The weight in grams must be a number greater than 0 and at most 100000, not \"1e100\""},
        {"grams", "12g",
         "The weight in grams must be a number greater than 0 and at most 100000, not \"12g\""},
    };
    editButter();
    auto& w = wizard();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
        const std::size_t before = static_cast<std::size_t>(ui_.messages().size());
        ui_.answerModal(ModalResult::Cancel, [&](QDialog& d) {
            d.show();
            QLineEdit* box = nullptr;
            db::Cursor* rowsCursor = nullptr;
            if (std::string(c.box) == "value") {
                auto& dlg = dynamic_cast<cookvale::TDialogFoodNutrientValue&>(d);
                box = dlg.DBEditValue;
                rowsCursor = &foods().tblNutrData;
            } else {
                auto& dlg = dynamic_cast<cookvale::TDialogMeasurement&>(d);
                typeInto(dlg.DBEditMeasureName, "slice");
                typeInto(dlg.DBEditAmount, "2");
                typeInto(dlg.DBEditInGram, "40");
                box = std::string(c.box) == "amount" ? static_cast<QLineEdit*>(dlg.DBEditAmount)
                                                     : dlg.DBEditInGram;
                rowsCursor = &foods().tblWeight;
            }
            typeInto(box, c.text);
            ui_.answerMessage(Button::Ok);
            click(dynamic_cast<TFormTemplateDialog&>(d).BtnOk);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), box);
            EXPECT_EQ(rowsCursor->state(), db::Cursor::State::Insert);
            click(dynamic_cast<TFormTemplateDialog&>(d).BtnCancel);
        });
        if (std::string(c.box) == "value") {
            w.PageControlNutrients->setCurrentWidget(w.grdAllNutrients);
            chooseRow(w.grdAllNutrients, "Nutr_No", 291);
            click(w.btnAddNutrient);
        } else {
            click(w.BtnNewMeasure);
        }
        ASSERT_EQ(static_cast<std::size_t>(ui_.messages().size()), before + 1);
        EXPECT_EQ(ui_.messages().last(), c.message);
    }
    EXPECT_FALSE(foods().tblNutrData.hasPendingChanges());
    EXPECT_FALSE(foods().tblWeight.hasPendingChanges());
}

TEST_F(FoodDialogs, MeasuresAreAddedEditedAndDeletedInThePendingSet) {
    editButter();
    auto& w = wizard();
    answerMeasure(ui_, "slice", "2", "40");
    click(w.BtnNewMeasure);
    EXPECT_EQ(column(foods().tblWeight, "Msre_Desc"),
              (std::vector<std::string>{"pat", "tbsp", "slice"}));
    EXPECT_EQ(foods().tblWeight.value("NDB_No").asInt(), 1001);

    chooseRow(w.grdMeasures, "Msre_Desc", "pat");
    answerMeasure(ui_, "pat", "1", "6");
    click(w.BtnEditMeasure);
    EXPECT_EQ(foods().tblWeight.value("Gm_Wgt").asDouble(), 6.0);

    chooseRow(w.grdMeasures, "Msre_Desc", "tbsp");
    ui_.answerMessage(Button::No);
    ui_.answerMessage(Button::Yes);
    click(w.BtnDeleteMeasure);
    click(w.BtnDeleteMeasure);
    EXPECT_EQ(ui_.messages(), (QStringList{"Are you sure you want to delete Meaure [tbsp]",
                                           "Are you sure you want to delete Meaure [tbsp]"}));
    EXPECT_EQ(column(foods().tblWeight, "Msre_Desc"), (std::vector<std::string>{"pat", "slice"}));
}

TEST_F(FoodDialogs, RemovingOrEditingWhereThereIsNothingSaysSo) {
    newFood();
    auto& w = wizard();
    for (int i = 0; i < 3; ++i) ui_.answerMessage(Button::Ok);
    click(w.btnRemoveNutrient);
    click(w.BtnDeleteMeasure);
    click(w.BtnEditMeasure);
    EXPECT_EQ(ui_.messages(),
              (QStringList{"No Selected Record to Delete", "No Selected Record to Delete",
                           "No Selected Record to Edit"}));
}

TEST_F(FoodDialogs, RemovingANutrientAsksWithItsName) {
    editButter();
    auto& w = wizard();
    chooseRow(w.grdNutrientBy100g, "Nutr_No", 204);
    ui_.answerMessage(Button::Yes);
    click(w.btnRemoveNutrient);
    EXPECT_EQ(ui_.messages(),
              QStringList{"Are you sure you want to delete Meaure [Total lipid (fat)]"});
    EXPECT_EQ(column(foods().tblNutrData, "Nutr_No"), (std::vector<std::string>{"203", "208"}));
}

// ---- Preference dialog -------------------------------------------------------------------------

class PreferenceDialog : public FoodDialogs {
protected:
    cookvale::TDialogPreference& pref() { return *dialogs().DialogPreference; }
};

TEST_F(PreferenceDialog, AddRefusesADuplicateAndAnAddedNutrientRemovedAgainLeavesNoRow) {
    auto& p = pref();
    p.show();
    chooseRow(p.DBGrid1, "Nutr_No", 208);
    ui_.answerMessage(Button::Ok);
    click(p.btnAddNutrient);
    EXPECT_EQ(ui_.messages(), QStringList{"Already Added"});

    chooseRow(p.DBGrid1, "Nutr_No", 203);
    emit p.DBGrid1->doubleClicked(p.DBGrid1->currentIndex());
    EXPECT_EQ(column(foods().tblNutrPref, "Nutr_No"), (std::vector<std::string>{"208", "203"}));
    // Posting refilters the displays at once.
    EXPECT_EQ(foods().tblNutrDataDisplay.filterText(), "Nutr_No=208 OR Nutr_No=203");

    chooseRow(p.DBGridSFNutrientListByServing, "Nutr_No", 203);
    click(p.btnRemoveNutrient);
    EXPECT_EQ(column(foods().tblNutrPref, "Nutr_No"), std::vector<std::string>{"208"});
    foods().tblNutrPref.applyUpdates();
    EXPECT_EQ(column(foods().tblNutrPref, "Nutr_No"), std::vector<std::string>{"208"});

    // Removing from an empty list does nothing and says nothing.
    click(p.btnRemoveNutrient);
    click(p.btnRemoveNutrient);
    EXPECT_TRUE(foods().tblNutrPref.isEmpty());
    EXPECT_EQ(ui_.messages().size(), 1);
}

} // namespace
