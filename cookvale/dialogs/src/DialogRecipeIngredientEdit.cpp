// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeIngredientEdit.h"

#include "dialogparts.h"
#include "numberbox.h"
#include "store/numbers.h"
#include "store/Databaserecipes.h"
#include "ui/dataaware.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace cookvale {

TDialogRecipeIngredientEdit::TDialogRecipeIngredientEdit(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogRecipeIngredientEdit");
    setTitle("Add/Edit Ingredients");
    resize(380, 190);
    db::Cursor& rows = context.recipes.tblRecipeIngredientsAddEditOnly;
    QWidget* area = clientArea();
    DBEditIngredientName = new ui::DBEdit(rows, "Ingredient Name", area);
    DBEditQuantity = new ui::DBEdit(rows, "Quantity", area);
    DBEditUnit = new ui::DBEdit(rows, "Unit", area);
    DBEditIngredientName->setObjectName("DBEditIngredientName");
    DBEditQuantity->setObjectName("DBEditQuantity");
    DBEditUnit->setObjectName("DBEditUnit");
    DBEditIngredientName->setMaxLength(rows.field("Ingredient Name").maxLength);
    DBEditUnit->setMaxLength(rows.field("Unit").maxLength);
    makeNumberBox(DBEditQuantity, context.services, "Quantity");
    auto* form = new QFormLayout;
    form->addRow(whiteLabel("Ingredient Name:", area), DBEditIngredientName);
    form->addRow(whiteLabel("Quantity:", area), DBEditQuantity);
    form->addRow(whiteLabel("Unit:", area), DBEditUnit);
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(12, 12, 12, 4);
    outer->addLayout(form);
    outer->addStretch(1);
    outer->addSpacing(kOkRowHeight);
    setTabOrder(DBEditIngredientName, DBEditQuantity);
    setTabOrder(DBEditQuantity, DBEditUnit);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();

    for (QLineEdit* box :
         {static_cast<QLineEdit*>(DBEditIngredientName), static_cast<QLineEdit*>(DBEditQuantity),
          static_cast<QLineEdit*>(DBEditUnit)})
        enterIsOkEscapeIsCancel(box, *this);
}

void TDialogRecipeIngredientEdit::BtnOkClick() {
    const struct {
        ui::DBEdit* box;
        const char* missing;
    } checks[] = {{DBEditQuantity, "Please Enter the amount of Quantity"},
                  {DBEditUnit, "Please Enter the Unit"},
                  {DBEditIngredientName, "Please Enter the Ingredient Name"}};
    for (const auto& c : checks) {
        if (c.box->text().isEmpty()) {
            context_.services.message(QApplication::applicationDisplayName(), c.missing,
                                      ui::Button::Ok, ui::Icon::Warning);
            c.box->setFocus();
            return;
        }
    }
    if (!checkNumberBox(context_.services, DBEditQuantity, "Quantity")) return;
    // What no recipe can hold is refused here, in the words every road uses.
    const AmountReading quantity = readAmount("Quantity", DBEditQuantity->text().toStdString());
    if (!quantity.value) {
        context_.services.message(QApplication::applicationDisplayName(),
                                  QString::fromStdString(quantity.refusal), ui::Button::Ok,
                                  ui::Icon::Warning);
        DBEditQuantity->setFocus();
        return;
    }
    CloseOk();
}

void TDialogRecipeIngredientEdit::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    DBEditQuantity->setFocus();
}

} // namespace cookvale
