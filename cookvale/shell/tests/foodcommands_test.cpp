// SPDX-License-Identifier: MIT
// The main window's food and preference commands, road by road: the dialogs are driven
// through their widgets inside the scripted modal answers, and what the user then sees and
// what the database file holds are checked.
#include "main_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogFood.h"
#include "dialogs/DialogFoodNutrientValue.h"
#include "dialogs/DialogMeasurement.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/Wizardmenu.h"
#include "ui/dataaware.h"
#include "food_answers.h"
#include "widget_driving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

namespace {

using driving::chooseRow;
using driving::click;
using driving::typeInto;

using cookvale::TFormTemplateDialog;
using ui::Button;
using ui::ModalResult;

class FoodCommands : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        openMain();
        w().BtnFoodsClick();
    }

    cookvale::TDialogFood& wizard() { return *dialogs().DialogFood; }

    void addNutrient(int number, const QString& value) {
        auto& wz = wizard();
        wz.PageControlNutrients->setCurrentWidget(wz.grdAllNutrients);
        chooseRow(wz.grdAllNutrients, "Nutr_No", number);
        answerNutrientValue(ui_, value);
        click(wz.btnAddNutrient);
    }
};

TEST_F(FoodCommands, NewFoodWithTwoNutrientsAndAMeasureIsListedAndConverts) {
    ui_.answerModal(ModalResult::Ok, [this](QDialog& d) {
        auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
        wz.show();
        wz.WizardMenu->SelectWizardPage("FoodNameAndGroup");
        EXPECT_EQ(wz.focusWidget(), wz.DBEditFoodName);
        QTest::keyClicks(wz.DBEditFoodName, "Apricots, raw");
        auto* group = wz.DBLookupComboBoxFoodGroup;
        group->setCurrentIndex(group->findText("Fruits"));
        emit group->activated(group->currentIndex());

        wz.WizardMenu->SelectWizardPage("NutrientValues");
        addNutrient(203, "1.4");
        addNutrient(208, "48");

        wz.WizardMenu->SelectWizardPage("UsefulMeasures");
        answerMeasure(ui_, "halves", "2", "70");
        click(wz.BtnNewMeasure);
        click(wz.BtnOk);
        EXPECT_EQ(wz.PendingResult, TFormTemplateDialog::mrOk);
    });
    click(w().BtnNewFood);
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    EXPECT_TRUE(ui_.messages().isEmpty());

    EXPECT_EQ(tableRows(R"(SELECT NDB_No, FdGrp_Cd, "Desc" FROM FOOD_DES WHERE NDB_No = 9005)"),
              std::vector<std::string>{"9005|900|Apricots, raw|"});
    EXPECT_EQ(
        tableRows("SELECT Nutr_No, Nutr_Val FROM NUT_DATA WHERE NDB_No = 9005 ORDER BY Nutr_No"),
        (std::vector<std::string>{"203|1.4|", "208|48.0|"}));
    EXPECT_EQ(tableRows("SELECT Amount, Msre_Desc, Gm_Wgt FROM WEIGHT WHERE NDB_No = 9005"),
              std::vector<std::string>{"2.0|halves|70.0|"});

    // Listed, selected, and converted by its measure: 3 halves of 35 g.
    EXPECT_TRUE(foodList().contains("Apricots, raw"));
    EXPECT_EQ(foods().qryFoodDescDisplay.value("Desc").asText(), "Apricots, raw");
    ASSERT_EQ(w().ComboBoxMeasures->count(), 1);
    EXPECT_EQ(w().ComboBoxMeasures->currentText(), "halves");
    typeInto(w().EditAmount, "3");
    EXPECT_EQ(w().DBTextAmountInGram->text(), "105");
    ASSERT_TRUE(foods().tblNutrDataDisplay.locate("Nutr_No", db::Value(208)));
    EXPECT_NEAR(foods().tblNutrDataDisplay.value("ValPerMeasure").asDouble(), 48 * 1.05, 1e-9);
}

TEST_F(FoodCommands, EditThenCancelLeavesWeightAndNutrientsAsTheyWere) {
    const auto weights = tableRows("SELECT * FROM WEIGHT ORDER BY Weight_ID");
    const auto nutrients = tableRows("SELECT * FROM NUT_DATA ORDER BY NDB_No, Nutr_No");
    const auto foodRows = tableRows(R"(SELECT * FROM FOOD_DES ORDER BY NDB_No)");
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));

    ui_.answerModal(ModalResult::Cancel, [this](QDialog& d) {
        auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
        wz.show();
        wz.WizardMenu->SelectWizardPage("FoodNameAndGroup");
        typeInto(wz.DBEditFoodName, "Butter, unsalted");
        wz.WizardMenu->SelectWizardPage("NutrientValues");
        chooseRow(wz.grdNutrientBy100g, "Nutr_No", 204);
        ui_.answerMessage(Button::Yes);
        click(wz.btnRemoveNutrient);
        wz.WizardMenu->SelectWizardPage("UsefulMeasures");
        chooseRow(wz.grdMeasures, "Msre_Desc", "pat");
        ui_.answerMessage(Button::Yes);
        click(wz.BtnDeleteMeasure);
        answerMeasure(ui_, "stick", "1", "113");
        click(wz.BtnNewMeasure);
        QTest::keyClick(&wz, Qt::Key_Escape);
        EXPECT_EQ(wz.PendingResult, TFormTemplateDialog::mrCancel);
    });
    click(w().BtnEditFood);
    EXPECT_EQ(ui_.pendingAnswers(), 0u);

    EXPECT_EQ(tableRows("SELECT * FROM WEIGHT ORDER BY Weight_ID"), weights);
    EXPECT_EQ(tableRows("SELECT * FROM NUT_DATA ORDER BY NDB_No, Nutr_No"), nutrients);
    EXPECT_EQ(tableRows(R"(SELECT * FROM FOOD_DES ORDER BY NDB_No)"), foodRows);
    for (db::Cursor* c : {static_cast<db::Cursor*>(&foods().tblFoodDesc),
                          static_cast<db::Cursor*>(&foods().tblNutrData),
                          static_cast<db::Cursor*>(&foods().tblWeight)}) {
        EXPECT_FALSE(c->hasPendingChanges()) << c->name();
        EXPECT_EQ(c->state(), db::Cursor::State::Browse) << c->name();
    }
}

