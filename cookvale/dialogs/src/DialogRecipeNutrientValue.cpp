// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeNutrientValue.h"
#include "rowedit.h"

#include "dialogparts.h"
#include "numberbox.h"
#include "store/Databaserecipes.h"
#include "ui/dataaware.h"

#include <QLabel>
#include <QVBoxLayout>

namespace cookvale {

// The edit box is bound to the "Nutr_Val" field of tblRecipeNutrAddEditOnly, so what is typed goes
// to that table's current row. makeNumberBox and the two checks in BtnOkClick use the same "the
// Nutrient Value" text.
TDialogRecipeNutrientValue::TDialogRecipeNutrientValue(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogRecipeNutrientValue");
    setTitle("New Nutrient Value");
    resize(360, 160);
    QWidget* area = clientArea();
    Label1 = whiteLabel(QString(), area, true);
    Label1->setObjectName("Label1");
    DBEdit1 = new ui::DBEdit(context.recipes.tblRecipeNutrAddEditOnly, "Nutr_Val", area);
    DBEdit1->setObjectName("DBEdit1");
    makeNumberBox(DBEdit1, context.services, "the Nutrient Value");
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(12, 12, 12, 4);
    outer->addWidget(Label1);
    outer->addWidget(DBEdit1);
    outer->addStretch(1);
    // This leaves free space, kOkRowHeight high, at the bottom of the area. The raise calls then
    // stack OK and Cancel above the area's widgets, when those buttons exist.
    outer->addSpacing(kOkRowHeight);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();
    enterIsOkEscapeIsCancel(DBEdit1, *this);
}

void TDialogRecipeNutrientValue::BtnOkClick() {
    // The dialog stays open when any check fails. An empty box skips the limit check and closes
    // with OK.
    if (!checkNumberBox(context_.services, DBEdit1, "the Nutrient Value")) return;
    // As in the food wizard, by the store's limit: no nutrient is negative, nor beyond any
    // recipe's total.
    if (!DBEdit1->text().trimmed().isEmpty() &&
        !limitedNumber(context_.services, DBEdit1, kNutrientValueName, kRecipeNutrientLimit))
        return;
    CloseOk();
}

// The label reads the cursor's current row, so the cursor must sit on the nutrient's row before
// the dialog shows.
void TDialogRecipeNutrientValue::ShowNutrientName() {
    const db::Cursor& row = context_.recipes.tblRecipeNutrAddEditOnly;
    Label1->setText("Enter Nutrient Value for " +
                    QString::fromStdString(row.value("NutrDesc").asText()) + " " +
                    QString::fromStdString(row.value("Units").asText()));
}

// The label is refreshed before the base handler runs, so each showing names the current nutrient.
// Focus is set after the base handler runs.
void TDialogRecipeNutrientValue::showEvent(QShowEvent* e) {
    ShowNutrientName();
    TFormTemplateDialog::showEvent(e);
    DBEdit1->setFocus();
}

} // namespace cookvale
