// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeCuisines.h"

#include "dialogs/DialogRecipeCuisineEdit.h"
#include "store/Databaserecipes.h"

namespace cookvale {

TDialogRecipeCuisines::TDialogRecipeCuisines(DialogContext& context, QWidget* owner)
    : TCategoryListDialog(context, owner, context.recipes.tblRecipeCuisine,
                          {"Cuisines", "Cuisine", "Cuisine", "Create New Cuisine",
                           "Delete Selected Cuisine", "Edit Selected Cuisine"}) {
    setObjectName("DialogRecipeCuisines");
}

// Cuisine_ID is given by the table when the row is written.
void TDialogRecipeCuisines::startNewRow() {
    context_.recipes.tblRecipeCuisine.append();
}
void TDialogRecipeCuisines::startEditRow() {
    context_.recipes.tblRecipeCuisine.edit();
}
void TDialogRecipeCuisines::postRow() {
    context_.recipes.tblRecipeCuisine.post();
}
void TDialogRecipeCuisines::cancelRow() {
    context_.recipes.tblRecipeCuisine.cancel();
}
void TDialogRecipeCuisines::deleteRow() {
    context_.recipes.DeleteCuisine();
}
TFormTemplateDialog& TDialogRecipeCuisines::editDialog() {
    return *context_.dialogs.DialogRecipeCuisineEdit;
}

} // namespace cookvale
