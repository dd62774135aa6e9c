// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"

#include <string>
#include <vector>

namespace cookvale {

class TDataModuleFoods;

// Owns every cursor on the recipe side of the database; windows bind to them by name.
class TDataModuleRecipes {
public:
    // Created after the foods module, which it asks for the preference filter.
    explicit TDataModuleRecipes(TDataModuleFoods& foods);
    ~TDataModuleRecipes();
    TDataModuleRecipes(const TDataModuleRecipes&) = delete;
    TDataModuleRecipes& operator=(const TDataModuleRecipes&) = delete;

    db::Database& database() { return db_; }
    TDataModuleFoods& foods() { return foods_; }

    // Category lists (pending rows included).
    const std::vector<std::string>& GetCuisineNames();
    const std::vector<std::string>& GetRecipeTypeNames();
    void DeleteRecipeType();
    void DeleteCuisine();

    // The recipe list (qryRecipeDescDisplay). Values are bound, never part of the text.
    void SetRecipeListSQL(const std::string& sql, std::vector<db::Value> params = {});
    void ShowAllRecipes();
    void ShowRecipesOfCuisine(const std::string& cuisine);
    void ShowRecipesOfType(const std::string& recipeType);

    // Searches: keyword history (newest first, at most 12; a keyword that is not UTF-8 text
    // is searched but not kept) and saved rule-based searches. A rule whose value is not a
    // decimal number where one is needed, or a text holding a NUL, fails the list, which
    // then shows no rows.
    void RunSimpleSearch(const std::string& keyword);
    void RunAdvancedSearch(const std::string& name);
    const std::vector<std::string>& GetSimpleSearchKeywords();
    void AddSimpleSearchKeyword(const std::string& keyword);
    void ClearSimpleSearchHistory();
    const std::vector<std::string>& GetAdvancedSearchNames();
    int NewAdvancedSearchID();
    void DeleteAdvancedSearch();

    // Recipe edits through the staging tables.
    int NewRecipeID();
    void DeleteRecipe();
    void BeginNewRecipe();
    void BeginEditRecipe();
    void SaveNewRecipe();
    void SaveEditedRecipe();
    // The main window's Cancel of the recipe wizard.
    void CancelRecipeEdit();
    void CalculateRecipeNutrients();

private:
    void clearStaging();
    void copyIngredient(db::Cursor& from, int row, db::Cursor& to);
    void storeStagingRows();

    TDataModuleFoods& foods_;
    db::Database& db_;
    std::vector<std::string> cuisineNames_, typeNames_;
    std::vector<std::string> keywords_, searchNames_;
    int pendingSearchInserts_ = 0;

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
    db::TableCursor tblIngredientNutrients;
    db::QueryCursor qryRecipeDescDisplay;
    db::TableCursor tblRecipeDesAndTypesDisplay;
    db::TableCursor tblRecipeIngredientsDisplay;
    db::TableCursor tblRecipeNutrDisplay;
    db::TableCursor tblSimpleSearch;
    db::TableCursor tblAdvancedSearch;
    db::TableCursor tblAdvancedSearchRules;
};

} // namespace cookvale
