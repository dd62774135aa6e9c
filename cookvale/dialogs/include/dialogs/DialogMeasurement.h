// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

namespace ui {
class DBEdit;
}

namespace cookvale {

// One household measure: the current tblWeight row, started by the food wizard. OK checks
// the three boxes in order and stays open on the first that is empty or not a number (an
// Amount must be above 0: every conversion divides by it; grams may not be negative).
class TDialogMeasurement : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogMeasurement(DialogContext& context, QWidget* owner = nullptr);

    // The boxes exist from the first opening on.
    void setVisible(bool visible) override;

    void BtnOkClick() override;

    ui::DBEdit* DBEditMeasureName = nullptr;
    ui::DBEdit* DBEditAmount = nullptr;
    ui::DBEdit* DBEditInGram = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void refuse(ui::DBEdit* box, const QString& message);

    DialogContext& context_;
};

} // namespace cookvale
