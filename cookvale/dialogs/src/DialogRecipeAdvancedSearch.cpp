// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeAdvancedSearch.h"

#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "ui/dataaware.h"

#include <QLineEdit>

namespace cookvale {

TDialogRecipeAdvancedSearch::TDialogRecipeAdvancedSearch(DialogContext& context, QWidget* owner)
    : TSearchRulesDialog(context, owner, context.recipes) {
    setObjectName("DialogRecipeAdvancedSearch");
    setTitle("Advance Search");
    TDataModuleRecipes& recipes = context.recipes;
    const int valueLength = recipes.tblAdvancedSearchRules.field("RValue").maxLength;

    edtSearchRecipeName = entryBox(valueLength);
    edtSearchRecipeName->setObjectName("edtSearchRecipeName");
    addPage("by Keyword in Recipe Name",
            captionPage("Enter a word to search within recipe name", edtSearchRecipeName), [this] {
                if (!check(!edtSearchRecipeName->text().isEmpty(),
                           "Please Enter a word to search for!!", edtSearchRecipeName))
                    return;
                addRule("RecipeName", "contains", edtSearchRecipeName->text().toStdString(), {});
                edtSearchRecipeName->clear();
            });

    // An empty word is a rule too: it matches every recipe that has an ingredient.
    editSearchIngredient = entryBox(valueLength);
    editSearchIngredient->setObjectName("editSearchIngredient");
    addPage("by Keyword in Ingredients",
            captionPage("Enter a word to search within ingredients", editSearchIngredient), [this] {
                addRule("Ingredients", "contains", editSearchIngredient->text().toStdString(), {});
                editSearchIngredient->clear();
            });

    DBLookupComboBoxRecipeType = new ui::DBLookupComboBox(recipes.tblRecipeTypes, "Recipe Type");
    DBLookupComboBoxRecipeType->setObjectName("DBLookupComboBoxRecipeType");
    addPage("by Recipe Type", captionPage("Select Recipe Type", DBLookupComboBoxRecipeType),
            [this] {
                addRule("RecipeType", "is", DBLookupComboBoxRecipeType->currentText().toStdString(),
                        {});
            });

    DBLookupComboBoxCuisine = new ui::DBLookupComboBox(recipes.tblRecipeCuisine, "Cuisine");
    DBLookupComboBoxCuisine->setObjectName("DBLookupComboBoxCuisine");
    addPage("by Recipe Cuisine", captionPage("Select Cuisine", DBLookupComboBoxCuisine), [this] {
        addRule("RecipeCuisine", "is", DBLookupComboBoxCuisine->currentText().toStdString(), {});
    });

    addPage("By Nutrient and its Value...", nutrientPage(context.foods.tblNutrDef),
            [this] { addNutrientRule(); });
}

} // namespace cookvale
