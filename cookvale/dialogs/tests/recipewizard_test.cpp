// SPDX-License-Identifier: MIT
// The recipe wizard, its ingredient and nutrient dialogs and the ingredient linking dialog,
// driven through their widgets on an edit the recipe store has begun.
#include "dialog_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogFoodSimpleSearch.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/DialogRecipeNutrientValue.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/Wizardmenu.h"
#include "ui/dataaware.h"
#include "recipe_driving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <ostream>

namespace {

using cookvale::TFormTemplateDialog;
using ui::ModalResult;

using driving::click;
using driving::clickRow;
using driving::typeInto;

class RecipeWizard : public RecipeDriving<DialogFixture> {
protected:
    void sampleData() override {
        DialogFixture::sampleData();
        // Cheese gets a 240 g cup; the frozen apples keep no measure at all.
        rows("INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES (1002, 1, 'cup', 240);"
             "INSERT INTO Nutr_Preference VALUES (203);"
             "INSERT INTO FD_AdvancedSearch VALUES (1, 'apples');"
             "INSERT INTO FD_AdvancedSearchRules (Field, Condition, RValue, ExtraInfo, SID)"
             " VALUES ('FoodName', 'contains', 'apple', NULL, 1);");
    }
    void SetUp() override {
        DialogFixture::SetUp();
        open();
        sizeRecipeDialogs();
    }
    db::Cursor& staged() { return recipes().tblRecipeIngredientsAddEditOnly; }

    // The stored recipe "Tarte" (butter linked, apples not), opened for editing.
    void editTarte() {
        ASSERT_TRUE(recipes().tblRecipeDesc.locate("R_ID", 1));
        recipes().BeginEditRecipe();
        wizard().show();
    }

    // Opens the linking dialog on the first ingredient, as the wizard does.
    void openLink() {
        link().Start();
        link().show();
    }
    void chooseFood(std::int64_t ndb) {
        db::Cursor& list = foods().qryFoodDescDisplay;
        const int row = list.findRow("NDB_No", db::Value(ndb));
        ASSERT_GE(row, 0);
        clickRow(link().DBGridFoods, row);
        ASSERT_EQ(list.value("NDB_No").asInt(), ndb);
    }
};

// ---- The linking dialog ------------------------------------------------------------------------

TEST_F(RecipeWizard, ThePositionLineShowsWhereTheUserIsAndWhetherTheIngredientIsLinked) {
    editTarte();
    answerIngredient("salt", "1", "pinch");
    click(wizard().BtnCreate);
    ASSERT_EQ(staged().recordCount(), 3);
    openLink();
    struct Step {
        QPushButton* button;
        const char* line;
        const char* linked;
        QColor colour;
    } steps[] = {
        {nullptr, "Record(1/3) Linked:", "YES", QColor(0, 255, 0)},
        {link().btnNext, "Record(2/3) Linked:", "NO", QColor(255, 0, 0)},
        {link().btnLast, "Record(3/3) Linked:", "NO", QColor(255, 0, 0)},
        {link().btnNext, "Record(3/3) Linked:", "NO", QColor(255, 0, 0)},
        {link().btnPrior, "Record(2/3) Linked:", "NO", QColor(255, 0, 0)},
        {link().btnFirst, "Record(1/3) Linked:", "YES", QColor(0, 255, 0)},
    };
    for (const Step& s : steps) {
        if (s.button) QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(link().lblRecordMonitor->text(), s.line);
        EXPECT_EQ(link().DBTextLinked->text(), s.linked) << s.line;
        EXPECT_EQ(link().DBTextLinked->palette().color(QPalette::WindowText), s.colour) << s.line;
    }
}

struct LinkCase {
    const char* name;
    std::int64_t food;
    bool inGrams;
    int measure; // index in the measure box
    const char* amount;
    const char* label; // while the amount is typed
    double grams, quantity;
    bool byGram;
    std::int64_t weightId;
    const char* unitShown; // "grams" or the measure's name
};
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

const LinkCase kLinks[] = {
    {"HalfOf240GramCup", 1002, false, 0, "0.5", "Amount (g): 120", 120, 0.5, false, 4, "cup"},
    {"SecondMeasureOfTwo", 1001, false, 1, "3", "Amount (g): 45", 45, 3, false, 2, "tbsp"},
    {"SeventyFiveInGrams", 1002, true, 0, "75", "", 75, 75, true, 4, "grams"},
    {"BlanksAroundTheNumber", 9003, true, 0, " 12 ", "", 12, 12, true, 3, "grams"},
};

class Links : public RecipeWizard, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, StoreWeightQuantityModeAndMeasure) {
    const LinkCase& c = GetParam();
    editTarte();
    openLink();
    QTest::mouseClick(link().btnNext, Qt::LeftButton); // "apples", not linked
    chooseFood(c.food);
    QTest::mouseClick(c.inGrams ? link().rdInGram : link().rdByMeasure, Qt::LeftButton);
    EXPECT_EQ(link().ComboBoxMeasures->isEnabled(), !c.inGrams);
    if (!c.inGrams) link().ComboBoxMeasures->setCurrentIndex(c.measure);
    typeInto(link().EditAmount, c.amount);
    EXPECT_EQ(link().LabelAmountIngram->text(), c.label);
    click(link().btnAddLinkIngredient);

