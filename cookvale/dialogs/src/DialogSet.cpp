// SPDX-License-Identifier: MIT
#include "dialogs/DialogSet.h"

#include "dialogs/DialogFood.h"
#include "dialogs/DialogFoodAdvancedSearch.h"
#include "dialogs/DialogFoodAdvancedSearchList.h"
#include "dialogs/DialogFoodGroupEdit.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogFoodNutrientValue.h"
#include "dialogs/DialogMeasurement.h"
#include "dialogs/DialogPreference.h"
#include "dialogs/DialogSaveHTM.h"
#include "dialogs/DialogFoodSimpleSearch.h"
#include "dialogs/DialogRecipeAdvancedSearch.h"
#include "dialogs/DialogRecipe.h"
#include "dialogs/DialogRecipeAdvancedSearchList.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeCuisines.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/DialogLinkRecipes.h"
#include "dialogs/DialogRecipeNutrientValue.h"
#include "dialogs/DialogRecipeSimpleSearch.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/Templatedialog.h"

namespace cookvale {

DialogSet::DialogSet(TDataModuleFoods& foods, TDataModuleRecipes& recipes, ui::UiServices& services,
                     const TFormImageContainer& images, QWidget* owner)
    : context_{foods, recipes, services, images, *this} {
    // The order in which the program has always created them.
    FormTemplateDialog = std::make_unique<TFormTemplateDialog>(images, owner);
    DialogFoodGroups = std::make_unique<TDialogFoodGroups>(context_, owner);
    DialogFoodGroupEdit = std::make_unique<TDialogFoodGroupEdit>(context_, owner);
    DialogFoodSimpleSearch = std::make_unique<TDialogFoodSimpleSearch>(context_, owner);
    DialogFoodAdvancedSearchList = std::make_unique<TDialogFoodAdvancedSearchList>(context_, owner);
    DialogFoodAdvancedSearch = std::make_unique<TDialogFoodAdvancedSearch>(context_, owner);
    DialogFood = std::make_unique<TDialogFood>(context_, owner);
    DialogFoodNutrientValue = std::make_unique<TDialogFoodNutrientValue>(context_, owner);
    DialogMeasurement = std::make_unique<TDialogMeasurement>(context_, owner);
    DialogRecipeCuisines = std::make_unique<TDialogRecipeCuisines>(context_, owner);
    DialogRecipeTypes = std::make_unique<TDialogRecipeTypes>(context_, owner);
    DialogRecipeTypeEdit = std::make_unique<TDialogRecipeTypeEdit>(context_, owner);
    DialogRecipeCuisineEdit = std::make_unique<TDialogRecipeCuisineEdit>(context_, owner);
    DialogRecipe = std::make_unique<TDialogRecipe>(context_, owner);
    DialogRecipeIngredientEdit = std::make_unique<TDialogRecipeIngredientEdit>(context_, owner);
    DialogRecipeNutrientValue = std::make_unique<TDialogRecipeNutrientValue>(context_, owner);
    DialogRecipeIngredientLink = std::make_unique<TDialogRecipeIngredientLink>(context_, owner);
    DialogRecipeSimpleSearch = std::make_unique<TDialogRecipeSimpleSearch>(context_, owner);
    DialogRecipeAdvancedSearchList =
        std::make_unique<TDialogRecipeAdvancedSearchList>(context_, owner);
    DialogRecipeAdvancedSearch = std::make_unique<TDialogRecipeAdvancedSearch>(context_, owner);
    DialogSaveHTM = std::make_unique<TDialogSaveHTM>(context_, owner);
    DialogPreference = std::make_unique<TDialogPreference>(context_, owner);
    DialogLinkRecipes = std::make_unique<TDialogLinkRecipes>(context_, owner);
}

DialogSet::~DialogSet() = default;

} // namespace cookvale
