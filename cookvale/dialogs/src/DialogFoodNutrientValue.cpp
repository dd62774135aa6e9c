// SPDX-License-Identifier: MIT
#include "dialogs/DialogFoodNutrientValue.h"

#include "dialogparts.h"
#include "rowedit.h"
#include "store/Databasefoods.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>

namespace cookvale {

TDialogFoodNutrientValue::TDialogFoodNutrientValue(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogFoodNutrientValue");
    setTitle("New Nutrient Value");
    resize(340, 160);
}

void TDialogFoodNutrientValue::setVisible(bool visible) {
    // The box is made at the first opening, not with the dialog at start-up.
    if (visible && !DBEditValue) build();
    TFormTemplateDialog::setVisible(visible);
}

void TDialogFoodNutrientValue::build() {
    DialogContext& context = context_;
    QWidget* area = clientArea();
    lblNutrient = whiteLabel({}, area);
    lblNutrient->setObjectName("lblNutrient");
    lblNutrient->setWordWrap(true);
    DBEditValue = new ui::DBEdit(context.foods.tblNutrData, "Nutr_Val", area);
    DBEditValue->setObjectName("DBEditValue");
    lblNutrient->setBuddy(DBEditValue);

    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(12, 12, 12, 4);
    outer->setSpacing(4);
    outer->addWidget(lblNutrient);
    outer->addWidget(DBEditValue);
    outer->addStretch(1);
    outer->addSpacing(kOkRowHeight);
    BtnCancel->raise();
    BtnOk->raise();

    enterIsOkEscapeIsCancel(DBEditValue, *this);
}

void TDialogFoodNutrientValue::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    const db::Cursor& values = context_.foods.tblNutrData;
    lblNutrient->setText("Enter Nutrient Value for " +
                         QString::fromStdString(values.displayText("NutrDesc")) + " (" +
                         QString::fromStdString(values.displayText("Units")) + ")");
    DBEditValue->setFocus();
    DBEditValue->selectAll();
}

void TDialogFoodNutrientValue::BtnOkClick() {
    if (!DBEditValue) build();
    if (DBEditValue->text().trimmed().isEmpty()) {
        context_.services.message(QApplication::applicationDisplayName(),
                                  "Please enter the value of this nutrient", ui::Button::Ok,
                                  ui::Icon::Warning);
        DBEditValue->setFocus();
        return;
    }
    const auto value =
        limitedNumber(context_.services, DBEditValue, kNutrientValueName,
                      foodNutrientLimit(context_.foods.tblNutrData.displayText("Units")));
    // Kept as the number the check read, not as the text the box holds; the store checks it
    // again (in the same words) as it puts the value into the food's edit.
    if (!value || !context_.foods.PostFoodNutrient(*value)) return;
    CloseOk();
}

} // namespace cookvale