    EXPECT_EQ(staged().state(), db::Cursor::State::Browse) << "posted at once";
    EXPECT_EQ(staged().value("Ingredient Name").asText(), "apples");
    EXPECT_EQ(staged().value("NDB_No").asInt(), c.food);
    EXPECT_DOUBLE_EQ(staged().value("WeightInGram").asDouble(), c.grams);
    EXPECT_DOUBLE_EQ(staged().value("NDB_Quantity").asDouble(), c.quantity);
    EXPECT_EQ(staged().value("NDB_ByGram").asBool(), c.byGram);
    EXPECT_EQ(staged().value("NDB_Weight_ID").asInt(), c.weightId);
    EXPECT_EQ(link().DBTextLinked->text(), "YES");
    EXPECT_EQ(link().lblUnit->isVisible(), c.byGram);
    if (!c.byGram) {
        EXPECT_EQ(link().DBTextNdbUnit->text(), c.unitShown);
    }
    EXPECT_TRUE(link().EditAmount->text().isEmpty()) << "the amount box is emptied";
    EXPECT_EQ(link().LabelAmountIngram->text(), c.inGrams ? "" : "Amount (g): ");
}

INSTANTIATE_TEST_SUITE_P(All, Links, ::testing::ValuesIn(kLinks),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(RecipeWizard, AnotherFoodRecomputesTheGramsAndUnlinkClearsTheLink) {
    editTarte();
    openLink();
    chooseFood(1001);
    typeInto(link().EditAmount, "2");
    EXPECT_EQ(link().LabelAmountIngram->text(), "Amount (g): 10") << "2 pats";
    chooseFood(1002);
    EXPECT_EQ(link().LabelAmountIngram->text(), "Amount (g): 480")
        << "2 cups of the new food's first measure";

    click(link().GraphicButton1);
    EXPECT_EQ(link().DBTextLinked->text(), "NO");
    EXPECT_EQ(link().DBTextLinked->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(link().DBTextFoodDesc->text().isEmpty());
    EXPECT_TRUE(link().DBTextNdbQuantity->text().isEmpty());
    EXPECT_TRUE(link().DBTextNdbUnit->text().isEmpty());
    EXPECT_TRUE(staged().value("NDB_No").isNull());
}

TEST_F(RecipeWizard, SuggestionsLinkWithOneClickAndLinkAllTakesOnlyTheSureOnes) {
    editTarte();
    staged().append();
    staged().setValue("Ingredient Name", "raw milk cheese");
    staged().setValue("R_ID", 1);
    staged().setValue("Quantity", 2);
    staged().setValue("Unit", "cups");
    staged().post();
    openLink();
    QListWidget* list = link().ListSuggestions;
    auto clickSuggestion = [&](int row) {
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    };

    click(link().btnLast); // the cheese, two cups of it
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("Cheese, raw milk \u2014 2 cup = 480 g"));
    clickSuggestion(0);
    EXPECT_EQ(link().DBTextLinked->text(), "YES");
    EXPECT_EQ(staged().value("NDB_No").asInt(), 1002);
    EXPECT_EQ(staged().value("WeightInGram").asDouble(), 480);

    click(link().btnPrior); // three apples: the food has no measure for a count
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(),
              QString::fromUtf8("Apples, raw \u2014 3 ? (choose a measure)"));
    ui_.answerMessage(ui::Button::Ok);
    clickSuggestion(0);
    EXPECT_EQ(link().DBTextLinked->text(), "NO");

    click(link().btnLast);
    click(link().GraphicButton1); // unlinked again, for "Link All Suggested" to find
    click(link().btnPrior);
    ui_.answerMessage(ui::Button::Ok);
    click(link().btnLinkAllSuggested);
    EXPECT_EQ(ui_.messages().back(), "Linked 1 ingredient; 1 ingredient is left for you to link");
    EXPECT_EQ(link().lblRecordMonitor->text(), "Record(2/3) Linked:")
        << "the user stays where they were";
    const std::vector<std::string> linked = {"YES", "NO", "YES"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(staged().valueAt(i, "Linked").asText(), linked[i]) << i;
    EXPECT_EQ(staged().valueAt(2, "WeightInGram").asDouble(), 480);
}

TEST_F(RecipeWizard, LinksWithoutAFoodOrWithoutMeasuresAreRefused) {
    editTarte();
    openLink();
    QTest::mouseClick(link().btnNext, Qt::LeftButton);
    chooseFood(9004); // no measures
    EXPECT_EQ(link().ComboBoxMeasures->count(), 0);
    typeInto(link().EditAmount, "2");
    ui_.answerMessage(ui::Button::Ok);
    click(link().btnAddLinkIngredient);

    // A search that finds nothing empties the list.
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& search = dynamic_cast<cookvale::TDialogFoodSimpleSearch&>(d);
        search.show();
        typeInto(search.EditSearchSimple, "nothing like this");
        search.BtnOkClick();
    });
    link().mnuSimpleSearch->trigger();
    EXPECT_TRUE(foods().qryFoodDescDisplay.isEmpty());
    QTest::mouseClick(link().rdInGram, Qt::LeftButton);
    typeInto(link().EditAmount, "20");
    ui_.answerMessage(ui::Button::Ok);
    click(link().btnAddLinkIngredient);

    EXPECT_EQ(
        ui_.messages(),
        (QStringList{
            "This food has no measures, Please select \"In Grams\" and enter the weight in grams",
            "There is no food in the list to link to, Please choose a food from the list first"}));
    EXPECT_TRUE(staged().value("NDB_No").isNull());
    link().mnuDisplayAllFoods->trigger();
    EXPECT_EQ(foods().qryFoodDescDisplay.recordCount(), 4);
}

