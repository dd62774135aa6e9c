// SPDX-License-Identifier: MIT
// The rows of an open recipe edit, as the wizard changes them: type links, staging ingredients
// and typed totals. Nothing here is written; SaveRecipe writes the edit.
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/limits.h"

#include <string>

namespace cookvale {

namespace {

// True while the cursor holds a row that is appended or being edited and not yet posted.
// PostStagedRow uses it to check and post a total only while one is being typed.
bool typing(const db::Cursor& c) {
    return c.state() == db::Cursor::State::Insert || c.state() == db::Cursor::State::Edit;
}

} // namespace

// The row is put into edit only from Browse. A new recipe's row that is still in Insert, or a row
// already in Edit, keeps its state and simply takes the value.
void TDataModuleRecipes::SetEditedRecipeValue(const std::string& field, const db::Value& value) {
    if (tblRecipeDesc.state() == db::Cursor::State::Browse) tblRecipeDesc.edit();
    tblRecipeDesc.setValue(field, value);
}

bool TDataModuleRecipes::StageTypeLink(std::int64_t typeId) {
    db::Cursor& links = tblRecipeDesAndTypesAddEditOnly;
    const db::Value id(typeId);
    // A type already linked is refused. The message names the type from tblRecipeTypes, or is just
    // " Already Added" when the type is not found there.
    if (links.findRow("RTYPE_ID", id) >= 0) {
        const int row = tblRecipeTypes.findRow("RTYPE_ID", id);
        foods_.prompt().tell(
            (row < 0 ? std::string() : tblRecipeTypes.valueAt(row, "Recipe Type").asText()) +
            " Already Added");
        return false;
    }
    links.append();
    links.setValue("RTYPE_ID", id);
    // The link takes the edited recipe's R_ID, so the staged row belongs to the recipe row being
    // edited.
    links.setValue("R_ID", tblRecipeDesc.value("R_ID"));
    links.post();
    return true;
}

void TDataModuleRecipes::UnstageTypeLink() {
    if (!tblRecipeDesAndTypesAddEditOnly.isEmpty()) tblRecipeDesAndTypesAddEditOnly.remove();
}

// The row is left unposted so that PostStagedRow or CancelStagedRow can finish it. newRow false
// edits the current staged ingredient; true appends one that already carries the recipe's R_ID.
void TDataModuleRecipes::BeginStagedIngredient(bool newRow) {
    db::Cursor& rows = tblRecipeIngredientsAddEditOnly;
    if (!newRow) {
        rows.edit();
        return;
    }
    rows.append();
    rows.setValue("R_ID", tblRecipeDesc.value("R_ID"));
}

bool TDataModuleRecipes::BeginStagedTotal(std::int64_t nutrient) {
    db::Cursor& totals = tblRecipeNutrAddEditOnly;
    // One total per nutrient: a Nutr_No already staged is refused, and nothing is appended.
    if (totals.findRow("Nutr_No", db::Value(nutrient)) >= 0) {
        foods_.prompt().tell("Already Added");
        return false;
    }
    totals.append();
    totals.setValue("R_ID", tblRecipeDesc.value("R_ID"));
    totals.setValue("Nutr_No", db::Value(nutrient));
    return true;
}

bool TDataModuleRecipes::PostStagedRow() {
    db::Cursor& totals = tblRecipeNutrAddEditOnly;
    if (typing(totals)) {
        // A total typed by hand is held to the limit of the box it is typed in.
        const double v = totals.value("Nutr_Val").asDouble();
        // An out-of-limit total returns false and posts nothing. The total stays in its typing
        // state for the user to correct, and the ingredient row is not posted either.
        if (!withinLimit(v, kRecipeNutrientLimit)) {
            foods_.prompt().tell(totals.value("NutrDesc").asText() + ": " +
                                 limitRefusal(kNutrientValueName, v, kRecipeNutrientLimit));
            return false;
        }
        totals.post();
    }
    tblRecipeIngredientsAddEditOnly.post();
    return true;
}

void TDataModuleRecipes::CancelStagedRow() {
    tblRecipeIngredientsAddEditOnly.cancel();
    tblRecipeNutrAddEditOnly.cancel();
}

void TDataModuleRecipes::RemoveStagedIngredient() {
    if (!tblRecipeIngredientsAddEditOnly.isEmpty()) tblRecipeIngredientsAddEditOnly.remove();
}

void TDataModuleRecipes::RemoveStagedTotal() {
    if (!tblRecipeNutrAddEditOnly.isEmpty()) tblRecipeNutrAddEditOnly.remove();
}

} // namespace cookvale
