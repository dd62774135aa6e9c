// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "store/changes.h"
#include "store/editunit.h"
#include "store/numbers.h"
#include "store/searchstore.h"

#include <cstdint>
#include <map>
#include <optional>

#include <string>
#include <utility>
#include <vector>

namespace cookvale {

class TDataModuleFoods;
struct RecipeRecord;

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

// A recipe as a file brings it, for AddRecipe: categories and nutrients by name. The numbers
// they are stored under are filled in by AddRecipe.
struct RecipeData {
    struct Type {
        std::string name;
        std::int64_t id = 0; // RTYPE_ID
    };
    struct Ingredient {
        std::string name;
        double quantity = 0.0;
        std::string unit;
    };
    struct Nutrient {
        std::string description, units;
        double value = 0.0;
        std::int64_t number = 0; // Nutr_No
    };
    std::string name;
    std::string cuisine; // blank: none
    std::vector<Type> types;
    std::optional<double> serves, prepTime, cookTime; // none: stored empty
    std::string procedures;
    std::string author, source, webName, webLink;
    std::vector<Ingredient> ingredients;
    std::vector<Nutrient> nutrients; // the totals as the file gives them
};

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
    ChangeFeed& changes();

    // ---- Operations. Each checks its input, writes in one transaction, brings the module's
    // cursors to what was written and announces the change (changes()). A refusal is told
    // through the prompt and returns false (or none) with nothing written; database errors are
    // thrown, with nothing written. Totals follow the ingredients: any write of a recipe's
    // ingredients or links stores the totals of its linked ingredients anew.

    // Writes the recipe a BeginNewRecipe or BeginEditRecipe opened: its row, types, the staging
    // ingredients and totals. A staged amount that is not an amount is refused and the edit
    // stays open.
    bool SaveRecipe();
    // The link of `quantity` units of the measure at `measure` (from 0, in the order of
    // GetFoodMeasures) of a food, its grams computed; none (told) for no such food or measure,
    // or an amount refused. Every measure link is made here.
    std::optional<IngredientLink> MeasureLink(std::int64_t food, int measure, double quantity);
    // The link of a food in grams; none (told) for no such food or grams refused.
    std::optional<IngredientLink> GramsLink(std::int64_t food, double grams);
    // Links (or, without a link, unlinks) ingredient `position` (from 1) of the stored recipe.
    bool LinkStoredIngredient(std::int64_t rId, int position,
                              const std::optional<IngredientLink>& link);
    // Links several ingredients (position from 1, link) of one stored recipe in one
    // transaction: all of them or, when one is refused or has no ingredient, none (told).
    bool LinkStoredIngredients(std::int64_t rId,
                               const std::vector<std::pair<int, IngredientLink>>& links);
    // The same for the current staging ingredient of the open edit, written by SaveRecipe.
    bool LinkStagedIngredient(const std::optional<IngredientLink>& link);
    // A link the user chose for the current staging ingredient (a food picked and weighed, a
    // suggestion clicked), linked as above. The choice is remembered for the ingredient's
    // wording (ChoiceMemory) when the edit is saved with that food linked to it, in the same
    // write; a cancelled edit remembers nothing.
    bool ChooseStagedLink(const IngredientLink& link);
    // After the current staging ingredient's quantity or unit was edited (from oldQuantity
    // oldUnit): a link follows a new quantity in the same unit (its quantity and grams scale with
    // it); a link whose unit changed, or whose quantity was 0, goes, since its weight is unknown.
    void FollowStagedQuantity(double oldQuantity, const std::string& oldUnit);
    // Stores the totals of the stored recipe's ingredients; refused when one is not linked.
    bool CalculateRecipe(std::int64_t rId);
    // Deletes the stored recipe with its ingredients, totals and type links, after asking.
    bool DeleteRecipe(std::int64_t rId);
    // Adds a recipe read from a file, with the cuisine, types and nutrient definitions it names
    // that are not stored yet; returns its R_ID. An amount that is not one (-1, the files' mark
    // of an empty number, is kept) is thrown as RefusedValue, so that a batch can name it.
    std::int64_t AddRecipe(RecipeData& recipe);

    // Category lists (pending rows included).
    const std::vector<std::string>& GetCuisineNames();
    const std::vector<std::string>& GetRecipeTypeNames();
    // A type is in use when a stored recipe or the open recipe edit has it; the stored links
    // are asked through kTypeInUse, by the type's index.
    void DeleteRecipeType();
    static constexpr const char* kTypeInUse =
        "SELECT EXISTS (SELECT 1 FROM Recipe_DesAndTypes WHERE RTYPE_ID = ?)";
    void DeleteCuisine();
    // A category edit from the main window: a new row (begin) or the list dialog (no begin),
    // then the end writes or drops everything the dialogs changed. A write that fails is thrown
    // with the edit kept as it stood, for the dialog to show again (Cancel then drops it).
    void BeginNewRecipeCategory(RecipeCategory which);
    void EndRecipeCategoryEdit(RecipeCategory which, EditEnd how);
    db::Cursor& categoryCursor(RecipeCategory which);
    // Rows of that edit, for the list dialog's create and edit: a new row (its key given when it
    // is written) or the current one put in edit; post puts it into the edit's change set,
    // refusing a blank name (told, false, the row left in edit); cancel drops it. The end above
    // refuses a row still in edit with a blank name too (thrown as RefusedValue, the edit kept).
    void InsertRecipeCategory(RecipeCategory which);
    void EditRecipeCategory(RecipeCategory which);
    bool PostRecipeCategory(RecipeCategory which);
    void CancelRecipeCategory(RecipeCategory which);
    // The refusal of a blank name: "Missing Cuisine", "Missing Type".
    static const char* MissingCategoryName(RecipeCategory which);

