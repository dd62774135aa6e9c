// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/Categorylist.h"

namespace cookvale {

// The name of one cuisine: the current row of the list's cursor, started by whoever opens it.
class TDialogRecipeCuisineEdit : public TCategoryEditDialog {
    Q_OBJECT
public:
    TDialogRecipeCuisineEdit(DialogContext& context, QWidget* owner = nullptr);

    ui::DBEdit* DBEditCuisine = nullptr;
};

} // namespace cookvale
