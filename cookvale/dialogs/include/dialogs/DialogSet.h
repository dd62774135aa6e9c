// SPDX-License-Identifier: MIT
// Every dialog of the program, created once at start-up in a fixed order and kept for reuse.
// A dialog that opens another one finds it here when it needs it, never at construction
// (the other one may be created after it).
#pragma once

#include <QWidget>

#include <memory>

namespace ui {
class UiServices;
}

namespace cookvale {

class TDataModuleFoods;
class TDataModuleRecipes;
class TFormImageContainer;
class TFormTemplateDialog;
class TDialogFoodGroups;
class TDialogFoodGroupEdit;
class TDialogFoodSimpleSearch;
class TDialogFoodAdvancedSearchList;
class TDialogFoodAdvancedSearch;
class TDialogFood;
class TDialogFoodNutrientValue;
class TDialogMeasurement;
class TDialogRecipeCuisines;
class TDialogRecipeTypes;
class TDialogRecipeTypeEdit;
class TDialogRecipeCuisineEdit;
class TDialogRecipeSimpleSearch;
class TDialogRecipeAdvancedSearchList;
class TDialogRecipeAdvancedSearch;
class TDialogRecipe;
class TDialogRecipeIngredientEdit;
class TDialogRecipeNutrientValue;
class TDialogRecipeIngredientLink;
class TDialogSaveHTM;
class TDialogPreference;
class TDialogLinkRecipes;
class DialogSet;

// What every dialog is built with.
struct DialogContext {
    TDataModuleFoods& foods;
    TDataModuleRecipes& recipes;
    ui::UiServices& services;
    const TFormImageContainer& images;
    DialogSet& dialogs;
};

class DialogSet {
public:
    // owner: the window the dialogs centre on (the main window).
    DialogSet(TDataModuleFoods& foods, TDataModuleRecipes& recipes, ui::UiServices& services,
              const TFormImageContainer& images, QWidget* owner);
    ~DialogSet();
    DialogSet(const DialogSet&) = delete;
    DialogSet& operator=(const DialogSet&) = delete;

    DialogContext& context() { return context_; }

    std::unique_ptr<TFormTemplateDialog> FormTemplateDialog;
    std::unique_ptr<TDialogFoodGroups> DialogFoodGroups;
    std::unique_ptr<TDialogFoodGroupEdit> DialogFoodGroupEdit;
    std::unique_ptr<TDialogFoodSimpleSearch> DialogFoodSimpleSearch;
    std::unique_ptr<TDialogFoodAdvancedSearchList> DialogFoodAdvancedSearchList;
    std::unique_ptr<TDialogFoodAdvancedSearch> DialogFoodAdvancedSearch;
    std::unique_ptr<TDialogFood> DialogFood;
    std::unique_ptr<TDialogFoodNutrientValue> DialogFoodNutrientValue;
    std::unique_ptr<TDialogMeasurement> DialogMeasurement;
    std::unique_ptr<TDialogRecipeCuisines> DialogRecipeCuisines;
    std::unique_ptr<TDialogRecipeTypes> DialogRecipeTypes;
    std::unique_ptr<TDialogRecipeTypeEdit> DialogRecipeTypeEdit;
    std::unique_ptr<TDialogRecipeCuisineEdit> DialogRecipeCuisineEdit;
    std::unique_ptr<TDialogRecipeSimpleSearch> DialogRecipeSimpleSearch;
    std::unique_ptr<TDialogRecipeAdvancedSearchList> DialogRecipeAdvancedSearchList;
    std::unique_ptr<TDialogRecipeAdvancedSearch> DialogRecipeAdvancedSearch;
    std::unique_ptr<TDialogRecipe> DialogRecipe;
    std::unique_ptr<TDialogRecipeIngredientEdit> DialogRecipeIngredientEdit;
    std::unique_ptr<TDialogRecipeNutrientValue> DialogRecipeNutrientValue;
    std::unique_ptr<TDialogRecipeIngredientLink> DialogRecipeIngredientLink;
    std::unique_ptr<TDialogSaveHTM> DialogSaveHTM;
    std::unique_ptr<TDialogPreference> DialogPreference;
    std::unique_ptr<TDialogLinkRecipes> DialogLinkRecipes;

private:
    DialogContext context_;
};

} // namespace cookvale
