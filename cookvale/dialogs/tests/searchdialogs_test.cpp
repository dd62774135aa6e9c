// SPDX-License-Identifier: MIT
// The keyword, saved-search list and rule dialogs of both sides, driven headless through
// their handlers with scripted answers, and checked against the cursors and the searches run
// on what they saved.
#include "dialog_fixture.h"

#include "controls/GraphicButton.h"
#include "dialogs/DialogFoodAdvancedSearch.h"
#include "dialogs/DialogFoodAdvancedSearchList.h"
#include "dialogs/DialogFoodSimpleSearch.h"
#include "dialogs/DialogRecipeAdvancedSearch.h"
#include "dialogs/DialogRecipeAdvancedSearchList.h"
#include "dialogs/DialogRecipeSimpleSearch.h"
#include "ui/dataaware.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

using cookvale::TFormTemplateDialog;
using cookvale::TSearchListDialog;
using cookvale::TSearchRulesDialog;
using cookvale::TSimpleSearchDialog;
using ui::Button;
using ui::ModalResult;

enum class Side { Foods, Recipes };

const char* sideName(Side s) {
    return s == Side::Foods ? "Foods" : "Recipes";
}

void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// As the user types: the box shows the text and reports it as edited.
void type(QLineEdit* box, const QString& text) {
    box->setText(text);
    emit box->textEdited(text);
}

void choose(QComboBox* box, const QString& text) {
    int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

class SearchDialogs : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        QApplication::setApplicationDisplayName("Cookvale");
    }

    TSimpleSearchDialog& simple(Side s) {
        if (s == Side::Foods) return *dialogs().DialogFoodSimpleSearch;
        return *dialogs().DialogRecipeSimpleSearch;
    }
    TSearchListDialog& list(Side s) {
        if (s == Side::Foods) return *dialogs().DialogFoodAdvancedSearchList;
        return *dialogs().DialogRecipeAdvancedSearchList;
    }
    TSearchRulesDialog& rules(Side s) {
        if (s == Side::Foods) return *dialogs().DialogFoodAdvancedSearch;
        return *dialogs().DialogRecipeAdvancedSearch;
    }
    cookvale::TDialogFoodAdvancedSearch& foodRules() { return *dialogs().DialogFoodAdvancedSearch; }
    cookvale::TDialogRecipeAdvancedSearch& recipeRules() {
        return *dialogs().DialogRecipeAdvancedSearch;
    }
    db::Cursor& history(Side s) {
        return s == Side::Foods ? foods().tblSimpleSearch : recipes().tblSimpleSearch;
    }
    db::Cursor& searches(Side s) {
        return s == Side::Foods ? foods().tblAdvancedSearch : recipes().tblAdvancedSearch;
    }
    db::Cursor& ruleRows(Side s) {
        return s == Side::Foods ? foods().tblAdvancedSearchRules : recipes().tblAdvancedSearchRules;
    }
    // What the database itself holds, read on a connection of its own.
    long long stored(const std::string& sql) {
        db::Connection c((program_ / "Data" / "cookvale.db").string());
        db::Statement st(c, sql);
        return st.step() ? st.getInt(0) : -1;
    }
    void apply(Side s) { foods().database().applyUpdates({&searches(s), &ruleRows(s)}); }

    // A new saved search being edited, as the list's create and the main window start it.
    void startSearch(Side s, const std::string& name = {}) {
        db::Cursor& c = searches(s);
        c.insert();
        c.setValue("SID", s == Side::Foods ? foods().NewAdvancedSearchID()
                                           : recipes().NewAdvancedSearchID());
        if (!name.empty()) c.setValue("S_NAME", name);
    }
};

// ---------------------------------------------------------------------------------------------
// Keyword dialog

class SimpleSearch : public SearchDialogs, public ::testing::WithParamInterface<Side> {};

