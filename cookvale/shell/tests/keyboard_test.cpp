// SPDX-License-Identifier: MIT
// The main window and the wizards by the keyboard alone, and what the windows show at their
// opening sizes.
#include "RecipeBreakdown.h"
#include "main_fixture.h"
#include "recipe_driving.h"

#include "controls/AdvButton.h"
#include "controls/GraphicButton.h"
#include "dialogs/DialogFood.h"
#include "dialogs/DialogSaveHTM.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogLinkRecipes.h"
#include "dialogs/DialogMeasurement.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/DialogRecipeAdvancedSearchList.h"
#include "dialogs/DialogRecipeCuisines.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "ui/dataaware.h"

#include <QComboBox>
#include <QListWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using ui::Button;
using ui::ModalResult;
using ui::ScriptedUiServices;

class Keyboard : public RecipeDriving<MainFixture> {
protected:
    void showMain() {
        openMain();
        w().show();
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
};

// One key on one page of the main window: what it opens.
struct KeyCase {
    const char* name;
    bool foodsPage;
    QKeyCombination key;
    ScriptedUiServices::Kind kind;
    QString shown; // the dialog's object name, or the message's start
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowKeys : public Keyboard, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainWindowKeys, OpenTheCommandOfThePageInSight) {
    const KeyCase& c = GetParam();
    showMain();
    if (c.foodsPage) QTest::mouseClick(w().BtnFoods, Qt::LeftButton, {}, QPoint(20, 10));
    // The list of the page has the focus, as after a click on a row.
    QWidget* list = c.foodsPage ? static_cast<QWidget*>(w().DBGridFoodDesc)
                                : static_cast<QWidget*>(w().DBGridRecipeList);
    list->setFocus();
    if (c.kind == ScriptedUiServices::Kind::Modal)
        ui_.answerModal(ModalResult::Cancel);
    else
        ui_.answerMessage(Button::No);
    QTest::keyClick(list, c.key.key(), c.key.keyboardModifiers());
    ASSERT_EQ(ui_.shown().size(), 1u) << c.name;
    EXPECT_EQ(ui_.shown()[0].kind, c.kind);
    const QString what = c.kind == ScriptedUiServices::Kind::Modal
                             ? ui_.shown()[0].text
                             : ui_.shown()[0].text.left(c.shown.size());
    EXPECT_EQ(what, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MainWindowKeys,
    ::testing::Values(KeyCase{"NewRecipe", false, Qt::CTRL | Qt::Key_N,
                              ScriptedUiServices::Kind::Modal, "DialogRecipe"},
                      KeyCase{"NewFood", true, Qt::CTRL | Qt::Key_N,
                              ScriptedUiServices::Kind::Modal, "DialogFood"},
                      KeyCase{"EditRecipeF2", false, QKeyCombination(Qt::Key_F2),
                              ScriptedUiServices::Kind::Modal, "DialogRecipe"},
                      KeyCase{"EditRecipeEnter", false, QKeyCombination(Qt::Key_Return),
                              ScriptedUiServices::Kind::Modal, "DialogRecipe"},
                      KeyCase{"EditFoodEnter", true, QKeyCombination(Qt::Key_Return),
                              ScriptedUiServices::Kind::Modal, "DialogFood"},
                      KeyCase{"DeleteRecipe", false, QKeyCombination(Qt::Key_Delete),
                              ScriptedUiServices::Kind::Message, "Are you sure you want to delete"},
                      KeyCase{"DeleteFood", true, QKeyCombination(Qt::Key_Delete),
                              ScriptedUiServices::Kind::Message, "Are you sure you want to delete"},
                      KeyCase{"SearchRecipes", false, Qt::CTRL | Qt::Key_F,
                              ScriptedUiServices::Kind::Modal, "DialogRecipeSimpleSearch"},
                      KeyCase{"SearchFoods", true, Qt::CTRL | Qt::Key_F,
                              ScriptedUiServices::Kind::Modal, "DialogFoodSimpleSearch"},
                      KeyCase{"PrintRecipe", false, Qt::CTRL | Qt::Key_P,
                              ScriptedUiServices::Kind::Modal, "DialogSaveHTM"}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(Keyboard, DeleteInTheAmountBoxEditsTheBox) {
    showMain();
    QTest::mouseClick(w().BtnFoods, Qt::LeftButton, {}, QPoint(20, 10));
    w().EditAmount->setFocus();
    w().EditAmount->setText("12");
    w().EditAmount->setCursorPosition(0);
    QTest::keyClick(w().EditAmount, Qt::Key_Delete);
    EXPECT_EQ(w().EditAmount->text(), "2");
    EXPECT_TRUE(ui_.shown().empty());
}

// The wizard by the keyboard: Tab reaches the page menu, the buttons of the page, and OK.
TEST_F(Keyboard, TheWizardIsWalkedByTabAndItsButtonsPressedByKeys) {
    openMain();
    sizeRecipeDialogs();
    recipes().BeginNewRecipe();
    wizard().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard()));
    // Down in the page menu goes to the next page.
    QWidget* menu = wizard().WizardMenu->PanelMenu;
    EXPECT_TRUE(menu->focusPolicy() & Qt::TabFocus);
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "GeneralInfo");
    QTest::keyClick(menu, Qt::Key_End);
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "Source");
    QTest::keyClick(wizard().DBEdit6, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(wizard().WizardMenu->currentPageName(), "Nutrition");
    wizard().WizardMenu->SelectWizardPage("GeneralInfo");

    // Tab from the recipe name reaches the + button, and on to OK.
    std::vector<QWidget*> reached;
    wizard().DBEditRecipeName->setFocus();
    for (int i = 0; i < 40 && wizard().focusWidget() != wizard().BtnOk; ++i) {
        QTest::keyClick(wizard().focusWidget(), Qt::Key_Tab);
        reached.push_back(wizard().focusWidget());
    }
    const auto has = [&](QWidget* w) {
        return std::find(reached.begin(), reached.end(), w) != reached.end();
    };
    EXPECT_TRUE(has(wizard().btnAddType));
    EXPECT_TRUE(has(wizard().btnRemoveType));
    EXPECT_TRUE(has(wizard().btnNewCuisine));
    EXPECT_TRUE(has(wizard().BtnCancel));
    EXPECT_EQ(wizard().focusWidget(), wizard().BtnOk);

    // Space on + opens the type picker.
    ui_.answerModal(ModalResult::Cancel);
    wizard().btnAddType->setFocus();
    QTest::keyClick(wizard().btnAddType, Qt::Key_Space);
    ASSERT_EQ(ui_.shown().size(), 1u);
    EXPECT_EQ(ui_.shown()[0].text, "DialogRecipeTypes");
    wizard().CloseCancel();
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);
}

