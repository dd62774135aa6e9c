// SPDX-License-Identifier: MIT
// The food group, recipe type and cuisine lists and their name dialogs, driven through their
// handlers with scripted answers.
#include "dialog_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/Categorylist.h"
#include "dialogs/DialogFoodGroupEdit.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeCuisines.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "ui/dataaware.h"
#include "ui/qtuiservices.h"

#include <QKeyEvent>
#include <QTimer>

#include <functional>
#include <ostream>
#include <vector>

namespace {

using cookvale::TFormTemplateDialog;
using ui::ModalResult;

// As the user types: the box's own edit signal reaches the cursor.
void typeInto(QLineEdit* box, const QString& text) {
    box->selectAll();
    box->insert(text);
}

void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The rows of one table in the database file itself, i.e. what an apply left there.
std::vector<std::pair<long long, std::string>> storedRows(const std::filesystem::path& program,
                                                          const std::string& sql) {
    db::Connection c((program / "Data" / "cookvale.db").string());
    db::Statement st(c, sql);
    std::vector<std::pair<long long, std::string>> out;
    while (st.step()) out.emplace_back(st.getInt(0), st.getText(1));
    return out;
}

class CategoryDialogs : public DialogFixture {
protected:
    // Every list has at least two rows to choose from.
    void sampleData() override {
        DialogFixture::sampleData();
        rows("INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('Italian')");
    }
    void SetUp() override {
        DialogFixture::SetUp();
        open();
    }

    cookvale::TDialogFoodGroups& groups() { return *dialogs().DialogFoodGroups; }
    db::Cursor& groupCursor() { return foods().tblFoodGroups; }

    // Answers the next group edit dialog by typing a name and confirming it with Enter.
    void answerGroupName(const QString& name) {
        ui_.answerModal(ModalResult::Ok, [name](QDialog& d) {
            auto& edit = dynamic_cast<cookvale::TDialogFoodGroupEdit&>(d);
            typeInto(edit.DBEditFoodGroup, name);
            pressKey(edit.DBEditFoodGroup, Qt::Key_Return);
            EXPECT_EQ(edit.PendingResult, TFormTemplateDialog::mrOk);
        });
    }

    std::vector<std::pair<long long, std::string>> storedGroups() {
        return storedRows(program_, "SELECT FdGrp_Cd, FdGrp_Desc FROM FD_GROUP ORDER BY FdGrp_Cd");
    }
};

using Rows = std::vector<std::pair<long long, std::string>>;

TEST_F(CategoryDialogs, EscapeInGroupNameBoxClosesWithCancelAndDropsTheNewRow) {
    const int before = groupCursor().recordCount();
    ui_.answerModal(ModalResult::Cancel, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogFoodGroupEdit&>(d);
        edit.show();
        typeInto(edit.DBEditFoodGroup, "Vegetables");
        pressKey(edit.DBEditFoodGroup, Qt::Key_Escape);
        EXPECT_EQ(edit.PendingResult, TFormTemplateDialog::mrCancel);
        EXPECT_FALSE(edit.isVisible());
    });
    groups().BtnCreateClick();

    EXPECT_EQ(groupCursor().recordCount(), before);
    EXPECT_EQ(groupCursor().state(), db::Cursor::State::Browse);
    EXPECT_FALSE(groupCursor().hasPendingChanges());
    groupCursor().applyUpdates();
    EXPECT_EQ(storedGroups(), (Rows{{100, "Dairy"}, {900, "Fruits"}}));
}

TEST_F(CategoryDialogs, TwoGroupsCreatedInOneListGetConsecutiveCodes) {
    answerGroupName("Vegetables");
    groups().BtnCreateClick();
    answerGroupName("Grains");
    groups().BtnCreateClick();

    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    EXPECT_TRUE(ui_.messages().isEmpty());
    groupCursor().applyUpdates();
    EXPECT_EQ(storedGroups(),
              (Rows{{100, "Dairy"}, {900, "Fruits"}, {901, "Vegetables"}, {902, "Grains"}}));
}