TEST_P(SimpleSearch, EnterRecordsTheKeywordAndClosesEmptyBoxDoesNothing) {
    open();
    TSimpleSearchDialog& dlg = simple(GetParam());
    db::Cursor& h = history(GetParam());
    EXPECT_FALSE(dlg.BtnCancel->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.BtnOk->toolTip(), GetParam() == Side::Foods ? "Search" : "Ok");
    EXPECT_EQ(dlg.windowTitle(), "Simple Search");

    dlg.EditSearchSimple->setText("left from last time");
    dlg.show();
    EXPECT_EQ(dlg.EditSearchSimple->text(), "");
    key(dlg.EditSearchSimple, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(h.recordCount(), 0);
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);

    type(dlg.EditSearchSimple, "Milk");
    key(dlg.EditSearchSimple, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_EQ(column(h, "Keyword"), std::vector<std::string>{"Milk"});
    EXPECT_EQ(h.value("Keyword").asText(), "Milk"); // the caller reads it from the current row

    // The history is written at once, not pending.
    const std::string table =
        GetParam() == Side::Foods ? "Food_SimpleSearch" : "Recipe_SimpleSearch";
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + table + " WHERE Keyword = 'Milk'"), 1);
    EXPECT_TRUE(ui_.shown().empty());
}

