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

// The recipe store gives a new cuisine its key and checks its name.
void TDialogRecipeCuisines::startNewRow() {
    context_.recipes.InsertRecipeCategory(RecipeCategory::Cuisines);
}
void TDialogRecipeCuisines::startEditRow() {
    context_.recipes.EditRecipeCategory(RecipeCategory::Cuisines);
}
bool TDialogRecipeCuisines::postRow() {
    return context_.recipes.PostRecipeCategory(RecipeCategory::Cuisines);
}
void TDialogRecipeCuisines::cancelRow() {
    context_.recipes.CancelRecipeCategory(RecipeCategory::Cuisines);
}
void TDialogRecipeCuisines::deleteRow() {
    context_.recipes.DeleteCuisine();
}
TFormTemplateDialog& TDialogRecipeCuisines::editDialog() {
    return *context_.dialogs.DialogRecipeCuisineEdit;
}

} // namespace cookvale
