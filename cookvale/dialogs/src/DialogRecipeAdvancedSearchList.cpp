// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeAdvancedSearchList.h"

#include "dialogs/DialogRecipeAdvancedSearch.h"
#include "store/Databaserecipes.h"

namespace cookvale {

TDialogRecipeAdvancedSearchList::TDialogRecipeAdvancedSearchList(DialogContext& context,
                                                                 QWidget* owner)
    : TSearchListDialog(context, owner, context.recipes,
                        {QString(), /*appendNew=*/true, /*escapeInGridCancels=*/true}) {
    setObjectName("DialogRecipeAdvancedSearchList");
}

TFormTemplateDialog& TDialogRecipeAdvancedSearchList::ruleDialog() {
    return *context_.dialogs.DialogRecipeAdvancedSearch;
}

} // namespace cookvale