// What no recipe can hold is refused by the linking dialog in the words every road uses, and the
// ingredient stays unlinked: an empty box, a sign, hexadecimal, infinity, 1e100 cups.
struct RefusedLinkAmount {
    const char* name;
    bool inGrams;
    const char* typed;
    const char* told;
};
void PrintTo(const RefusedLinkAmount& r, std::ostream* os) {
    *os << r.name;
}

class LinkingRefusals : public RecipeWizard,
                        public ::testing::WithParamInterface<RefusedLinkAmount> {};

TEST_P(LinkingRefusals, LeaveTheIngredientUnlinked) {
    const RefusedLinkAmount& c = GetParam();
    editTarte();
    openLink();
    click(link().btnLast); // apples, not linked
    chooseFood(1002);      // cheese: a 240 g cup
    QTest::mouseClick(c.inGrams ? link().rdInGram : link().rdByMeasure, Qt::LeftButton);
    typeInto(link().EditAmount, c.typed);
    ui_.answerMessage(ui::Button::Ok);
    click(link().btnAddLinkIngredient);
    EXPECT_EQ(ui_.messages(), QStringList{c.told});
    EXPECT_EQ(link().DBTextLinked->text(), "NO");
    EXPECT_TRUE(staged().value("NDB_No").isNull());
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, LinkingRefusals,
    ::testing::Values(
        RefusedLinkAmount{"EmptyGrams", true, "",
                          "Grams must be a number from 0 to 1e+06 (not \"\")"},
        RefusedLinkAmount{"NegativeGrams", true, "-5",
                          "Grams must be a number from 0 to 1e+06 (not \"-5\")"},
        RefusedLinkAmount{"TextAfterTheNumber", true, "12abc",
                          "Grams must be a number from 0 to 1e+06 (not \"12abc\")"},
        RefusedLinkAmount{"HexadecimalGrams", true, "0x10",
                          "Grams must be a number from 0 to 1e+06 (not \"0x10\")"},
        RefusedLinkAmount{"InfiniteGrams", true, "inf",
                          "Grams must be a number from 0 to 1e+06 (not \"inf\")"},
        RefusedLinkAmount{"EmptyQuantity", false, "",
                          "Quantity must be a number from 0 to 1e+06 (not \"\")"},
        RefusedLinkAmount{"AbsurdCups", false, "1e100",
                          "Quantity must be a number from 0 to 1e+06 (not \"1e100\")"},
        RefusedLinkAmount{"TooHeavy", false, "100000",
                          "Grams must be a number from 0 to 1e+06 (not \"2.4e+07\")"}),
    [](const testing::TestParamInfo<RefusedLinkAmount>& tested) {
        return std::string(tested.param.name);
    });

