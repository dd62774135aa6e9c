// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeCuisineEdit.h"

#include "store/Databaserecipes.h"
#include "ui/dataaware.h"

namespace cookvale {

TDialogRecipeCuisineEdit::TDialogRecipeCuisineEdit(DialogContext& context, QWidget* owner)
    : TCategoryEditDialog(context, owner, context.recipes.tblRecipeCuisine,
                          {"Add/Edit Cuisine Dialog", "Cuisine", "Cuisine",
                           TDataModuleRecipes::MissingCategoryName(RecipeCategory::Cuisines)}) {
    setObjectName("DialogRecipeCuisineEdit");
    DBEditCuisine = nameBox();
    DBEditCuisine->setObjectName("DBEditCuisine");
}

} // namespace cookvale
