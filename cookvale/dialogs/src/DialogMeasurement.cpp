// SPDX-License-Identifier: MIT
#include "dialogs/DialogMeasurement.h"

#include "dialogparts.h"
#include "rowedit.h"
#include "store/Databasefoods.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>

#include <utility>

namespace cookvale {

TDialogMeasurement::TDialogMeasurement(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogMeasurement");
    setTitle("Add Measure");
    resize(380, 200);
}

void TDialogMeasurement::setVisible(bool visible) {
    // The boxes are made at the first opening, not with the dialog at start-up.
    if (visible && !DBEditMeasureName) build();
    TFormTemplateDialog::setVisible(visible);
}

void TDialogMeasurement::build() {
    DialogContext& context = context_;
    db::Cursor& weights = context.foods.tblWeight;
    QWidget* area = clientArea();
    DBEditMeasureName = new ui::DBEdit(weights, "Msre_Desc", area);
    DBEditMeasureName->setObjectName("DBEditMeasureName");
    if (weights.field("Msre_Desc").maxLength > 0)
        DBEditMeasureName->setMaxLength(weights.field("Msre_Desc").maxLength);
    DBEditAmount = new ui::DBEdit(weights, "Amount", area);
    DBEditAmount->setObjectName("DBEditAmount");
    DBEditInGram = new ui::DBEdit(weights, "Gm_Wgt", area);
    DBEditInGram->setObjectName("DBEditInGram");

    auto* form = new QFormLayout(area);
    form->setContentsMargins(12, 12, 12, kOkRowHeight + 4);
    form->setVerticalSpacing(8);
    for (auto [text, box] :
         {std::pair{"New Measurement Description:", DBEditMeasureName},
          std::pair{"Amount:", DBEditAmount}, std::pair{"Weight In Grams:", DBEditInGram}}) {
        QLabel* label = whiteLabel(text, area);
        label->setBuddy(box);
        form->addRow(label, box);
        enterIsOkEscapeIsCancel(box, *this);
    }
    BtnCancel->raise();
    BtnOk->raise();
}

void TDialogMeasurement::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    DBEditMeasureName->setFocus();
}

void TDialogMeasurement::refuse(ui::DBEdit* box, const QString& message) {
    context_.services.message(QApplication::applicationDisplayName(), message, ui::Button::Ok,
                              ui::Icon::Warning);
    box->setFocus();
}

void TDialogMeasurement::BtnOkClick() {
    if (!DBEditMeasureName) build();
    if (DBEditMeasureName->text().trimmed().isEmpty()) {
        refuse(DBEditMeasureName, "Please enter the Measurement Name");
        return;
    }
    if (DBEditAmount->text().trimmed().isEmpty()) {
        refuse(DBEditAmount, "Please enter the Amount");
        return;
    }
    if (DBEditInGram->text().trimmed().isEmpty()) {
        refuse(DBEditInGram, "Please  enter the weight in gram");
        return;
    }
    const auto amount =
        limitedNumber(context_.services, DBEditAmount, kMeasureAmountName, kMeasureAmountLimit);
    if (!amount) return;
    const auto grams =
        limitedNumber(context_.services, DBEditInGram, kMeasureGramsName, kMeasureGramsLimit);
    if (!grams) return;
    // The store checks the measure again (in the same words) as it puts it into the food's edit.
    if (!context_.foods.PostMeasure(*amount, *grams)) return;
    CloseOk();
}

} // namespace cookvale