TEST_F(RecipeWizard, TheFoodMenuFillsTheListAndEndsTheSavedSearchEditItOpened) {
    editTarte();
    openLink();
    auto foodList = [this] {
        QStringList out;
        for (int i = 0; i < foods().qryFoodDescDisplay.recordCount(); ++i)
            out << QString::fromStdString(foods().qryFoodDescDisplay.valueAt(i, "Desc").asText());
        return out;
    };
    ui_.answerModal(ModalResult::Ok, [this](QDialog&) {
        EXPECT_FALSE(dialogs().DialogFoodGroups->EditButtonsShown()) << "a picker";
        foods().tblFoodGroups.locate("FdGrp_Cd", 100);
    });
    link().mnuDisplayByFoodGroup->trigger();
    EXPECT_EQ(foodList(), (QStringList{"Butter, salted", "Cheese, raw milk"}));
    EXPECT_TRUE(dialogs().DialogFoodGroups->EditButtonsShown());
    EXPECT_EQ(link().ComboBoxMeasures->count(), 2) << "the measures of the list's first food";

    // A search deleted in the list and the list cancelled: nothing is left pending.
    ui_.answerModal(ModalResult::Cancel, [this](QDialog&) { foods().tblAdvancedSearch.remove(); });
    link().mnuAdvancedSearch->trigger();
    EXPECT_FALSE(foods().tblAdvancedSearch.hasPendingChanges());
    EXPECT_EQ(foods().tblAdvancedSearch.recordCount(), 1);
    EXPECT_EQ(foodList(), (QStringList{"Butter, salted", "Cheese, raw milk"}));

    ui_.answerModal(ModalResult::Ok, [this](QDialog&) { foods().tblAdvancedSearch.first(); });
    link().mnuAdvancedSearch->trigger();
    EXPECT_EQ(foodList(), (QStringList{"Apples, frozen, raw", "Apples, raw"}));
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

// ---- The wizard --------------------------------------------------------------------------------

TEST_F(RecipeWizard, OkWantsANameAndNumbersAndCopiesTheLinkAsWebName) {
    recipes().BeginNewRecipe();
    wizard().show();
    ui_.answerMessage(ui::Button::Ok);
    click(wizard().BtnOk);
    EXPECT_EQ(ui_.messages().last(), "Missing Recipe Name, Please Enter a name");
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "GeneralInfo");
    EXPECT_TRUE(wizard().isVisible());

    typeInto(wizard().DBEditRecipeName, "   "); // blanks are a name
    ui_.answerMessage(ui::Button::Ok);
    typeInto(wizard().DBEditServes, "4x");
    EXPECT_EQ(ui_.messages().last(), "Please Enter a number for Number of Serves")
        << "refused at the box";
    EXPECT_EQ(wizard().DBEditServes->text(), "4");
    typeInto(wizard().DBEditServes, "-");
    page("Source");
    ui_.answerMessage(ui::Button::Ok);
    click(wizard().BtnOk);
    EXPECT_EQ(ui_.messages().last(),
              "\"-\" is not a number, Please Enter a number for Number of Serves");
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "GeneralInfo");
    EXPECT_TRUE(wizard().isVisible());

    typeInto(wizard().DBEditServes, "4");
    page("Source");
    typeInto(wizard().DBMemoWebLink, "https://example.org/soup");
    click(wizard().BtnOk);
    EXPECT_FALSE(wizard().isVisible());
    EXPECT_EQ(wizard().PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_EQ(recipes().tblRecipeDesc.value("Web Page Name").asText(), "https://example.org/soup");
    EXPECT_EQ(recipes().tblRecipeDesc.value("Number of Serves").asDouble(), 4.0);

    wizard().show();
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "Overview")
        << "each opening starts at the overview";
}

