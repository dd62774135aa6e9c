// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeTypeEdit.h"

#include "store/Databaserecipes.h"
#include "ui/dataaware.h"

namespace cookvale {

// The base category editor gets the recipe types table and four texts. The last text is the
// store's name for a missing Types category.
TDialogRecipeTypeEdit::TDialogRecipeTypeEdit(DialogContext& context, QWidget* owner)
    : TCategoryEditDialog(context, owner, context.recipes.tblRecipeTypes,
                          {"Add/Edit Type Dialog", "Recipe Type:", "Recipe Type",
                           TDataModuleRecipes::MissingCategoryName(RecipeCategory::Types)}) {
    setObjectName("DialogRecipeTypeEdit");
    // DBEditType is the name box the base dialog built, renamed here.
    DBEditType = nameBox();
    DBEditType->setObjectName("DBEditType");
}

} // namespace cookvale