TEST_F(CategoryDialogs, GroupCreatedThenDeletedBeforeOkLeavesNoRow) {
    answerGroupName("Temporary");
    groups().BtnCreateClick();
    ASSERT_EQ(groupCursor().value("FdGrp_Desc").asText(), "Temporary");

    ui_.answerMessage(ui::Button::Yes);
    groups().BtnDeleteClick();
    EXPECT_EQ(ui_.messages(), QStringList{"Are you sure you want to delete [ Temporary ]"});
    EXPECT_EQ(ui_.shown().back().caption, "Confirmation!");

    groups().BtnOkClick();
    EXPECT_EQ(groups().PendingResult, TFormTemplateDialog::mrOk);
    groupCursor().applyUpdates();
    EXPECT_EQ(storedGroups(), (Rows{{100, "Dairy"}, {900, "Fruits"}}));
}

TEST_F(CategoryDialogs, EditingAGroupPostsOnOkAndRestoresOnCancel) {
    ASSERT_TRUE(groupCursor().locate("FdGrp_Cd", db::Value(900)));
    ui_.answerModal(ModalResult::Cancel, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogFoodGroupEdit&>(d);
        EXPECT_EQ(edit.DBEditFoodGroup->text(), "Fruits");
        typeInto(edit.DBEditFoodGroup, "Fruit juices");
    });
    groups().BtnEditClick();
    EXPECT_EQ(groupCursor().value("FdGrp_Desc").asText(), "Fruits");
    EXPECT_EQ(groupCursor().state(), db::Cursor::State::Browse);

    answerGroupName("Fruit juices");
    groups().BtnEditClick();
    groupCursor().applyUpdates();
    EXPECT_EQ(storedGroups(), (Rows{{100, "Dairy"}, {900, "Fruit juices"}}));
}

TEST_F(CategoryDialogs, AFailingEditDialogLeavesNoHalfInsertedRow) {
    // No answer scripted: showing the edit dialog throws, as any failure while it is open would.
    EXPECT_THROW(groups().BtnCreateClick(), ui::ScriptError);
    EXPECT_EQ(groupCursor().state(), db::Cursor::State::Browse);
    EXPECT_FALSE(groupCursor().hasPendingChanges());
}

TEST_F(CategoryDialogs, RecipeTypesAndCuisinesCreateRowsNumberedByTheTable) {
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogRecipeTypeEdit&>(d);
        typeInto(edit.DBEditType, "Brunch");
        edit.BtnOkClick();
    });
    dialogs().DialogRecipeTypes->BtnCreateClick();
    ui_.answerModal(ModalResult::Ok, [](QDialog& d) {
        auto& edit = dynamic_cast<cookvale::TDialogRecipeCuisineEdit&>(d);
        typeInto(edit.DBEditCuisine, "Thai");
        edit.BtnOkClick();
    });
    dialogs().DialogRecipeCuisines->BtnCreateClick();

    recipes().tblRecipeTypes.applyUpdates();
    recipes().tblRecipeCuisine.applyUpdates();
    EXPECT_EQ(storedRows(program_, "SELECT RTYPE_ID, \"Recipe Type\" FROM Recipe_Types ORDER BY 1"),
              (Rows{{1, "Dessert"}, {2, "Snack"}, {3, "Brunch"}}));
    EXPECT_EQ(storedRows(program_, "SELECT Cuisine_ID, Cuisine FROM Recipe_Cuisine ORDER BY 1"),
              (Rows{{1, "French"}, {2, "Italian"}, {3, "Thai"}}));
}

