// SPDX-License-Identifier: MIT
// The food keyword search: records the keyword in the food search history and closes with OK.
#pragma once

#include "dialogs/Searchbase.h"

namespace cookvale {

class TDialogFoodSimpleSearch : public TSimpleSearchDialog {
    Q_OBJECT
public:
    TDialogFoodSimpleSearch(DialogContext& context, QWidget* owner = nullptr);
};

} // namespace cookvale