TEST_F(Keyboard, TheIngredientDialogIsWalkedAsItIsLaidOut) {
    openMain();
    recipes().BeginNewRecipe();
    auto& d = *dialogs().DialogRecipeIngredientEdit;
    recipes().tblRecipeIngredientsAddEditOnly.append();
    d.show();
    EXPECT_EQ(d.focusWidget(), d.DBEditIngredientName);
    QTest::keyClick(d.DBEditIngredientName, Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.DBEditQuantity);
    QTest::keyClick(d.DBEditQuantity, Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.DBEditUnit);
    d.CloseCancel();
    recipes().tblRecipeIngredientsAddEditOnly.cancel();
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);
}

TEST_F(Keyboard, EnterConfirmsAddMeasure) {
    openMain();
    auto& d = *dialogs().DialogMeasurement;
    foods().tblWeight.append();
    d.show();
    driving::typeInto(d.DBEditMeasureName, "slice");
    driving::typeInto(d.DBEditAmount, "1");
    driving::typeInto(d.DBEditInGram, "28");
    QTest::keyClick(d.DBEditInGram, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.PendingResult, cookvale::TFormTemplateDialog::mrOk);
    foods().tblWeight.cancel();
}

// Where a dialog opens: on its first control, never on OK or Cancel, where the Enter or Space of
// a user who has only just opened it would close it.
struct OpeningCase {
    const char* name;
    std::function<cookvale::TFormTemplateDialog&(cookvale::DialogSet&)> dialog;
    std::function<QWidget*(cookvale::DialogSet&)> first;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogOpening : public Keyboard, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(DialogOpening, OpensOnItsFirstControl) {
    const OpeningCase& c = GetParam();
    showMain();
    recipes().BeginNewRecipe(); // the recipe wizard's row
    cookvale::TFormTemplateDialog& d = c.dialog(dialogs());
    d.show();
    d.activateWindow();
    // A dialog's window counts as active while its opener is: wait for the application's.
    ASSERT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; }));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, c.first(dialogs()))
        << "opens on " << (focus ? focus->objectName().toStdString() : "nothing");
    EXPECT_NE(focus, d.BtnCancel);
    d.hide();
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);
}