TEST_P(SimpleSearch, EscapeInTheBoxCancelsWithoutRecording) {
    open();
    TSimpleSearchDialog& dlg = simple(GetParam());
    dlg.show();
    type(dlg.EditSearchSimple, "Milk");
    key(dlg.EditSearchSimple, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
    EXPECT_EQ(history(GetParam()).recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothSides, SimpleSearch, ::testing::Values(Side::Foods, Side::Recipes),
                         [](const auto& p) { return std::string(sideName(p.param)); });

// ---------------------------------------------------------------------------------------------
// Rule dialog: the checks of adding a rule

struct RejectedRule {
    const char* name;
    Side side;
    int page;
    std::function<void(TSearchRulesDialog&)> prepare;
    QString message;
    std::function<QWidget*(TSearchRulesDialog&)> focus;
};

class RuleChecks : public SearchDialogs, public ::testing::WithParamInterface<RejectedRule> {};

TEST_P(RuleChecks, ShowsTheMessageFocusesTheBoxAndAddsNothing) {
    const RejectedRule& c = GetParam();
    open();
    startSearch(c.side, "s");
    TSearchRulesDialog& dlg = rules(c.side);
    dlg.show();
    dlg.setItemIndex(c.page);
    ASSERT_EQ(dlg.NotebookRule->currentIndex(), c.page);
    if (c.prepare) c.prepare(dlg);
    ui_.answerMessage(Button::Ok);
    dlg.btnAddConditionClick();

    ASSERT_EQ(ui_.messages(), QStringList{c.message});
    EXPECT_EQ(ui_.shown()[0].caption, "Cookvale");
    EXPECT_TRUE(ruleRows(c.side).isEmpty());
    EXPECT_FALSE(ruleRows(c.side).hasPendingChanges());
    EXPECT_EQ(dlg.focusWidget(), c.focus(dlg));
    EXPECT_TRUE(dlg.isVisible());
    dlg.hide();
}

auto foodDlg = [](TSearchRulesDialog& d) -> cookvale::TDialogFoodAdvancedSearch& {
    return static_cast<cookvale::TDialogFoodAdvancedSearch&>(d);
};
auto recipeDlg = [](TSearchRulesDialog& d) -> cookvale::TDialogRecipeAdvancedSearch& {
    return static_cast<cookvale::TDialogRecipeAdvancedSearch&>(d);
};
QWidget* conditionBox(TSearchRulesDialog& d) {
    return d.ComboBoxCondition;
}
QWidget* valueBox(TSearchRulesDialog& d) {
    return d.edtValue;
}
void conditionOnly(TSearchRulesDialog& d) {
    d.ComboBoxCondition->setEditText(">");
}
void valueOnly(TSearchRulesDialog& d) {
    type(d.edtValue, "20");
}
void wordAsValue(TSearchRulesDialog& d) {
    d.ComboBoxCondition->setEditText(">");
    type(d.edtValue, "abc");
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, RuleChecks,
    ::testing::Values(
        RejectedRule{
            "FoodNameEmpty",
            Side::Foods,
            0,
            {},
            "Please Enter a word to search for!!",
            [](TSearchRulesDialog& d) -> QWidget* { return foodDlg(d).edtSearchFoodName; }},
        RejectedRule{
            "FoodGroupNotChosen",
            Side::Foods,
            1,
            {},
            "Please Select a Food Group.",
            [](TSearchRulesDialog& d) -> QWidget* { return foodDlg(d).dbLookupComboBoxFoodGroup; }},
        RejectedRule{"FoodNutrientNoCondition", Side::Foods, 2, valueOnly,
                     "Please Select a Condition.", conditionBox},
        RejectedRule{"FoodNutrientNoValue", Side::Foods, 2, conditionOnly, "Please Enter a Value.",
                     valueBox},
        RejectedRule{"FoodNutrientWordValue", Side::Foods, 2, wordAsValue,
                     "Invalid search rule \"Protein\": \"abc\" is not a number", valueBox},
        // A condition typed by hand that is no comparison would fail only when
        // the search runs.
        RejectedRule{"FoodNutrientTypedCondition", Side::Foods, 2,
                     [](TSearchRulesDialog& d) {
                         d.ComboBoxCondition->setEditText("<>");
                         type(d.edtValue, "5");
                     },
                     "Invalid search rule \"Protein\": \"<>\" is not a comparison", conditionBox},
        RejectedRule{
            "RecipeNameEmpty",
            Side::Recipes,
            0,
            {},
            "Please Enter a word to search for!!",
            [](TSearchRulesDialog& d) -> QWidget* { return recipeDlg(d).edtSearchRecipeName; }},
        RejectedRule{"RecipeNutrientNoCondition", Side::Recipes, 4, valueOnly,
                     "Please Select a Condition.", conditionBox},
        RejectedRule{"RecipeNutrientNoValue", Side::Recipes, 4, conditionOnly,
                     "Please Enter a Value.", valueBox},
        RejectedRule{"RecipeNutrientWordValue", Side::Recipes, 4, wordAsValue,
                     "Invalid search rule \"Protein\": \"abc\" is not a number", valueBox}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Rule dialog: the rules written

struct AcceptedRule {
    const char* name;
    Side side;
    int page;
    std::function<void(SearchDialogs&, TSearchRulesDialog&)> enter; // fills the page and adds
    std::string field, condition, value, extraInfo;
    std::function<void(TSearchRulesDialog&)> after; // what the page shows afterwards
};

class RulesWritten : public SearchDialogs, public ::testing::WithParamInterface<AcceptedRule> {
public:
    using SearchDialogs::foods; // for the case table
};

TEST_P(RulesWritten, OneRuleUnderTheSearchNumberWithTheVocabulary) {
    const AcceptedRule& c = GetParam();
    open();
    startSearch(c.side, "s");
    const db::Value sid = searches(c.side).value("SID");
    TSearchRulesDialog& dlg = rules(c.side);
    dlg.setItemIndex(c.page);
    c.enter(*this, dlg);

    db::Cursor& r = ruleRows(c.side);
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.state(), db::Cursor::State::Browse);
    EXPECT_TRUE(r.hasPendingChanges());
    EXPECT_EQ(r.value("SID"), sid);
    EXPECT_EQ(r.value("Field").asText(), c.field);
    EXPECT_EQ(r.value("Condition").asText(), c.condition);
    EXPECT_EQ(r.value("RValue").asText(), c.value);
    EXPECT_EQ(r.value("ExtraInfo").asText(), c.extraInfo);
    EXPECT_EQ(dlg.DBGridRules->model().rowCount(), 1);
    if (c.after) c.after(dlg);
    EXPECT_TRUE(ui_.shown().empty());
}

void addByButton(SearchDialogs&, TSearchRulesDialog& d) {
    d.btnAddConditionClick();
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, RulesWritten,
    ::testing::Values(
        AcceptedRule{
            "FoodNameByEnter", Side::Foods, 0,
            [](SearchDialogs&, TSearchRulesDialog& d) {
                type(foodDlg(d).edtSearchFoodName, "raw");
                key(foodDlg(d).edtSearchFoodName, Qt::Key_Return);
            },
            "FoodName", "contains", "raw", "",
            [](TSearchRulesDialog& d) { EXPECT_EQ(foodDlg(d).edtSearchFoodName->text(), ""); }},
        AcceptedRule{"FoodGroup", Side::Foods, 1,
                     [](SearchDialogs&, TSearchRulesDialog& d) {
                         choose(foodDlg(d).dbLookupComboBoxFoodGroup, "Fruits");
                         d.btnAddConditionClick();
                     },
                     "FoodGroup", "is", "Fruits", "900",
                     [](TSearchRulesDialog& d) {
                         EXPECT_EQ(foodDlg(d).dbLookupComboBoxFoodGroup->currentText(), "Fruits");
                     }},
        // Another window moved the group cursor after the choice: the rule names the group shown.
        AcceptedRule{"FoodGroupShownWins",
                     Side::Foods,
                     1,
                     [](SearchDialogs& f, TSearchRulesDialog& d) {
                         choose(foodDlg(d).dbLookupComboBoxFoodGroup, "Fruits");
                         static_cast<RulesWritten&>(f).foods().tblFoodGroups.first();
                         d.btnAddConditionClick();
                     },
                     "FoodGroup",
                     "is",
                     "Fruits",
                     "900",
                     {}},
        AcceptedRule{"FoodNutrientByEnterInValue", Side::Foods, 2,
                     [](SearchDialogs& f, TSearchRulesDialog& d) {
                         ASSERT_TRUE(static_cast<RulesWritten&>(f).foods().tblNutrDef.locate(
                             "Nutr_No", 203));
                         choose(d.ComboBoxCondition, ">");
                         type(d.edtValue, "20");
                         key(d.edtValue, Qt::Key_Return);
                     },
                     "Protein", ">", "20", "203",
                     [](TSearchRulesDialog& d) {
                         EXPECT_EQ(d.edtValue->text(), "");
                         EXPECT_EQ(d.ComboBoxCondition->currentText(), ">");
                     }},
        AcceptedRule{
            "RecipeName", Side::Recipes, 0,
            [](SearchDialogs&, TSearchRulesDialog& d) {
                type(recipeDlg(d).edtSearchRecipeName, "tart");
                d.btnAddConditionClick();
            },
            "RecipeName", "contains", "tart", "",
            [](TSearchRulesDialog& d) { EXPECT_EQ(recipeDlg(d).edtSearchRecipeName->text(), ""); }},
        AcceptedRule{"RecipeIngredientEmpty",
                     Side::Recipes,
                     1,
                     addByButton,
                     "Ingredients",
                     "contains",
                     "",
                     "",
                     {}},
        AcceptedRule{"RecipeIngredientByEnter", Side::Recipes, 1,
                     [](SearchDialogs&, TSearchRulesDialog& d) {
                         type(recipeDlg(d).editSearchIngredient, "butter");
                         key(recipeDlg(d).editSearchIngredient, Qt::Key_Return);
                     },
                     "Ingredients", "contains", "butter", "",
                     [](TSearchRulesDialog& d) {
                         EXPECT_EQ(recipeDlg(d).editSearchIngredient->text(), "");
                     }},
        AcceptedRule{"RecipeType", Side::Recipes, 2,
                     [](SearchDialogs&, TSearchRulesDialog& d) {
                         choose(recipeDlg(d).DBLookupComboBoxRecipeType, "Snack");
                         d.btnAddConditionClick();
                     },
                     "RecipeType", "is", "Snack", "",
                     [](TSearchRulesDialog& d) {
                         EXPECT_EQ(recipeDlg(d).DBLookupComboBoxRecipeType->currentText(), "Snack");
                     }},
        AcceptedRule{"RecipeCuisineNotChosen",
                     Side::Recipes,
                     3,
                     addByButton,
                     "RecipeCuisine",
                     "is",
                     "",
                     "",
                     {}},
        AcceptedRule{"RecipeNutrient",
                     Side::Recipes,
                     4,
                     [](SearchDialogs& f, TSearchRulesDialog& d) {
                         ASSERT_TRUE(static_cast<RulesWritten&>(f).foods().tblNutrDef.locate(
                             "Nutr_No", 208));
                         choose(d.ComboBoxCondition, ">=");
                         type(d.edtValue, "100");
                         d.btnAddConditionClick();
                     },
                     "Energy",
                     ">=",
                     "100",
                     "208",
                     {}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Rule dialog: pages, remove and OK

class RuleDialog : public SearchDialogs, public ::testing::WithParamInterface<Side> {};

TEST_P(RuleDialog, RadioItemsSelectThePageAtTheirPosition) {
    open();
    TSearchRulesDialog& dlg = rules(GetParam());
    EXPECT_EQ(dlg.ItemIndex(), 0);
    EXPECT_EQ(dlg.NotebookRule->currentIndex(), 0);
    EXPECT_EQ(dlg.RadioGroupRules->title(), " Condition Selection:");
    const auto radios = dlg.RadioGroupRules->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), GetParam() == Side::Foods ? 3 : 5);
    EXPECT_EQ(dlg.NotebookRule->count(), radios.size());
    for (int i = static_cast<int>(radios.size()) - 1; i >= 0; --i) {
        radios[i]->click();
        EXPECT_EQ(dlg.ItemIndex(), i);
        EXPECT_EQ(dlg.NotebookRule->currentIndex(), i);
    }
    EXPECT_EQ(radios.last()->text(), "By Nutrient and its Value...");
    EXPECT_EQ(dlg.windowTitle(), GetParam() == Side::Foods ? "Advanced Search" : "Advance Search");
}

TEST_P(RuleDialog, OkNeedsANameAndARule) {
    open();
    startSearch(GetParam());
    TSearchRulesDialog& dlg = rules(GetParam());
    dlg.show();
    struct Step {
        QString name;
        bool withRule;
        QString message; // empty: closes with OK
    };
    const Step steps[] = {
        {"", false, "Please Enter the Rule Group Name"},
        {"   ", true, "Please Enter the Rule Group Name"},
        {"Fruit", false, "Please Add at list one  Condition"},
        {"Fruit", true, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name.toStdString() + (s.withRule ? " with a rule" : " without rules"));
        type(dlg.dbedtRuleGroupName, s.name);
        while (!ruleRows(GetParam()).isEmpty()) dlg.btnRemoveClick();
        if (s.withRule) {
            dlg.setItemIndex(GetParam() == Side::Foods ? 0 : 1);
            QLineEdit* box = GetParam() == Side::Foods ? foodRules().edtSearchFoodName
                                                       : recipeRules().editSearchIngredient;
            type(box, "apple");
            dlg.btnAddConditionClick();
        }
        ui_ = {};
        if (!s.message.isEmpty()) ui_.answerMessage(Button::Ok);
        dlg.BtnOkClick();
        if (s.message.isEmpty()) {
            EXPECT_TRUE(ui_.messages().isEmpty());
            EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
            EXPECT_FALSE(dlg.isVisible());
        } else {
            EXPECT_EQ(ui_.messages(), QStringList{s.message});
            EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
            EXPECT_TRUE(dlg.isVisible());
        }
    }
    EXPECT_EQ(searches(GetParam()).value("S_NAME").asText(), "Fruit");
}

TEST_P(RuleDialog, RemoveDeletesTheCurrentRuleAndNothingWhenNone) {
    open();
    startSearch(GetParam(), "s");
    TSearchRulesDialog& dlg = rules(GetParam());
    dlg.btnRemoveClick(); // no rule: nothing, no error
    dlg.setItemIndex(GetParam() == Side::Foods ? 0 : 1);
    QLineEdit* box = GetParam() == Side::Foods ? foodRules().edtSearchFoodName
                                               : recipeRules().editSearchIngredient;
    for (const char* w : {"a", "b", "c"}) {
        type(box, w);
        dlg.btnAddConditionClick();
    }
    db::Cursor& r = ruleRows(GetParam());
    r.moveTo(1);
    dlg.btnRemoveClick();
    EXPECT_EQ(column(r, "RValue"), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(ui_.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(BothSides, RuleDialog, ::testing::Values(Side::Foods, Side::Recipes),
                         [](const auto& p) { return std::string(sideName(p.param)); });

// ---------------------------------------------------------------------------------------------
// Saved-search list, with the rule dialog it opens

class SearchList : public SearchDialogs, public ::testing::WithParamInterface<Side> {
protected:
    void sampleData() override {
        DialogFixture::sampleData();
        rows(R"(
            INSERT INTO FD_AdvancedSearch VALUES (1, 'Fruit raw'), (2, 'Dairy');
            INSERT INTO FD_AdvancedSearchRules (Field, Condition, RValue, ExtraInfo, SID) VALUES
                ('FoodGroup', 'is', 'Fruits', '900', 1), ('FoodName', 'contains', 'raw', NULL, 1),
                ('FoodGroup', 'is', 'Dairy', '100', 2);
            INSERT INTO R_AdvancedSearch VALUES (1, 'Fruit raw'), (2, 'Dairy');
            INSERT INTO R_AdvancedSearchRules (Field, Condition, RValue, ExtraInfo, SID) VALUES
                ('Ingredients', 'contains', 'apple', NULL, 1), ('RecipeName', 'contains', 'tart', NULL, 1),
                ('Ingredients', 'contains', 'butter', NULL, 2);
        )");
    }

    std::string rulesTable() const {
        return GetParam() == Side::Foods ? "FD_AdvancedSearchRules" : "R_AdvancedSearchRules";
    }

    // The rule dialog as the user fills it: a name and keyword rules on the first page that
    // takes a word, then OK.
    std::function<void(QDialog&)> fillRules(const QString& name, std::vector<QString> words) {
        return [this, name, words](QDialog&) {
            TSearchRulesDialog& dlg = rules(GetParam());
            type(dlg.dbedtRuleGroupName, name);
            dlg.setItemIndex(0);
            QLineEdit* box = GetParam() == Side::Foods ? foodRules().edtSearchFoodName
                                                       : recipeRules().edtSearchRecipeName;
            for (const QString& w : words) {
                type(box, w);
                key(box, Qt::Key_Return);
            }
            dlg.BtnOkClick();
        };
    }
};

TEST_P(SearchList, DeleteClosesAsOkWhateverTheAnswer) {
    open();
    TSearchListDialog& dlg = list(GetParam());
    db::Cursor& s = searches(GetParam());
    ASSERT_TRUE(s.locate("SID", 1));

    ui_.answerMessage(Button::No);
    dlg.BtnDeleteClick();
    EXPECT_EQ(ui_.messages(), QStringList{"Are you sure you want to delete [ Fruit raw ]"});
    EXPECT_EQ(ui_.shown()[0].caption, "Confirmation!");
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_EQ(s.recordCount(), 2);
    EXPECT_FALSE(s.hasPendingChanges());

    dlg.PendingResult = TFormTemplateDialog::mrCancel;
    ui_.answerMessage(Button::Yes);
    dlg.BtnDeleteClick();
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_EQ(column(s, "S_NAME"), std::vector<std::string>{"Dairy"});
    apply(GetParam());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + rulesTable() + " WHERE SID = 1"), 0);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + rulesTable() + " WHERE SID = 2"), 1);
}

TEST_P(SearchList, DeleteAndEditDoNothingWithoutSavedSearches) {
    rows("DELETE FROM FD_AdvancedSearchRules; DELETE FROM FD_AdvancedSearch;"
         "DELETE FROM R_AdvancedSearchRules; DELETE FROM R_AdvancedSearch;");
    open();
    TSearchListDialog& dlg = list(GetParam());
    dlg.BtnDeleteClick();
    dlg.BtnEditClick();
    EXPECT_TRUE(ui_.shown().empty()); // no question, no rule dialog
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
    EXPECT_EQ(searches(GetParam()).state(), db::Cursor::State::Browse);
}

TEST_P(SearchList, EditingASearchAndRemovingAllItsRulesCannotBeConfirmed) {
    open();
    TSearchListDialog& dlg = list(GetParam());
    db::Cursor& s = searches(GetParam());
    ASSERT_TRUE(s.locate("SID", 1));
    bool refused = false;
    // The user removes both rules and presses OK, which refuses; then gives up with Cancel.
    ui_.answerModal(ModalResult::Cancel, [&](QDialog&) {
        TSearchRulesDialog& rd = rules(GetParam());
        EXPECT_EQ(s.state(), db::Cursor::State::Edit);
        EXPECT_EQ(rd.dbedtRuleGroupName->text(), "Fruit raw");
        EXPECT_EQ(ruleRows(GetParam()).recordCount(), 2);
        rd.btnRemoveClick();
        rd.btnRemoveClick();
        rd.btnRemoveClick();
        rd.BtnOkClick();
        refused = rd.PendingResult != TFormTemplateDialog::mrOk;
    });
    ui_.answerMessage(Button::Ok);
    dlg.BtnEditClick();
    EXPECT_TRUE(refused);
    EXPECT_EQ(ui_.messages(), QStringList{"Please Add at list one  Condition"});
    EXPECT_EQ(ui_.shown()[0].text, GetParam() == Side::Foods ? "DialogFoodAdvancedSearch"
                                                             : "DialogRecipeAdvancedSearch");
    EXPECT_EQ(s.state(), db::Cursor::State::Browse);
    EXPECT_EQ(s.value("S_NAME").asText(), "Fruit raw");
}

TEST_P(SearchList, EditKeepsANewNameOnOk) {
    open();
    TSearchListDialog& dlg = list(GetParam());
    db::Cursor& s = searches(GetParam());
    ASSERT_TRUE(s.locate("SID", 2));
    ui_.answerModal(ModalResult::Ok, fillRules("Milk things", {}));
    dlg.BtnEditClick();
    EXPECT_EQ(s.state(), db::Cursor::State::Browse);
    EXPECT_EQ(column(s, "S_NAME"), (std::vector<std::string>{"Fruit raw", "Milk things"}));
    EXPECT_TRUE(s.hasPendingChanges());
}

TEST_P(SearchList, CancellingANewSearchDropsTheRulesAddedForIt) {
    open();
    TSearchListDialog& dlg = list(GetParam());
    db::Cursor& s = searches(GetParam());
    db::Cursor& r = ruleRows(GetParam());
    db::Value firstSid;
    ui_.answerModal(ModalResult::Cancel, [&](QDialog& d) {
        fillRules("Never mind", {"apple", "pie"})(d);
        firstSid = s.value("SID");
        EXPECT_EQ(r.recordCount(), 2);
    });
    dlg.BtnCreateClick();
    EXPECT_EQ(firstSid, db::Value(3));
    EXPECT_EQ(s.recordCount(), 2);
    EXPECT_FALSE(s.hasPendingChanges());
    EXPECT_FALSE(r.hasPendingChanges());

    // The next new search gets the same number and starts without rules.
    ui_.answerModal(ModalResult::Ok, [&](QDialog& d) {
        EXPECT_EQ(s.value("SID"), firstSid);
        EXPECT_TRUE(r.isEmpty());
        fillRules("Apples", {"apple"})(d);
    });
    dlg.BtnCreateClick();
    dlg.BtnOkClick();
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    apply(GetParam());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + rulesTable() + " WHERE SID = 3"), 1);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + rulesTable()), 4);
}

