// SPDX-License-Identifier: MIT
// The recipe keyword search: records the keyword in the recipe search history and closes with OK.
#pragma once

#include "dialogs/Searchbase.h"

namespace cookvale {

class TDialogRecipeSimpleSearch : public TSimpleSearchDialog {
    Q_OBJECT
public:
    TDialogRecipeSimpleSearch(DialogContext& context, QWidget* owner = nullptr);
};

} // namespace cookvale
