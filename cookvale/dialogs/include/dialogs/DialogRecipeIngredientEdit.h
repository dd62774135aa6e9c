// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

namespace ui {
class DBEdit;
}

namespace cookvale {

// One ingredient of the recipe wizard: the current staging ingredient row. OK wants all three
// boxes filled and a number as quantity; in a box Enter is OK and Escape is Cancel.
class TDialogRecipeIngredientEdit : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogRecipeIngredientEdit(DialogContext& context, QWidget* owner = nullptr);
    void BtnOkClick() override;

    ui::DBEdit* DBEditIngredientName = nullptr;
    ui::DBEdit* DBEditQuantity = nullptr;
    ui::DBEdit* DBEditUnit = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    DialogContext& context_;
};

} // namespace cookvale
