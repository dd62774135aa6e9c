// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeSimpleSearch.h"

#include "store/Databaserecipes.h"

namespace cookvale {

// All the behaviour comes from TSimpleSearchDialog. It gets the recipes store and the text "Ok",
// and only the object name is set here.
TDialogRecipeSimpleSearch::TDialogRecipeSimpleSearch(DialogContext& context, QWidget* owner)
    : TSimpleSearchDialog(context, owner, context.recipes, "Ok") {
    setObjectName("DialogRecipeSimpleSearch");
}

} // namespace cookvale
