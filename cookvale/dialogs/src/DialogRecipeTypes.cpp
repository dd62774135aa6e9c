// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeTypes.h"

#include "dialogs/DialogRecipeTypeEdit.h"
#include "store/Databaserecipes.h"

namespace cookvale {

TDialogRecipeTypes::TDialogRecipeTypes(DialogContext& context, QWidget* owner)
    : TCategoryListDialog(context, owner, context.recipes.tblRecipeTypes,
                          {"Recipe Types", "Recipe Type", "Recipe Type", "Create New Type",
                           "Delete Selected Type", "Edit Selected Type"}) {
    setObjectName("DialogRecipeTypes");
}

// RTYPE_ID is given by the table when the row is written.
void TDialogRecipeTypes::startNewRow() {
    // Each override forwards to the store with RecipeCategory::Types. This lets the list dialog's
    // generic insert, edit, post and cancel flow act on recipe types.
    context_.recipes.InsertRecipeCategory(RecipeCategory::Types);
}
void TDialogRecipeTypes::startEditRow() {
    context_.recipes.EditRecipeCategory(RecipeCategory::Types);
}
bool TDialogRecipeTypes::postRow() {
    // The store's result is passed straight back to the list dialog.
    return context_.recipes.PostRecipeCategory(RecipeCategory::Types);
}
void TDialogRecipeTypes::cancelRow() {
    context_.recipes.CancelRecipeCategory(RecipeCategory::Types);
}
void TDialogRecipeTypes::deleteRow() {
    // Deletion uses the store's type-specific call, not a category-generic one.
    context_.recipes.DeleteRecipeType();
}
TFormTemplateDialog& TDialogRecipeTypes::editDialog() {
    // The edit dialog is taken from the shared context and dereferenced without a check, so it
    // must exist before this is called.
    return *context_.dialogs.DialogRecipeTypeEdit;
}

} // namespace cookvale