TEST_F(FoodCommands, EditThenOkWritesTheChangesTogether) {
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    ui_.answerModal(ModalResult::Ok, [this](QDialog& d) {
        auto& wz = dynamic_cast<cookvale::TDialogFood&>(d);
        wz.show();
        typeInto(wz.DBEditFoodName, "Butter, unsalted");
        chooseRow(wz.grdMeasures, "Msre_Desc", "pat");
        ui_.answerMessage(Button::Yes);
        click(wz.BtnDeleteMeasure);
        click(wz.BtnOk);
    });
    click(w().BtnEditFood);
    EXPECT_EQ(tableRows(R"(SELECT "Desc" FROM FOOD_DES WHERE NDB_No = 1001)"),
              std::vector<std::string>{"Butter, unsalted|"});
    EXPECT_EQ(tableRows("SELECT Msre_Desc FROM WEIGHT WHERE NDB_No = 1001"),
              std::vector<std::string>{"tbsp|"});
    EXPECT_EQ(foods().qryFoodDescDisplay.value("Desc").asText(), "Butter, unsalted");
    EXPECT_EQ(w().ComboBoxMeasures->currentText(), "tbsp");
}

// ---- Preference ----------------------------------------------------------------------------------

class PreferenceCommand : public FoodCommands {
protected:
    void sampleData() override {
        FoodCommands::sampleData();
        rows("INSERT INTO Nutr_Preference VALUES (203), (204)");
    }
    std::vector<std::string> shownNutrients() {
        std::vector<std::string> out;
        auto& c = foods().tblNutrDataDisplay;
        for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, "Nutr_No").asText());
        return out;
    }
};

TEST_F(PreferenceCommand, AddingTwoThenCancelKeepsTheListAndItsFilter) {
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    EXPECT_EQ(shownNutrients(), (std::vector<std::string>{"203", "204"}));
    rows("INSERT INTO NUTR_DEF VALUES (291, 'g', 'Fiber')");
    foods().tblNutrDef.refresh();
    ui_.answerModal(ModalResult::Cancel, [this](QDialog& d) {
        auto& p = dynamic_cast<cookvale::TDialogPreference&>(d);
        p.show();
        EXPECT_EQ(p.windowTitle(), "Preference Dialog");
        chooseRow(p.DBGrid1, "Nutr_No", 208);
        click(p.btnAddNutrient);
        chooseRow(p.DBGrid1, "Nutr_No", 291);
        click(p.btnAddNutrient);
        // The displays already follow the pending list.
        EXPECT_EQ(shownNutrients(), (std::vector<std::string>{"203", "204", "208"}));
        click(p.BtnCancel);
    });
    click(w().btnPreference);
    EXPECT_EQ(tableRows("SELECT Nutr_No FROM Nutr_Preference ORDER BY Nutr_No"),
              (std::vector<std::string>{"203|", "204|"}));
    EXPECT_EQ(shownNutrients(), (std::vector<std::string>{"203", "204"}));
}

TEST_F(PreferenceCommand, RemovingEveryNutrientThenOkShowsAllNutrients) {
    ASSERT_TRUE(foods().qryFoodDescDisplay.locate("NDB_No", db::Value(1001)));
    ui_.answerModal(ModalResult::Ok, [this](QDialog& d) {
        auto& p = dynamic_cast<cookvale::TDialogPreference&>(d);
        p.show();
        click(p.btnRemoveNutrient);
        emit p.DBGridSFNutrientListByServing->doubleClicked(
            p.DBGridSFNutrientListByServing->currentIndex());
        EXPECT_TRUE(foods().tblNutrPref.isEmpty());
        // Removing refilters only once the dialog has closed.
        EXPECT_EQ(shownNutrients(), (std::vector<std::string>{"203", "204"}));
        click(p.BtnOk);
    });
    click(w().btnPreference);
    EXPECT_TRUE(tableRows("SELECT Nutr_No FROM Nutr_Preference").empty());
    EXPECT_EQ(shownNutrients(), (std::vector<std::string>{"203", "204", "208"}));
}

} // namespace