// The same flow in a real modal loop: the name box has the focus when the dialog opens, and
// the keys the user presses there decide what exec returns.
TEST_F(CategoryDialogs, InARealModalLoopEnterPostsAndEscapeDropsTheNewGroup) {
    ui::QtUiServices qt;
    cookvale::DialogSet live(foods(), recipes(), qt, *images_, nullptr);
    auto& edit = *live.DialogFoodGroupEdit;
    auto typeWhenOpen = [&](const QString& name, int key) {
        auto* poll = new QTimer(&edit);
        QObject::connect(poll, &QTimer::timeout, poll, [&edit, poll, name, key] {
            if (QApplication::activeModalWidget() != &edit) return;
            poll->deleteLater();
            QWidget* focused =
                QApplication::focusWidget() ? QApplication::focusWidget() : edit.focusWidget();
            EXPECT_EQ(focused, edit.DBEditFoodGroup);
            typeInto(edit.DBEditFoodGroup, name);
            pressKey(focused, key);
        });
        poll->start(5);
    };
    // A guard against a loop that never ends: whatever is still open is cancelled.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &edit, [&edit] { edit.CloseCancel(); });
    guard.start(5000);

    typeWhenOpen("Vegetables", Qt::Key_Return);
    live.DialogFoodGroups->BtnCreateClick();
    typeWhenOpen("Grains", Qt::Key_Escape);
    live.DialogFoodGroups->BtnCreateClick();

    EXPECT_FALSE(edit.isVisible());
    groupCursor().applyUpdates();
    EXPECT_EQ(storedGroups(), (Rows{{100, "Dairy"}, {900, "Fruits"}, {901, "Vegetables"}}));
}

// ---------------------------------------------------------------------------------------------
// The three lists alike

struct ListCase {
    const char* name;
    std::function<cookvale::TCategoryListDialog&(cookvale::DialogSet&)> list;
    const char* inUseMessage; // for the list's first row, which the sample world uses
    QString title;
    const char* nameField;
    const char* missingMessage;
};
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

const ListCase kLists[] = {
    {"FoodGroups",
     [](cookvale::DialogSet& s) -> cookvale::TCategoryListDialog& { return *s.DialogFoodGroups; },
     "Can't Delete a Group with food items in it...\n Delete Food Item(s) First!!", "Food Groups",
     "FdGrp_Desc", "Missing Group Name"},
    {"RecipeTypes",
     [](cookvale::DialogSet& s) -> cookvale::TCategoryListDialog& { return *s.DialogRecipeTypes; },
     "Can't Delete This Type, one or more recipe is using it, modify or delete recipe(s) first",
     "Recipe Types", "Recipe Type", "Missing Type"},
    {"Cuisines",
     [](cookvale::DialogSet& s) -> cookvale::TCategoryListDialog& {
         return *s.DialogRecipeCuisines;
     },
     "Can't Delete This Cuisine, one or more recipe is using it, modify or delete recipe(s) first",
     "Cuisines", "Cuisine", "Missing Cuisine"},
};

class EveryList : public CategoryDialogs, public ::testing::WithParamInterface<ListCase> {
protected:
    cookvale::TCategoryListDialog& list() { return GetParam().list(dialogs()); }
};

TEST_P(EveryList, DeletingARowInUseIsRefusedWithTheStoresMessage) {
    list().cursor().first();
    const int before = list().cursor().recordCount();
    ui_.answerMessage(ui::Button::Ok);
    list().BtnDeleteClick();
    EXPECT_EQ(ui_.messages(), QStringList{GetParam().inUseMessage});
    EXPECT_EQ(list().cursor().recordCount(), before);
    EXPECT_FALSE(list().cursor().hasPendingChanges());
}

// An OK that lets a blank name through (past the edit dialog's own check) is refused by the
// store, and the edit dialog comes back with the row still being typed.
TEST_P(EveryList, ABlankNameIsRefusedByTheStoreAndTheEditDialogComesBack) {
    const int before = list().cursor().recordCount();
    ui_.answerModal(ModalResult::Ok);
    ui_.answerMessage(ui::Button::Ok);
    ui_.answerModal(ModalResult::Ok,
                    [](QDialog& d) { typeInto(d.findChild<QLineEdit*>(), "Vegan"); });
    list().BtnCreateClick();
    EXPECT_EQ(ui_.pendingAnswers(), 0u);
    EXPECT_EQ(ui_.messages(), QStringList{GetParam().missingMessage});
    EXPECT_EQ(list().cursor().recordCount(), before + 1);
    EXPECT_GE(list().cursor().findRow(GetParam().nameField, db::Value("Vegan")), 0);
    EXPECT_EQ(list().cursor().state(), db::Cursor::State::Browse);
}

