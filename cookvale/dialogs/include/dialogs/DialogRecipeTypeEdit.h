// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/Categorylist.h"

namespace cookvale {

// The name of one recipe type: the current row of the list's cursor, started by whoever opens it.
class TDialogRecipeTypeEdit : public TCategoryEditDialog {
    Q_OBJECT
public:
    TDialogRecipeTypeEdit(DialogContext& context, QWidget* owner = nullptr);

    ui::DBEdit* DBEditType = nullptr;
};

} // namespace cookvale