using Set = cookvale::DialogSet;
using Dialog = cookvale::TFormTemplateDialog;

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogOpening,
    ::testing::Values(
        OpeningCase{"RecipeWizard", [](Set& s) -> Dialog& { return *s.DialogRecipe; },
                    [](Set& s) -> QWidget* { return s.DialogRecipe->WizardMenu->PanelMenu; }},
        OpeningCase{"FoodWizard", [](Set& s) -> Dialog& { return *s.DialogFood; },
                    [](Set& s) -> QWidget* { return s.DialogFood->WizardMenu->PanelMenu; }},
        OpeningCase{"LinkRecipes", [](Set& s) -> Dialog& { return *s.DialogLinkRecipes; },
                    [](Set& s) -> QWidget* { return s.DialogLinkRecipes->TreeReview; }},
        // The food list the help text sends the user to first (typing finds a food in it).
        OpeningCase{"IngredientLink",
                    [](Set& s) -> Dialog& { return *s.DialogRecipeIngredientLink; },
                    [](Set& s) -> QWidget* { return s.DialogRecipeIngredientLink->DBGridFoods; }},
        // The template list: the file-name box beside it is only shown, never typed into.
        OpeningCase{"PrintAndSave", [](Set& s) -> Dialog& { return *s.DialogSaveHTM; },
                    [](Set& s) -> QWidget* { return s.DialogSaveHTM->FileListBox1; }},
        OpeningCase{"Cuisines", [](Set& s) -> Dialog& { return *s.DialogRecipeCuisines; },
                    [](Set& s) -> QWidget* { return s.DialogRecipeCuisines->List; }},
        OpeningCase{"RecipeTypes", [](Set& s) -> Dialog& { return *s.DialogRecipeTypes; },
                    [](Set& s) -> QWidget* { return s.DialogRecipeTypes->List; }},
        OpeningCase{"FoodGroups", [](Set& s) -> Dialog& { return *s.DialogFoodGroups; },
                    [](Set& s) -> QWidget* { return s.DialogFoodGroups->List; }},
        OpeningCase{"Preference", [](Set& s) -> Dialog& { return *s.DialogPreference; },
                    [](Set& s) -> QWidget* { return s.DialogPreference->DBGrid1; }},
        OpeningCase{"RecipeSearches",
                    [](Set& s) -> Dialog& { return *s.DialogRecipeAdvancedSearchList; },
                    [](Set& s) -> QWidget* {
                        return s.DialogRecipeAdvancedSearchList->dbGridAdvancedSearch;
                    }}),
    [](const testing::TestParamInfo<OpeningCase>& p) { return std::string(p.param.name); });

// On an empty database a cuisine and a type are made where they are chosen.
class EmptyWorld : public Keyboard {
protected:
    void sampleData() override {}
};