TEST_P(SearchList, DoubleClickPicksTheSearchAsOk) {
    open();
    TSearchListDialog& dlg = list(GetParam());
    ASSERT_TRUE(searches(GetParam()).locate("SID", 2));
    dlg.show();
    emit dlg.dbGridAdvancedSearch->doubleClicked(dlg.dbGridAdvancedSearch->currentIndex());
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(searches(GetParam()).value("S_NAME").asText(), "Dairy");
}

TEST_P(SearchList, GridShowsTheNames) {
    open();
    TSearchListDialog& dlg = list(GetParam());
    const auto& m = dlg.dbGridAdvancedSearch->model();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              GetParam() == Side::Foods ? "Predefined Advanced Search" : "S_NAME");
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 0), Qt::DisplayRole).toString(), "Dairy");
    EXPECT_EQ(dlg.BtnCreate->toolTip(), "Create New Advanced Search");
    EXPECT_EQ(dlg.BtnDelete->toolTip(), "Delete Select Advanced Search");
    EXPECT_EQ(dlg.BtnEdit->toolTip(), "Edit Selected Advanced Search");
    EXPECT_EQ(dlg.windowTitle(), "Advanced Search List");
}

INSTANTIATE_TEST_SUITE_P(BothSides, SearchList, ::testing::Values(Side::Foods, Side::Recipes),
                         [](const auto& p) { return std::string(sideName(p.param)); });