TEST_P(EveryList, PickerModeHidesCreateDeleteAndEditUntilTheCallerShowsThemAgain) {
    auto& dlg = list();
    dlg.show();
    {
        cookvale::CategoryPickerScope picking(dlg);
        EXPECT_FALSE(dlg.EditButtonsShown());
        EXPECT_FALSE(dlg.BtnCreate->isVisible());
        EXPECT_FALSE(dlg.BtnDelete->isVisible());
        EXPECT_FALSE(dlg.BtnEdit->isVisible());
        EXPECT_TRUE(dlg.BtnOk->isVisible());
        EXPECT_TRUE(dlg.BtnCancel->isVisible());

        // The pick: a double click on a row closes the list as OK on that row.
        dlg.List->setCurrentIndex(dlg.List->model().index(1, 0));
        emit dlg.List->doubleClicked(dlg.List->model().index(1, 0));
        EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.cursor().currentIndex(), 1);
    }
    dlg.show();
    EXPECT_TRUE(dlg.EditButtonsShown());
    EXPECT_TRUE(dlg.BtnCreate->isVisible());
    EXPECT_TRUE(dlg.BtnDelete->isVisible());
    EXPECT_TRUE(dlg.BtnEdit->isVisible());
    dlg.ShowEditButtons(false);
    EXPECT_FALSE(dlg.EditButtonsShown());
    dlg.ShowEditButtons(true);
    EXPECT_TRUE(dlg.EditButtonsShown());
}