TEST_F(EmptyWorld, NewCuisineAndTypeAreMadeFromTheWizard) {
    openMain();
    sizeRecipeDialogs();
    recipes().BeginNewRecipe();
    wizard().show();
    page("GeneralInfo");
    EXPECT_EQ(wizard().DBLookupComboBoxCuisine->count(), 0);
    EXPECT_FALSE(wizard().DBLookupComboBoxCuisine->placeholderText().isEmpty());

    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogRecipeCuisineEdit&>(d);
        edit.show();
        driving::typeInto(edit.DBEditCuisine, "Thai");
    });
    QTest::mouseClick(wizard().btnNewCuisine, Qt::LeftButton);
    EXPECT_EQ(wizard().DBLookupComboBoxCuisine->currentText(), "Thai");

    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogRecipeTypeEdit&>(d);
        edit.show();
        driving::typeInto(edit.DBEditType, "Soup");
    });
    QTest::mouseClick(wizard().btnNewType, Qt::LeftButton);
    EXPECT_EQ(driving::column(recipes().tblRecipeDesAndTypesAddEditOnly, "TypeDesc"),
              std::vector<std::string>{"Soup"});

    driving::typeInto(wizard().DBEditRecipeName, "Tom yum");
    QTest::mouseClick(wizard().BtnOk, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(wizard().PendingResult, cookvale::TFormTemplateDialog::mrOk);
    recipes().EndRecipeEdit(cookvale::EditEnd::Ok);
    // Stored: the cuisine and type exist and the recipe has them.
    db::Connection c((program_ / "Data" / "cookvale.db").string());
    db::Statement s(c, R"(SELECT c.Cuisine, t."Recipe Type" FROM Recipe_Des d
                          JOIN Recipe_Cuisine c ON c.Cuisine_ID = d.Cuisine_ID
                          JOIN Recipe_DesAndTypes l ON l.R_ID = d.R_ID
                          JOIN Recipe_Types t ON t.RTYPE_ID = l.RTYPE_ID)");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.getText(0), "Thai");
    EXPECT_EQ(s.getText(1), "Soup");
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
}

// What the windows show at their opening sizes.
TEST_F(Keyboard, OpeningSizesShowWhatTheyHold) {
    openMain();
    // The wizard's nutrient lists: the Units column in full.
    recipes().BeginNewRecipe();
    wizard().show();
    page("Nutrition");
    QTest::qWait(10);
    for (ui::DBGrid* grid : {wizard().DBGridAllNutrients, wizard().DBGridRecipeNutrients}) {
        const int units = grid->model().columnCount() - 1;
        const int right = grid->horizontalHeader()->sectionViewportPosition(units) +
                          grid->horizontalHeader()->sectionSize(units);
        EXPECT_LE(right, grid->viewport()->width()) << grid->objectName().toStdString();
        EXPECT_GE(grid->horizontalHeader()->sectionSize(units),
                  grid->fontMetrics().horizontalAdvance("kcal"));
    }
    wizard().CloseCancel();
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);

    // The linking dialog's food names take the list's whole width.
    link().show();
    QTest::qWait(10);
    EXPECT_GE(link().DBGridFoods->columnWidth(0), link().DBGridFoods->viewport()->width() - 1);
    link().CloseCancel();

    // The Breakdown tab in the main window's opening size shows several ingredient rows.
    w().show();
    w().PageControlRecipe->setCurrentWidget(w().RecipeBreakdown);
    QTest::qWait(10);
    QTableWidget* grid = w().RecipeBreakdown->GridBreakdown;
    const int rowsInSight =
        grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    EXPECT_GE(rowsInSight, 4) << "viewport " << grid->viewport()->height() << " window "
                              << w().width() << "x" << w().height() << " tabs "
                              << w().PageControlRecipe->height() << " view "
                              << w().RecipeBreakdown->height() << " label "
                              << w().RecipeBreakdown->LabelCompleteness->height();
}