TEST_F(RecipeWizard, TypesAndNutrientsAlreadyThereAreNotAddedTwice) {
    editTarte(); // has "Dessert"; totals for Protein and Energy
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& types = dynamic_cast<cookvale::TDialogRecipeTypes&>(d);
        EXPECT_FALSE(types.EditButtonsShown()) << "a picker";
        types.cursor().last();
    });
    click(wizard().btnAddType);
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        dynamic_cast<cookvale::TDialogRecipeTypes&>(d).cursor().first();
    });
    ui_.answerMessage(ui::Button::Ok);
    click(wizard().btnAddType);
    EXPECT_TRUE(dialogs().DialogRecipeTypes->EditButtonsShown());

    page("Nutrition");
    foods().tblNutrDef.locate("Nutr_No", 204);
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& value = dynamic_cast<cookvale::TDialogRecipeNutrientValue&>(d);
        value.show();
        EXPECT_EQ(value.Label1->text(), "Enter Nutrient Value for Total lipid (fat) g");
        typeInto(value.DBEdit1, "12.5");
        QTest::keyClick(value.DBEdit1, Qt::Key_Return);
    });
    QTest::mouseClick(wizard().btnAddNutrient, Qt::LeftButton);
    // Protein from "My Nutrients" after it came from the stored totals.
    wizard().PageControlNutrients->setCurrentIndex(1);
    foods().tblNutrPref.first();
    ui_.answerMessage(ui::Button::Ok);
    QTest::mouseClick(wizard().btnAddNutrient, Qt::LeftButton);

    EXPECT_EQ(ui_.messages(), (QStringList{"Dessert Already Added", "Already Added"}));
    EXPECT_EQ(recipes().tblRecipeDesAndTypesAddEditOnly.recordCount(), 2);
    EXPECT_EQ(recipes().tblRecipeNutrAddEditOnly.recordCount(), 3);
    ASSERT_GE(recipes().tblRecipeNutrAddEditOnly.findRow("Nutr_No", 204), 0);
    EXPECT_EQ(recipes()
                  .tblRecipeNutrAddEditOnly
                  .valueAt(recipes().tblRecipeNutrAddEditOnly.findRow("Nutr_No", 204), "Nutr_Val")
                  .asDouble(),
              12.5);
}

