// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "db/session.h"
#include "store/changes.h"
#include "store/editunit.h"
#include "store/numbers.h"
#include "store/searchstore.h"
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

// Owns every cursor on the food side of the database; windows bind to them by name. Its
// searches fill the food list.
class TDataModuleFoods : public SearchStore {
public:
    TDataModuleFoods(db::Session& session, const std::string& programFolder, UserPrompt& prompt);
    ~TDataModuleFoods();
    TDataModuleFoods(const TDataModuleFoods&) = delete;
    TDataModuleFoods& operator=(const TDataModuleFoods&) = delete;

    UserPrompt& prompt() { return prompt_; }

    // Food groups.
    const std::vector<std::string>& GetFoodGroupNames();
    int NewFoodGroupCode();
    // Rows of a group edit (the list dialog's create and edit). Post puts the row into the
    // edit's change set, refusing a blank name (told, false, the row left in edit); the end
    // below refuses a row still in edit with a blank name too (thrown as RefusedValue, the
    // edit kept).
    void InsertFoodGroup();
    void EditFoodGroup();
    bool PostFoodGroup();
    void CancelFoodGroup();
    static constexpr const char* kMissingGroupName = "Missing Group Name";
    void DeleteFoodGroup();
    // A group edit from the main window: a new group (begin) or the list dialog (no begin);
    // the end writes or drops everything the dialogs changed. A write that fails is thrown with
    // the edit kept as it stood, for the dialog to show again (Cancel then drops it).
    void BeginNewFoodGroup() { InsertFoodGroup(); }
    void EndFoodGroupEdit(EditEnd how);

    // The food list (qryFoodDescDisplay). Values are bound, never part of the text.
    void SetFoodListSQL(const std::string& sql, std::vector<db::Value> params = {});
    void ShowAllFoods();
    void ShowFoodsOfGroup(const std::string& groupDescription);
    // The list holds only the food of this number, as its current row: for work on one food
    // without reading the whole list. False, and an empty list, when there is no such food.
    bool ShowFood(std::int64_t ndbNo);
    // Called whenever the food list's current row or rows change (measure boxes follow it).
    [[nodiscard]] db::Cursor::Subscription onFoodListChanged(std::function<void()> fn);

    // Measures of the displayed food, and the gram weight chosen from them.
    const std::vector<FoodMeasure>& GetFoodMeasures();
    // The measures of a food by its number, as GetFoodMeasures lists them.
    std::vector<FoodMeasure> MeasuresOfFood(std::int64_t ndbNo);
    double SelectMeasure(int index, double quantity);
    // The gram weight behind the per-measure values of tblNutrDataDisplay.
    double CurrentGrams() const { return currentGrams_; }

    // What the operations of both modules changed (the recipes module announces here too).
    ChangeFeed& changes() { return changes_; }

    // Foods.
    int NewFoodNumber();
    int NewNutrientNumber();
    // How many stored recipes have an ingredient linked to the food.
    int RecipesUsingFood(std::int64_t ndbNo);
    // Deletes the food with its nutrients and measures after asking; a food that recipes use is
    // named with how many, and their ingredients are left unlinked (their totals follow). False
    // when there is no such food (told) or the user said No.
    bool DeleteFood(std::int64_t ndbNo);
    // The same for the food shown in the food list.
    void DeleteFood();
    // A food edit is one pair: Begin starts the row of tblFoodDesc (a new food numbered by
    // NewFoodNumber, or the food selected in the food list put into edit), the food wizard
    // changes the row and its nutrients and measures in the pending change sets, and
    // EndFoodEdit writes all of them in one transaction (ok) or drops them all.
    // BeginEditFood says so and returns false when the selected food is not in the table.
    // EndFoodEdit(true) refuses (tells, and keeps the edit open, returning false) a nutrient
    // value or measure that is not an amount; the totals of recipes using the food follow its
    // new values.
    void BeginNewFood();
    bool BeginEditFood();
    // A write that fails is thrown with nothing written and the edit open as it stood
    // (FoodEditOpen), so that the wizard can show it again.
    bool EndFoodEdit(bool ok);
    bool FoodEditOpen() const;
    // The NDB_No of the food being edited, or of the food the last edit ended with.
    int EditedFoodNumber() const { return editedFood_; }

    // The rows of the open food edit, for the wizard's two small dialogs: a nutrient value of
    // the food (false, "Already Added" told, when the food has it) or a measure is started, a
    // new row or the current measure put in edit; post checks the row against the store's
    // limits (refused: told, false, the row left open) and puts it into the edit; cancel drops
    // the row being typed; remove takes the current nutrient value or measure out of the edit.
    bool BeginFoodNutrient(std::int64_t nutrient);
    void BeginNewMeasure();
    void BeginEditMeasure();
    bool PostFoodNutrient(double value);
    bool PostMeasure(double amount, double grams);
    bool PostFoodRow();
    void CancelFoodRow();
    void RemoveFoodNutrient();
    void RemoveMeasure();

    // The two ends of a food edit on their own: writes nutrients, measures and the food row
    // together (existingFood re-reads the displayed measures too), or drops them all.
    void ConfirmFoodEdit(bool existingFood);
    void AbandonFoodEdit();

    // The preferred nutrients ("My Nutrients"), edited in the preference dialog: add (false,
    // "Already Added" told, when preferred already) and remove change the edit, whose end
    // writes it (OK) or drops it. A write that fails is thrown with the edit kept, for the
    // dialog to show again.
    bool AddPreferredNutrient(std::int64_t nutrient);
    void RemovePreferredNutrient();
    void EndPreferenceEdit(EditEnd how);

    // Filters both nutrient displays to the preferred nutrients (all when none).
    void ApplyNutrientPreference();

    // Set by the recipes module while it exists, so the preference filter reaches it.
    void attachRecipes(TDataModuleRecipes* recipes) { recipes_ = recipes; }
    TDataModuleRecipes* recipes() const { return recipes_; }

private:
    void showStoredFood(bool recipesToo);
    bool reopenFoodEdit();
    std::string foodRowRefusal(db::Cursor& rows, int row);
    bool deleteFood(std::int64_t ndbNo, const std::string& missing);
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

protected:
    db::QueryCursor& searchList() override { return qryFoodDescDisplay; }
    void searchesChanged() override { changes_.announce({Change::Searches, 0}); }

private:
    UserPrompt& prompt_;
    ChangeFeed changes_;
    double currentGrams_ = 0.0;
    int pendingGroupInserts_ = 0;
    std::vector<std::string> groupNames_;
    std::vector<FoodMeasure> measures_;
    db::Cursor::Subscription prefPosted_;
    int editedFood_ = 0;
    bool editingExisting_ = false;
    TDataModuleRecipes* recipes_ = nullptr;
};

} // namespace cookvale
