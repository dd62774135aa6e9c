// SPDX-License-Identifier: MIT
// What the food group, recipe type and cuisine dialogs share: a list of one category table
// with create, delete and edit buttons, and a small dialog with one name box for a row.
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

#include <QString>

#include <string>

class QLabel;

namespace db {
class Cursor;
}
namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

namespace cookvale {

// A list of a category cursor. All changes stay in the cursor's pending change set: whoever
// opened the list applies it after OK and discards it after Cancel.
class TCategoryListDialog : public TFormTemplateDialog {
    Q_OBJECT
public:
    // Create: a new row, then the edit dialog; its OK posts the row (a refused one brings the
    // edit dialog back), its Cancel drops it.
    void BtnCreateClick();
    // Edit and delete work on the current row and do nothing while the list is empty.
    void BtnEditClick();
    void BtnDeleteClick();

    // Picker use: a caller that only wants the user to choose a row hides the create, delete
    // and edit buttons before showing the list and shows them again afterwards.
    void ShowEditButtons(bool show);
    bool EditButtonsShown() const;

    db::Cursor& cursor() const { return cursor_; }

    ui::DBGrid* List = nullptr;
    TGraphicButton* BtnCreate = nullptr;
    TGraphicButton* BtnDelete = nullptr;
    TGraphicButton* BtnEdit = nullptr;

protected:
    struct Texts {
        QString title;
        std::string field; // the name field shown in the list
        QString columnTitle;
        QString createHint, deleteHint, editHint;
    };
    TCategoryListDialog(DialogContext& context, QWidget* owner, db::Cursor& cursor,
                        const Texts& texts);

    // The category's own row operations, all of them the store's; postRow is false when the
    // store refused the row (told), which then stays in edit.
    virtual void startNewRow() = 0;
    virtual void startEditRow() = 0;
    virtual bool postRow() = 0;
    virtual void cancelRow() = 0;
    virtual void deleteRow() = 0;
    virtual TFormTemplateDialog& editDialog() = 0;

    DialogContext& context_;

private:
    // Shows the edit dialog for the row just started and posts or drops it by the answer.
    void editStartedRow();

    db::Cursor& cursor_;
};

// Hides a list's create, delete and edit buttons for as long as it lives.
class CategoryPickerScope {
public:
    explicit CategoryPickerScope(TCategoryListDialog& list) : list_(list) {
        list_.ShowEditButtons(false);
    }
    ~CategoryPickerScope() { list_.ShowEditButtons(true); }
    CategoryPickerScope(const CategoryPickerScope&) = delete;
    CategoryPickerScope& operator=(const CategoryPickerScope&) = delete;

private:
    TCategoryListDialog& list_;
};

// One name box bound to the name field of the cursor's current row. OK with an empty (or
// blank) box shows the missing-name message and stays open; in the box Enter is OK and
// Escape is Cancel.
class TCategoryEditDialog : public TFormTemplateDialog {
    Q_OBJECT
public:
    void BtnOkClick() override;

    ui::DBEdit* nameBox() const { return box_; }
    QLabel* nameLabel() const { return label_; }

protected:
    struct Texts {
        QString title;
        QString label;
        std::string field;
        QString missingMessage;
    };
    TCategoryEditDialog(DialogContext& context, QWidget* owner, db::Cursor& cursor,
                        const Texts& texts);

    void showEvent(QShowEvent* e) override;

    DialogContext& context_;

private:
    ui::DBEdit* box_ = nullptr;
    QLabel* label_ = nullptr;
    QString missing_;
};

} // namespace cookvale
