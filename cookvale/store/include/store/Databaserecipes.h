// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "store/editunit.h"
#include "store/searchstore.h"

#include <cstdint>
#include <optional>

#include <string>
#include <vector>

namespace cookvale {

class TDataModuleFoods;

// An ingredient's link to a food: by a measure of the food (quantity in measure units) or in
// grams (quantity in grams).
struct IngredientLink {
    std::int64_t food = 0; // NDB_No
    double quantity = 0.0;
    bool inGrams = false;
    std::optional<int> weightId; // the measure's Weight_ID; none keeps the row's
    double grams = 0.0;          // the ingredient's weight
};

enum class RecipeCategory { Cuisines, Types };

// Owns every cursor on the recipe side of the database; windows bind to them by name. Its
// searches fill the recipe list.
class TDataModuleRecipes : public SearchStore {
public:
    // Created after the foods module, which it asks for the preference filter.
    explicit TDataModuleRecipes(TDataModuleFoods& foods);
    ~TDataModuleRecipes();
    TDataModuleRecipes(const TDataModuleRecipes&) = delete;
    TDataModuleRecipes& operator=(const TDataModuleRecipes&) = delete;

    TDataModuleFoods& foods() { return foods_; }

    // Category lists (pending rows included).
    const std::vector<std::string>& GetCuisineNames();
    const std::vector<std::string>& GetRecipeTypeNames();
    void DeleteRecipeType();
    void DeleteCuisine();
    // A category edit from the main window: a new row (begin) or the list dialog (no begin),
    // then the end writes or drops everything the dialogs changed.
    void BeginNewRecipeCategory(RecipeCategory which);
    void EndRecipeCategoryEdit(RecipeCategory which, EditEnd how);
    db::Cursor& categoryCursor(RecipeCategory which);

    // The recipe list (qryRecipeDescDisplay). Values are bound, never part of the text.
    void SetRecipeListSQL(const std::string& sql, std::vector<db::Value> params = {});
    void ShowAllRecipes();
    void ShowRecipesOfCuisine(const std::string& cuisine);
    void ShowRecipesOfType(const std::string& recipeType);

    // Recipe edits through the staging tables.
    int NewRecipeID();
    void DeleteRecipe();
    void BeginNewRecipe();
    void BeginEditRecipe();
    void SaveNewRecipe();
    void SaveEditedRecipe();
    // The main window's Cancel of the recipe wizard: nothing of the edit is written.
    void CancelRecipeEdit();
    // Ends the edit a begin opened: OK saves it as new or edited recipe, Cancel drops it.
    void EndRecipeEdit(EditEnd how);
    void CalculateRecipeNutrients();

    // Writes a link into the current row of an ingredient cursor (the staging one, or the
    // stored one) and posts it, so that it cannot be lost with a later move or close.
    void LinkIngredient(db::Cursor& ingredients, const IngredientLink& link);
    void UnlinkIngredient(db::Cursor& ingredients);
    // Links (or, without a link, unlinks) ingredient `position` (from 1) of the current row of
    // tblRecipeDesc in the stored rows, written at once. False, told, when there is none.
    bool RelinkStoredIngredient(int position, const std::optional<IngredientLink>& link);
    // Shows what the tables hold in the cursors of the recipes' types, ingredients and totals,
    // after a write to them (a save, a delete, an import) or a rolled-back one.
    void refreshRecipeDetails();

private:
    enum class Editing { None, NewRecipe, StoredRecipe };
    EditUnit recipeUnit();
    EditUnit stagingUnit();
    void clearStaging();
    void copyIngredient(db::Cursor& from, int row, db::Cursor& to);
    void storeRecipe(bool replaceStored);

    TDataModuleFoods& foods_;
    db::Database& db_;
    std::vector<std::string> cuisineNames_, typeNames_;
    Editing editing_ = Editing::None;

public:
    db::QueryCursor qryNutrDef_Lookup;
    db::QueryCursor qryFoodDesc_Lookup;
    db::QueryCursor qryWeight_Lookup;
    db::TableCursor tblRecipeDesc;
    db::TableCursor tblRecipeCuisine;
    db::TableCursor tblRecipeTypes;
    db::TableCursor tblRecipeDesAndTypes;
    db::TableCursor tblRecipeDesAndTypesAddEditOnly;
    db::TableCursor tblRecipeIngredients;
    db::TableCursor tblRecipeNutr;
    db::TableCursor tblRecipeIngredientsAddEditOnly;
    db::TableCursor tblRecipeNutrAddEditOnly;
    db::TableCursor tblIngredientNutrients; // open only while the nutrients are calculated
    db::QueryCursor qryRecipeDescDisplay;
    db::TableCursor tblRecipeDesAndTypesDisplay;
    db::TableCursor tblRecipeIngredientsDisplay;
    db::TableCursor tblRecipeNutrDisplay;

protected:
    db::QueryCursor& searchList() override { return qryRecipeDescDisplay; }
};

} // namespace cookvale
