// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "db/session.h"
#include "store/userprompt.h"

#include <functional>
#include <string>
#include <vector>

namespace cookvale {

class TDataModuleRecipes;

// One household measure of the displayed food.
struct FoodMeasure {
    double GramsPerUnit = 0.0;
    std::string Description;
    int WeightID = 0;
};

// Owns every cursor on the food side of the database; windows bind to them by name.
class TDataModuleFoods {
public:
    TDataModuleFoods(db::Session& session, const std::string& programFolder, UserPrompt& prompt);
    ~TDataModuleFoods();
    TDataModuleFoods(const TDataModuleFoods&) = delete;
    TDataModuleFoods& operator=(const TDataModuleFoods&) = delete;

    db::Database& database() { return db_; }
    UserPrompt& prompt() { return prompt_; }

    // Food groups.
    const std::vector<std::string>& GetFoodGroupNames();
    int NewFoodGroupCode();
    void InsertFoodGroup();
    void EditFoodGroup();
    void PostFoodGroup();
    void CancelFoodGroup();
    void DeleteFoodGroup();

    // The food list (qryFoodDescDisplay). Values are bound, never part of the text.
    void SetFoodListSQL(const std::string& sql, std::vector<db::Value> params = {});
    void ShowAllFoods();
    void ShowFoodsOfGroup(const std::string& groupDescription);
    // Called whenever the food list's current row or rows change (measure boxes follow it).
    [[nodiscard]] db::Cursor::Subscription onFoodListChanged(std::function<void()> fn);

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

    // Measures of the displayed food, and the gram weight chosen from them.
    const std::vector<FoodMeasure>& GetFoodMeasures();
    double SelectMeasure(int index, double quantity);
    // The gram weight behind the per-measure values of tblNutrDataDisplay.
    double CurrentGrams() const { return currentGrams_; }

    // Foods.
    int NewFoodNumber();
    int NewNutrientNumber();
    void DeleteFood();
    // Ends a food edit started on tblFoodDesc: writes nutrients, measures and the food row
    // together (existingFood re-reads the displayed measures too), or drops them all.
    void ConfirmFoodEdit(bool existingFood);
    void AbandonFoodEdit();

    // Filters both nutrient displays to the preferred nutrients (all when none).
    void ApplyNutrientPreference();

    // Set by the recipes module while it exists, so the preference filter reaches it.
    void attachRecipes(TDataModuleRecipes* recipes) { recipes_ = recipes; }
    TDataModuleRecipes* recipes() const { return recipes_; }

private:
    db::Database& db_;

public:
    db::TableCursor tblFoodGroups;
    db::TableCursor tblFoodDesc;
    db::TableCursor tblNutrData;
    db::TableCursor tblNutrDef;
    db::TableCursor tblWeight;
    db::TableCursor tblNutrPref;
    db::QueryCursor qryFoodDescDisplay;
    db::TableCursor tblNutrDataDisplay;
    db::TableCursor tblWeightDisplay;
    db::TableCursor tblSimpleSearch;
    db::TableCursor tblAdvancedSearch;
    db::TableCursor tblAdvancedSearchRules;

private:
    UserPrompt& prompt_;
    double currentGrams_ = 0.0;
    int pendingGroupInserts_ = 0;
    std::vector<std::string> keywords_, searchNames_;
    int pendingSearchInserts_ = 0;
    std::vector<std::string> groupNames_;
    std::vector<FoodMeasure> measures_;
    db::Cursor::Subscription prefPosted_;
    TDataModuleRecipes* recipes_ = nullptr;
};

} // namespace cookvale
