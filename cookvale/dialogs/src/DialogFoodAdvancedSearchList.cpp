// SPDX-License-Identifier: MIT
#include "dialogs/DialogFoodAdvancedSearchList.h"

#include "dialogs/DialogFoodAdvancedSearch.h"
#include "store/Databasefoods.h"

namespace cookvale {

TDialogFoodAdvancedSearchList::TDialogFoodAdvancedSearchList(DialogContext& context, QWidget* owner)
    : TSearchListDialog(
          context, owner, context.foods,
          {"Predefined Advanced Search", /*appendNew=*/false, /*escapeInGridCancels=*/false}) {
    setObjectName("DialogFoodAdvancedSearchList");
}

TFormTemplateDialog& TDialogFoodAdvancedSearchList::ruleDialog() {
    return *context_.dialogs.DialogFoodAdvancedSearch;
}

} // namespace cookvale
