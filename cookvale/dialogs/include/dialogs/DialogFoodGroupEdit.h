// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/Categorylist.h"

namespace cookvale {

// The name of one food group: the current row of the list's cursor, started by whoever opens it.
class TDialogFoodGroupEdit : public TCategoryEditDialog {
    Q_OBJECT
public:
    TDialogFoodGroupEdit(DialogContext& context, QWidget* owner = nullptr);

    ui::DBEdit* DBEditFoodGroup = nullptr;
};

} // namespace cookvale