TEST_P(EveryList, EscapeOnTheListClosesWithCancel) {
    auto& dlg = list();
    dlg.PendingResult = TFormTemplateDialog::mrOk; // as after an earlier OK
    dlg.show();
    pressKey(dlg.List, Qt::Key_Escape);
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_P(EveryList, TitleButtonsAndHints) {
    auto& dlg = list();
    EXPECT_EQ(dlg.lblDialogTitle->text(), GetParam().title);
    for (TGraphicButton* b : {dlg.BtnCreate, dlg.BtnDelete, dlg.BtnEdit}) {
        ASSERT_NE(b->image(), nullptr);
        EXPECT_EQ(b->image()->deviceIndependentSize().toSize(), QSize(48, 48));
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    EXPECT_EQ(dlg.BtnCreate->image(), &images_->ImgCreateUp);
    EXPECT_EQ(dlg.BtnDelete->imageOver(), &images_->ImgDeleteOver);
    EXPECT_EQ(dlg.BtnEdit->imageDown(), &images_->ImgEditDown);
}

INSTANTIATE_TEST_SUITE_P(Lists, EveryList, ::testing::ValuesIn(kLists),
                         [](const auto& c) { return std::string(c.param.name); });

// Lists emptied before the program starts: edit and delete have nothing to work on.
class EmptyLists : public DialogFixture, public ::testing::WithParamInterface<ListCase> {
protected:
    void sampleData() override {}
};

TEST_P(EmptyLists, EditAndDeleteDoNothingOnAnEmptyList) {
    open();
    auto& dlg = GetParam().list(dialogs());
    ASSERT_TRUE(dlg.cursor().isEmpty());
    dlg.BtnEditClick();
    dlg.BtnDeleteClick();
    EXPECT_TRUE(ui_.shown().empty());
    EXPECT_TRUE(dlg.cursor().isEmpty());
    EXPECT_EQ(dlg.cursor().state(), db::Cursor::State::Browse);
    EXPECT_FALSE(dlg.cursor().hasPendingChanges());
}

INSTANTIATE_TEST_SUITE_P(Lists, EmptyLists, ::testing::ValuesIn(kLists),
                         [](const auto& c) { return std::string(c.param.name); });

// ---------------------------------------------------------------------------------------------
// The three name dialogs alike

struct EditCase {
    const char* name;
    std::function<cookvale::TCategoryEditDialog&(cookvale::DialogSet&)> dialog;
    std::function<db::Cursor&(cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes&)> cursor;
    const char* field;
    QString missing;
    QString title;
    QString label;
};
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

const EditCase kEdits[] = {
    {"FoodGroup",
     [](cookvale::DialogSet& s) -> cookvale::TCategoryEditDialog& {
         return *s.DialogFoodGroupEdit;
     },
     [](cookvale::TDataModuleFoods& f, cookvale::TDataModuleRecipes&) -> db::Cursor& {
         return f.tblFoodGroups;
     },
     "FdGrp_Desc", "Missing Group Name", "Food Group", "Group Name:"},
    {"RecipeType",
     [](cookvale::DialogSet& s) -> cookvale::TCategoryEditDialog& {
         return *s.DialogRecipeTypeEdit;
     },
     [](cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes& r) -> db::Cursor& {
         return r.tblRecipeTypes;
     },
     "Recipe Type", "Missing Type", "Add/Edit Type Dialog", "Recipe Type:"},
    {"Cuisine",
     [](cookvale::DialogSet& s) -> cookvale::TCategoryEditDialog& {
         return *s.DialogRecipeCuisineEdit;
     },
     [](cookvale::TDataModuleFoods&, cookvale::TDataModuleRecipes& r) -> db::Cursor& {
         return r.tblRecipeCuisine;
     },
     "Cuisine", "Missing Cuisine", "Add/Edit Cuisine Dialog", "Cuisine"},
};

class EveryEditDialog : public CategoryDialogs, public ::testing::WithParamInterface<EditCase> {
protected:
    cookvale::TCategoryEditDialog& dialog() { return GetParam().dialog(dialogs()); }
    db::Cursor& cursor() { return GetParam().cursor(foods(), recipes()); }
};

TEST_P(EveryEditDialog, OkWithAnEmptyOrBlankNameShowsTheMissingMessageAndStaysOpen) {
    auto& dlg = dialog();
    EXPECT_EQ(dlg.lblDialogTitle->text(), GetParam().title);
    EXPECT_EQ(dlg.nameLabel()->text(), GetParam().label);
    cursor().insert();
    dlg.show();
    for (const QString& typed : {QString(), QString("   ")}) {
        SCOPED_TRACE(typed.toStdString());
        typeInto(dlg.nameBox(), typed);
        dlg.BtnOk->setFocus();
        ui_.answerMessage(ui::Button::Ok);
        dlg.BtnOkClick();
        EXPECT_EQ(ui_.messages().back(), GetParam().missing);
        EXPECT_EQ(ui_.shown().back().caption, QApplication::applicationDisplayName());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
        EXPECT_EQ(dlg.focusWidget(), dlg.nameBox());
    }
    EXPECT_EQ(ui_.messages().size(), 2);

    // Enter in the box is OK: with a name it closes, and the name is in the row.
    typeInto(dlg.nameBox(), "Named");
    pressKey(dlg.nameBox(), Qt::Key_Enter);
    EXPECT_EQ(ui_.messages().size(), 2);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_EQ(cursor().value(GetParam().field).asText(), "Named");
    cursor().cancel();
}

TEST_P(EveryEditDialog, TheBoxTakesNoMoreThanTheFieldHolds) {
    auto& dlg = dialog();
    cursor().insert();
    typeInto(dlg.nameBox(), QString(200, 'x'));
    EXPECT_EQ(dlg.nameBox()->text().size(), cursor().field(GetParam().field).maxLength);
    EXPECT_NO_THROW(cursor().post());
}

INSTANTIATE_TEST_SUITE_P(Edits, EveryEditDialog, ::testing::ValuesIn(kEdits),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(CategoryDialogs, DeletingAnUnusedTypeAsksFirstAndNoKeepsIt) {
    rows("INSERT INTO Recipe_Types (\"Recipe Type\") VALUES ('Brunch')");
    recipes().tblRecipeTypes.refresh();
    auto& types = *dialogs().DialogRecipeTypes;
    ASSERT_TRUE(types.cursor().locate("Recipe Type", db::Value(std::string("Brunch"))));

    ui_.answerMessage(ui::Button::No);
    types.BtnDeleteClick();
    EXPECT_EQ(types.cursor().recordCount(), 3);
    ui_.answerMessage(ui::Button::Yes);
    types.BtnDeleteClick();
    EXPECT_EQ(types.cursor().recordCount(), 2);
    EXPECT_EQ(ui_.messages(), QStringList({"Are you sure you want to delete [ Brunch ]",
                                           "Are you sure you want to delete [ Brunch ]"}));
}

} // namespace