    // The recipe list (qryRecipeDescDisplay). Values are bound, never part of the text.
    void SetRecipeListSQL(const std::string& sql, std::vector<db::Value> params = {});
    void ShowAllRecipes();
    void ShowRecipesOfCuisine(const std::string& cuisine);
    void ShowRecipesOfType(const std::string& recipeType);

    // Recipe edits through the staging tables.
    int NewRecipeID();
    // Deletes the recipe shown in the recipe list (DeleteRecipe(R_ID) with its messages).
    void DeleteRecipe();
    void BeginNewRecipe();
    void BeginEditRecipe();
    void SaveNewRecipe();
    void SaveEditedRecipe();
    // The main window's Cancel of the recipe wizard: nothing of the edit is written.
    void CancelRecipeEdit();
    // Ends the edit a begin opened: OK saves it (SaveRecipe; false when refused, the edit then
    // stays open), Cancel drops it. When the write fails (a read-only file, a full disk) the
    // error is thrown with nothing written and the edit open again as it stood.
    bool EndRecipeEdit(EditEnd how);
    bool RecipeEditOpen() const { return editing_ != Editing::None; }
    void CalculateRecipeNutrients();

    // The open edit's own rows, as the wizard changes them (written only by SaveRecipe). A type
    // link (false, "<type> Already Added" told, when the recipe has it) and its removal; a new
    // staging ingredient (or the current one put in edit) or a new typed total of a nutrient
    // (false, "Already Added" told, when the recipe has it); post puts the row being typed into
    // the edit, a typed total checked against the store's limit (refused: told, false, the row
    // left open); cancel drops it; remove takes the current row out.
    bool StageTypeLink(std::int64_t typeId);
    // A value of the recipe row being edited (its cuisine, procedure, page name).
    void SetEditedRecipeValue(const std::string& field, const db::Value& value);
    void UnstageTypeLink();
    void BeginStagedIngredient(bool newRow);
    bool BeginStagedTotal(std::int64_t nutrient);
    bool PostStagedRow();
    void CancelStagedRow();
    void RemoveStagedIngredient();
    void RemoveStagedTotal();

    // Writes a link into the current row of an ingredient cursor (the staging one, or the
    // stored one) and posts it, so that it cannot be lost with a later move or close. A link
    // whose amounts are refused is told and not written (false).
    bool LinkIngredient(db::Cursor& ingredients, const IngredientLink& link);
    void UnlinkIngredient(db::Cursor& ingredients);
    // Links (or, without a link, unlinks) ingredient `position` (from 1) of the current row of
    // tblRecipeDesc in the stored rows, written at once. False, told, when there is none.
    bool RelinkStoredIngredient(int position, const std::optional<IngredientLink>& link);
    // Shows what the tables hold in the cursors of the recipes' types, ingredients and totals,
    // after a write to them (a save, a delete, an import) or a rolled-back one.
    void refreshRecipeDetails();

private:
    enum class Editing { None, NewRecipe, StoredRecipe };
    // What an open edit holds, to open it again after a write that failed.
    struct EditDraft;
    EditDraft draftOfEdit();
    void reopenEdit(const EditDraft& draft);
    bool saveKeepingEdit();
    EditUnit recipeUnit();
    EditUnit stagingUnit();
    void clearStaging();
    void copyIngredient(db::Cursor& from, int row, db::Cursor& to);
    // The open edit as it would be written: the recipe row's buffer, its type links and the
    // staging ingredients and totals.
    RecipeRecord stagedRecord();
    // Writes the open edit (refused: told, false, the edit stays open).
    bool storeRecipe(bool replaceStored);
    // Inside the save's transaction: the user's choices of the edit that the recipe keeps.
    void rememberChoices(const RecipeRecord& record);
    // Writes links (none: an unlink) of stored ingredient rows (R_ING_ID) of one recipe and the
    // totals that follow them in one transaction, then shows and announces the recipe.
    bool storeLinks(std::int64_t rId,
                    const std::vector<std::pair<std::int64_t, const IngredientLink*>>& rows);

    bool refusedLink(const IngredientLink& link);
    bool deleteRecipe(std::int64_t rId, const std::string& missing);
    void showStoredRecipe(bool rowGone);

    TDataModuleFoods& foods_;
    db::Database& db_;
    bool editHadLinks_ = false;
    // The foods the user chose in the open edit, by the wording of the ingredient.
    std::map<std::string, std::int64_t> editChoices_;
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
    void searchesChanged() override { changes().announce({Change::Searches, 0}); }
};

// Whether two cuisine or type names are one category to an import: the same letters, case,
// surrounding blanks and one final "s" aside ("Dessert", " desserts").
bool SameCategoryName(const std::string& a, const std::string& b);

} // namespace cookvale
