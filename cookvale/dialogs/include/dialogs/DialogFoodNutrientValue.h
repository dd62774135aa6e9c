// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

class QLabel;

namespace ui {
class DBEdit;
}

namespace cookvale {

// The value per 100 g of the nutrient row being added to tblNutrData. In the box Enter is OK
// and Escape is Cancel; OK refuses an empty box and text that is not a number of 0 or more.
class TDialogFoodNutrientValue : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogFoodNutrientValue(DialogContext& context, QWidget* owner = nullptr);

    // The label and box exist from the first opening on.
    void setVisible(bool visible) override;

    void BtnOkClick() override;

    QLabel* lblNutrient = nullptr;
    ui::DBEdit* DBEditValue = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();

    DialogContext& context_;
};

} // namespace cookvale