// Data that can be read but not changed: said at start, and nothing offers to change it.
TEST_F(Keyboard, ReadOnlyDataTurnsTheChangingCommandsOff) {
    EXPECT_FALSE(cookvale::dataIsReadOnly(
        QString::fromStdString((program_ / "Data" / "cookvale.db").string())));
    EXPECT_TRUE(cookvale::dataIsReadOnly(
        QString::fromStdString((program_ / "no such folder" / "cookvale.db").string())));

    showMain();
    w().setReadOnly(true);
    ui_.answerMessage(Button::Ok);
    w().tellReadOnly(QString::fromStdString((program_ / "Data" / "cookvale.db").string()));
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_TRUE(ui_.messages()[0].contains("can be read but not changed"))
        << ui_.messages()[0].toStdString();
    for (QWidget* b :
         {static_cast<QWidget*>(w().BtnNewRecipe), static_cast<QWidget*>(w().BtnEditRecipes),
          static_cast<QWidget*>(w().ButtonDeleteRecipe), static_cast<QWidget*>(w().BtnImportRecipe),
          static_cast<QWidget*>(w().BtnNewFood), static_cast<QWidget*>(w().BtnEditFood),
          static_cast<QWidget*>(w().BtnDeleteFood)})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Keys and clicks open nothing; viewing and exporting stay.
    w().DBGridRecipeList->setFocus();
    for (QKeyCombination key : {Qt::CTRL | Qt::Key_N, QKeyCombination(Qt::Key_F2),
                                QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::Key_Return)})
        QTest::keyClick(w().DBGridRecipeList, key.key(), key.keyboardModifiers());
    QTest::mouseClick(w().BtnNewRecipe, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ui_.shown().size(), 1u);
    EXPECT_TRUE(w().BtnHtmlView->isEnabled());
    EXPECT_TRUE(w().BtnExportRecipe->isEnabled());
    // The tree's commands that write say so and go back; the lists still show.
    ui_.answerMessage(Button::Ok);
    w().selectRecipeNode(child(w().CuisinesNode, "New Cuisine"));
    ASSERT_EQ(ui_.shown().size(), 2u);
    EXPECT_EQ(ui_.shown()[1].text, "The data can be read but not changed.");
    EXPECT_EQ(w().TreeViewRecipes->currentItem(), w().ViewAllRecipesNode);
    w().selectRecipeNode(child(w().CuisinesNode, "French"));
    EXPECT_EQ(ui_.shown().size(), 2u);
    EXPECT_EQ(recipeList(), (QStringList{"Apple snack", "Tarte"}));
    w().setReadOnly(false);
    EXPECT_TRUE(w().BtnNewRecipe->isEnabled());
    EXPECT_FALSE(w().BtnNewRecipe->toolTip().contains("read but not changed"));
}

// Categories made in any order are listed as a person reads them, in the trees and the cuisine
// box of the wizard.
TEST_F(Keyboard, CategoriesAreListedAsRead) {
    rows(R"(INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('thai'), ('American'), ('Éthiopian');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('breakfast');
            INSERT INTO FD_GROUP VALUES (1100, 'Baked Products'), (200, 'cereals');)");
    openMain();
    EXPECT_EQ(childTexts(w().CuisinesNode),
              (QStringList{"New Cuisine", "Edit Cuisines", "American",
                           QString::fromUtf8("Éthiopian"), "French", "thai"}));
    EXPECT_EQ(childTexts(w().RecipeTypesNode), (QStringList{"New Recipe Type", "Edit Recipe Type",
                                                            "breakfast", "Dessert", "Snack"}));
    EXPECT_EQ(childTexts(w().FoodGroupsNode),
              (QStringList{"New Food Group", "Edit Food Groups", "Baked Products", "cereals",
                           "Dairy", "Fruits"}));
    recipes().BeginNewRecipe();
    wizard().show();
    QStringList box;
    for (int i = 0; i < wizard().DBLookupComboBoxCuisine->count(); ++i)
        box << wizard().DBLookupComboBoxCuisine->itemText(i);
    EXPECT_EQ(box, (QStringList{"American", QString::fromUtf8("Éthiopian"), "French", "thai"}));
    // Choosing an entry sets that cuisine, not the one in the same row of the table.
    wizard().DBLookupComboBoxCuisine->setCurrentIndex(0);
    emit wizard().DBLookupComboBoxCuisine->activated(0);
    const db::Value id = recipes().tblRecipeDesc.value("Cuisine_ID");
    const int row = recipes().tblRecipeCuisine.findRow("Cuisine_ID", id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(recipes().tblRecipeCuisine.valueAt(row, "Cuisine").asText(), "American");
    wizard().CloseCancel();
    recipes().EndRecipeEdit(cookvale::EditEnd::Cancel);
}

} // namespace
