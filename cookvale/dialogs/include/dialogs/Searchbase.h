// SPDX-License-Identifier: MIT
// What the food and recipe search dialogs share: the keyword dialog, the list of saved
// searches and the rule editor of one saved search. Each side supplies its own search store
// (its data module); the two sides differ only in texts and rule pages.
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"
#include "store/searchstore.h"
#include "ui/uiservices.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace db {
class Cursor;
}
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

namespace cookvale {

// Asks for one keyword and records it in the history at once. OK (or Enter in the box) with an
// empty box does nothing; Escape cancels. The box is emptied each time the dialog is shown.
// After OK the keyword is the current row of the history cursor.
class TSimpleSearchDialog : public TFormTemplateDialog {
    Q_OBJECT
public:
    void BtnOkClick() override;

    QLabel* Label1 = nullptr;
    QLineEdit* EditSearchSimple = nullptr;

protected:
    TSimpleSearchDialog(DialogContext& context, QWidget* owner, SearchStore& store,
                        const QString& okHint);
    void showEvent(QShowEvent* e) override;

    DialogContext& context_;

private:
    SearchStore& store_;
};

// The saved searches of one side. Everything changed here stays pending in the saved-search
// and rule cursors: the caller applies both (searches first) after OK and discards both after
// Cancel. After OK the current saved search is the one the user picked.
class TSearchListDialog : public TFormTemplateDialog {
    Q_OBJECT
public:
    // A new saved search with a fresh number, edited in the rule dialog; kept on its OK.
    void BtnCreateClick();
    // The current saved search in the rule dialog; its Cancel drops the change of the row.
    void BtnEditClick();
    // Deletes the current saved search after confirmation, then closes the list as OK
    // whatever the answer. Does nothing while there is no saved search.
    void BtnDeleteClick();

    ui::DBGrid* dbGridAdvancedSearch = nullptr;
    TGraphicButton* BtnCreate = nullptr;
    TGraphicButton* BtnDelete = nullptr;
    TGraphicButton* BtnEdit = nullptr;

protected:
    struct Texts {
        QString columnTitle; // empty: the field's name
        bool appendNew = false;
        bool escapeInGridCancels = false;
    };
    TSearchListDialog(DialogContext& context, QWidget* owner, SearchStore& store,
                      const Texts& texts);

    virtual TFormTemplateDialog& ruleDialog() = 0;

    DialogContext& context_;

private:
    void editStartedRow();

    SearchStore& store_;
    bool appendNew_;
};

// The name and the rules of the current saved search. A rule page per radio item; adding
// checks the page's input, inserts the rule under the search's number and posts it (pending).
// OK needs a name and at least one rule. The radio choice and the boxes are kept between
// openings.
class TSearchRulesDialog : public TFormTemplateDialog {
    Q_OBJECT
public:
    void btnAddConditionClick();
    // Deletes the current rule (pending, no question); nothing when there is none.
    void btnRemoveClick();
    void BtnOkClick() override;

    // The selected radio item, which is also the page shown.
    int ItemIndex() const;
    void setItemIndex(int index);

    QLabel* lblSearchName = nullptr;
    ui::DBEdit* dbedtRuleGroupName = nullptr;
    QGroupBox* RadioGroupRules = nullptr;
    QStackedWidget* NotebookRule = nullptr;
    TGraphicButton* btnAddCondition = nullptr;
    TGraphicButton* btnRemove = nullptr;
    ui::DBGrid* DBGridRules = nullptr;

    // The nutrient page, alike on both sides.
    ui::DBGrid* DBGridNutrients = nullptr;
    QComboBox* ComboBoxCondition = nullptr;
    QLineEdit* edtValue = nullptr;

protected:
    TSearchRulesDialog(DialogContext& context, QWidget* owner, SearchStore& store);

    // Adds a radio item and its page; add runs when a rule is added on that page.
    void addPage(const QString& item, QWidget* page, std::function<void()> add);
    // A page of a caption over one control.
    QWidget* captionPage(const QString& caption, QWidget* control);
    // A line edit for a page; Enter in it adds the rule.
    QLineEdit* entryBox(int maxLength);
    void addOnEnter(QLineEdit* box);
    // The nutrient page over the nutrient definitions (NutrDesc, Units, Nutr_No).
    QWidget* nutrientPage(db::Cursor& nutrients);
    void addNutrientRule();

    // Shows the message, puts the focus in the box and returns false when the check fails.
    bool check(bool ok, const QString& message, QWidget* focus);
    // Adds one rule to the current saved search through the store; false (told) when the store
    // refuses it, or when there is no search.
    bool addRule(const std::string& field, const std::string& condition, const std::string& value,
                 const std::string& extraInfo);

    DialogContext& context_;

private:
    SearchStore& store_;
    QButtonGroup* items_ = nullptr;
    std::vector<std::function<void()>> adders_;
    db::Cursor* nutrients_ = nullptr;
};

} // namespace cookvale
