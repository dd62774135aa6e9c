// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

class QLabel;

namespace ui {
class DBEdit;
}

namespace cookvale {

// The value of one nutrient of the recipe wizard: the current staging total row. An empty
// value is kept empty; text that is no number is refused. Enter is OK, Escape Cancel.
class TDialogRecipeNutrientValue : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogRecipeNutrientValue(DialogContext& context, QWidget* owner = nullptr);
    void BtnOkClick() override;
    // The caption names the nutrient of the current staging total row.
    void ShowNutrientName();

    QLabel* Label1 = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    DialogContext& context_;
};

} // namespace cookvale
