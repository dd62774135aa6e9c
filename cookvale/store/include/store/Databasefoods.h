// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "db/session.h"

#include <string>
#include <vector>

namespace cookvale {

class TDataModuleRecipes;

// Owns every cursor on the food side of the database; windows bind to them by name.
class TDataModuleFoods {
public:
    TDataModuleFoods(db::Session& session, const std::string& programFolder);
    ~TDataModuleFoods();
    TDataModuleFoods(const TDataModuleFoods&) = delete;
    TDataModuleFoods& operator=(const TDataModuleFoods&) = delete;

    db::Database& database() { return db_; }

    // Filters both nutrient displays to the preferred nutrients (all when none).
    void ApplyNutrientPreference();
    // The gram weight behind the per-measure values of tblNutrDataDisplay.
    double CurrentGrams() const { return currentGrams_; }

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
    double currentGrams_ = 0.0;
    TDataModuleRecipes* recipes_ = nullptr;
};

} // namespace cookvale