TEST_F(SearchDialogs, RecipeListEscapeInTheGridCancels) {
    open();
    TSearchListDialog& dlg = list(Side::Recipes);
    dlg.show();
    key(dlg.dbGridAdvancedSearch, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.PendingResult, TFormTemplateDialog::mrCancel);
}

// ---------------------------------------------------------------------------------------------
// Saved and run

TEST_F(SearchDialogs, TwoFoodNameRulesListOnlyFoodsWithBothWords) {
    open();
    TSearchListDialog& dlg = list(Side::Foods);
    ui_.answerModal(ModalResult::Ok, [&](QDialog&) {
        type(foodRules().dbedtRuleGroupName, "Raw frozen");
        foodRules().setItemIndex(0);
        for (const char* w : {"raw", "frozen"}) {
            type(foodRules().edtSearchFoodName, w);
            key(foodRules().edtSearchFoodName, Qt::Key_Return);
        }
        foodRules().BtnOkClick();
    });
    dlg.BtnCreateClick();
    dlg.BtnOkClick();
    ASSERT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    apply(Side::Foods); // as the main window does after OK

    foods().RunAdvancedSearch("raw FROZEN");
    EXPECT_EQ(column(foods().qryFoodDescDisplay, "Desc"),
              std::vector<std::string>{"Apples, frozen, raw"});
}

TEST_F(SearchDialogs, EmptyIngredientRuleListsEveryRecipeWithAnIngredient) {
    open();
    TSearchListDialog& dlg = list(Side::Recipes);
    ui_.answerModal(ModalResult::Ok, [&](QDialog&) {
        type(recipeRules().dbedtRuleGroupName, "Any ingredient");
        recipeRules().setItemIndex(1);
        recipeRules().editSearchIngredient->clear();
        key(recipeRules().editSearchIngredient, Qt::Key_Return);
        recipeRules().BtnOkClick();
    });
    dlg.BtnCreateClick();
    dlg.BtnOkClick();
    ASSERT_EQ(dlg.PendingResult, TFormTemplateDialog::mrOk);
    apply(Side::Recipes);

    recipes().RunAdvancedSearch("Any ingredient");
    EXPECT_EQ(column(recipes().qryRecipeDescDisplay, "Recipe Name"),
              std::vector<std::string>{"Tarte"});
}

} // namespace