TEST_F(RecipeWizard, EmptyListsRefuseEditDeleteCalculateAndLink) {
    recipes().BeginNewRecipe();
    wizard().show();
    struct Case {
        QWidget* button;
        const char* message;
    } cases[] = {
        {wizard().BtnEdit, "No Selected Record to Edit"},
        {wizard().BtnDelete, "No Selected Record to Delete"},
        {wizard().btnRemoveType, "No Selected Record to Delete"},
        {wizard().btnDeleteNutrient, "No Selected Record to Delete"},
        {wizard().btnCalculateNutrients,
         "This Recipe has no ingredients, Please Add Some Ingredients first"},
        {wizard().btnLinkIngredients,
         "This Recipe has no ingredients, Please Add Some Ingredients first"},
    };
    for (const Case& c : cases) {
        c.button->window()->show();
        ui_.answerMessage(ui::Button::Ok);
        if (auto* b = qobject_cast<QPushButton*>(c.button))
            b->click();
        else
            click(c.button);
        EXPECT_EQ(ui_.messages().last(), c.message) << c.button->objectName().toStdString();
    }
    EXPECT_TRUE(staged().isEmpty()) << "no row without its recipe was posted";
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

TEST_F(RecipeWizard, TheIngredientDialogChecksItsBoxesAndCancelLeavesTheRowAsItWas) {
    editTarte();
    struct Check {
        const char* name;
        const char* quantity;
        const char* unit;
        const char* message;
    } checks[] = {
        {"sugar", "", "cup", "Please Enter the amount of Quantity"},
        {"sugar", "2", "", "Please Enter the Unit"},
        {"", "2", "cup", "Please Enter the Ingredient Name"},
        {"sugar", "-", "cup", "\"-\" is not a number, Please Enter a number for Quantity"},
    };
    for (const Check& c : checks) {
        ui_.answerModal(ModalResult::Cancel, [&](QDialog& d) {
            auto& edit = dynamic_cast<cookvale::TDialogRecipeIngredientEdit&>(d);
            edit.show();
            EXPECT_EQ(QApplication::focusWidget() == edit.DBEditQuantity ||
                          edit.focusWidget() == edit.DBEditQuantity,
                      true);
            typeInto(edit.DBEditIngredientName, c.name);
            typeInto(edit.DBEditQuantity, c.quantity);
            typeInto(edit.DBEditUnit, c.unit);
            ui_.answerMessage(ui::Button::Ok);
            click(edit.BtnOk);
            EXPECT_TRUE(edit.isVisible()) << c.message;
            QTest::keyClick(edit.DBEditUnit, Qt::Key_Escape);
            EXPECT_FALSE(edit.isVisible());
        });
        click(wizard().BtnCreate);
        EXPECT_EQ(ui_.messages().last(), c.message);
    }
    EXPECT_EQ(staged().recordCount(), 2) << "a cancelled new ingredient leaves no row";

    ui_.answerModal(ModalResult::Cancel, [this](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogRecipeIngredientEdit&>(d);
        edit.show();
        ui_.answerMessage(ui::Button::Ok);
        typeInto(edit.DBEditQuantity, "2x");
        EXPECT_EQ(edit.DBEditQuantity->text(), "2");
        edit.CloseCancel();
    });
    click(wizard().BtnCreate);
    EXPECT_EQ(ui_.messages().last(), "Please Enter a number for Quantity");

    staged().first();
    ui_.answerModal(ModalResult::Cancel, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogRecipeIngredientEdit&>(d);
        edit.show();
        typeInto(edit.DBEditIngredientName, "margarine");
        edit.CloseCancel();
    });
    click(wizard().BtnEdit);
    EXPECT_EQ(staged().value("Ingredient Name").asText(), "butter");
    EXPECT_EQ(staged().state(), db::Cursor::State::Browse);
}

TEST_F(RecipeWizard, NewIngredientsCarryTheNewRecipesNumber) {
    recipes().BeginNewRecipe();
    wizard().show();
    page("Ingredients");
    answerIngredient("water", "1", "l");
    click(wizard().BtnCreate);
    ASSERT_EQ(staged().recordCount(), 1);
    EXPECT_EQ(staged().value("R_ID").asInt(), 3);
    EXPECT_EQ(staged().value("Quantity").asDouble(), 1.0);
    ui_.answerMessage(ui::Button::Yes);
    click(wizard().BtnDelete);
    EXPECT_EQ(ui_.shown().back().caption, "Confirmation!");
    EXPECT_EQ(ui_.messages().last(), "Are you sure you want to delete Meaure [water]");
    EXPECT_TRUE(staged().isEmpty());
}

} // namespace
