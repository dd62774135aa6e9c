// SPDX-License-Identifier: MIT
#include "dialogs/DialogFoodSimpleSearch.h"

#include "store/Databasefoods.h"

namespace cookvale {

TDialogFoodSimpleSearch::TDialogFoodSimpleSearch(DialogContext& context, QWidget* owner)
    : TSimpleSearchDialog(context, owner, context.foods, "Search") {
    setObjectName("DialogFoodSimpleSearch");
}

} // namespace cookvale
