// SPDX-License-Identifier: MIT
#include "store/Databaserecipes.h"

#include "categories.h"
#include "searches.h"
#include "statements.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "store/Databasefoods.h"
#include "store/editunit.h"

namespace cookvale {

namespace {

void addTypeLookup(db::Cursor& c, db::Cursor& types) {
    c.addLookupField("TypeDesc", "RTYPE_ID", types, "RTYPE_ID", "Recipe Type");
}

void addIngredientLookups(db::Cursor& c, db::Cursor& foods, db::Cursor& weights) {
    c.addLookupField("NDB_FoodDesc", "NDB_No", foods, "NDB_No", "Desc");
    c.addLookupField("NDB_Unit", "NDB_Weight_ID", weights, "Weight_ID", "Msre_Desc");
}

void addLinked(db::Cursor& c) {
    c.addCalculatedField("Linked", [](const db::RowRef& r) {
        return db::Value(r.value("NDB_No").isNull() ? "NO" : "YES");
    });
}

// Every recipe, read in parts; a recipe looked up by R_ID is read alone.
db::ListPaging allRecipesPaging() {
    db::ListPaging paging(sql::kCountRecipes);
    paging.keyField = "R_ID";
    paging.keySql = sql::kRecipeOfKey;
    return paging;
}

void addTotalsFields(db::Cursor& c, db::Cursor& defs) {
    c.addLookupField("NutrDesc", "Nutr_No", defs, "Nutr_No", "NutrDesc");
    c.addLookupField("Units", "Nutr_No", defs, "Nutr_No", "Units");
    c.setDisplayLabel("NutrDesc", "Nutrient Description");
    c.setDisplayFormat("Nutr_Val", "#.##");
}

} // namespace

TDataModuleRecipes::TDataModuleRecipes(TDataModuleFoods& foods)
    : SearchStore(foods.database(), search::Side::Recipes, foods.prompt()), foods_(foods),
      db_(foods.database()), qryNutrDef_Lookup(db_, "qryNutrDef_Lookup"),
      qryFoodDesc_Lookup(db_, "qryFoodDesc_Lookup"), qryWeight_Lookup(db_, "qryWeight_Lookup"),
      tblRecipeDesc(db_, "tblRecipeDesc", "Recipe_Des", true),
      tblRecipeCuisine(db_, "tblRecipeCuisine", "Recipe_Cuisine", true),
      tblRecipeTypes(db_, "tblRecipeTypes", "Recipe_Types", true),
      tblRecipeDesAndTypes(db_, "tblRecipeDesAndTypes", "Recipe_DesAndTypes", true),
      tblRecipeDesAndTypesAddEditOnly(db_, "tblRecipeDesAndTypesAddEditOnly", "Recipe_DesAndTypes",
                                      true),
      tblRecipeIngredients(db_, "tblRecipeIngredients", "Recipe_Ingredients", true),
      tblRecipeNutr(db_, "tblRecipeNutr", "Recipe_NUT_DATA", true),
      tblRecipeIngredientsAddEditOnly(db_, "tblRecipeIngredientsAddEditOnly",
                                      "Recipe_Ingredients_Add", true),
      tblRecipeNutrAddEditOnly(db_, "tblRecipeNutrAddEditOnly", "Recipe_NUT_DATA_Add", true),
      tblIngredientNutrients(db_, "tblIngredientNutrients", "NUT_DATA", false),
      qryRecipeDescDisplay(db_, "qryRecipeDescDisplay"),
      tblRecipeDesAndTypesDisplay(db_, "tblRecipeDesAndTypesDisplay", "Recipe_DesAndTypes", false),
      tblRecipeIngredientsDisplay(db_, "tblRecipeIngredientsDisplay", "Recipe_Ingredients", false),
      tblRecipeNutrDisplay(db_, "tblRecipeNutrDisplay", "Recipe_NUT_DATA", false) {
    qryNutrDef_Lookup.setSql(sql::kAllNutrDef);
    qryFoodDesc_Lookup.setSql(sql::kAllFoodDesc);
    qryWeight_Lookup.setSql(sql::kAllWeight);
    qryRecipeDescDisplay.setSql(sql::kAllRecipes, {}, allRecipesPaging());

    tblRecipeDesc.addLookupField("CuisineDesc", "Cuisine_ID", tblRecipeCuisine, "Cuisine_ID",
                                 "Cuisine");
    qryRecipeDescDisplay.addLookupField("CuisineDesc", "Cuisine_ID", tblRecipeCuisine, "Cuisine_ID",
                                        "Cuisine");

    tblRecipeDesAndTypesAddEditOnly.setMaster(&tblRecipeDesc, "R_ID", "R_ID");
    tblRecipeIngredients.setMaster(&tblRecipeDesc, "R_ID", "R_ID");
    tblRecipeNutr.setMaster(&tblRecipeDesc, "R_ID", "R_ID");
    tblIngredientNutrients.setMaster(&tblRecipeIngredientsAddEditOnly, "NDB_No", "NDB_No");
    tblRecipeDesAndTypesDisplay.setMaster(&qryRecipeDescDisplay, "R_ID", "R_ID");
    tblRecipeIngredientsDisplay.setMaster(&qryRecipeDescDisplay, "R_ID", "R_ID");
    tblRecipeNutrDisplay.setMaster(&qryRecipeDescDisplay, "R_ID", "R_ID");

    for (db::Cursor* c : std::initializer_list<db::Cursor*>{(&tblRecipeDesAndTypes),
                                                            (&tblRecipeDesAndTypesAddEditOnly),
                                                            (&tblRecipeDesAndTypesDisplay)})
        addTypeLookup(*c, tblRecipeTypes);
    for (db::Cursor* c : std::initializer_list<db::Cursor*>{(&tblRecipeIngredients),
                                                            (&tblRecipeIngredientsAddEditOnly),
                                                            (&tblRecipeIngredientsDisplay)})
        addIngredientLookups(*c, qryFoodDesc_Lookup, qryWeight_Lookup);
    tblRecipeIngredientsDisplay.addLookupField("NDB_WeightDesc", "NDB_Weight_ID", qryWeight_Lookup,
                                               "Weight_ID", "Msre_Desc");
    addLinked(tblRecipeIngredients);
    addLinked(tblRecipeIngredientsAddEditOnly);
    for (db::Cursor* c : std::initializer_list<db::Cursor*>{
             (&tblRecipeNutr), (&tblRecipeNutrAddEditOnly), (&tblRecipeNutrDisplay)})
        addTotalsFields(*c, qryNutrDef_Lookup);
    // Per serve of the displayed recipe; empty when it has no (or zero) serves, since a
    // division by zero has no meaningful amount to show.
    tblRecipeNutrDisplay.addCalculatedField(
        "Serve_Val",
        [this](const db::RowRef& r) {
            db::Value serves = qryRecipeDescDisplay.value("Number of Serves");
            if (serves.isNull() || serves.asDouble() == 0.0) return db::Value();
            return db::Value(r.value("Nutr_Val").asDouble() / serves.asDouble());
        },
        "#.##");

    for (db::Cursor* c : std::initializer_list<db::Cursor*>{
             (&qryNutrDef_Lookup), (&qryFoodDesc_Lookup), (&qryWeight_Lookup), (&tblRecipeNutr),
             (&tblRecipeNutrAddEditOnly), (&tblRecipeCuisine), (&tblRecipeDesc), (&tblRecipeTypes),
             (&tblRecipeDesAndTypes), (&tblRecipeDesAndTypesAddEditOnly), (&tblRecipeIngredients),
             (&tblRecipeIngredientsAddEditOnly), (&tblRecipeDesAndTypesDisplay),
             (&tblRecipeIngredientsDisplay), (&tblRecipeNutrDisplay)})
        c->open();
    foods_.attachRecipes(this);
    foods_.ApplyNutrientPreference();
}

TDataModuleRecipes::~TDataModuleRecipes() {
    foods_.attachRecipes(nullptr);
}

namespace {

const std::vector<std::string>& names(db::Cursor& c, const char* field,
                                      std::vector<std::string>& out) {
    out.clear();
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

void removeAll(db::Cursor& c) {
    while (!c.isEmpty()) c.remove();
}

} // namespace

const std::vector<std::string>& TDataModuleRecipes::GetCuisineNames() {
    return names(tblRecipeCuisine, "Cuisine", cuisineNames_);
}

const std::vector<std::string>& TDataModuleRecipes::GetRecipeTypeNames() {
    return names(tblRecipeTypes, "Recipe Type", typeNames_);
}

void TDataModuleRecipes::DeleteRecipeType() {
    deleteUnusedCategory(
        foods_.prompt(), tblRecipeTypes, "RTYPE_ID", "Recipe Type", tblRecipeDesAndTypes,
        "Can't Delete This Type, one or more recipe is using it, modify or delete recipe(s) first");
}

void TDataModuleRecipes::DeleteCuisine() {
    deleteUnusedCategory(foods_.prompt(), tblRecipeCuisine, "Cuisine_ID", "Cuisine", tblRecipeDesc,
                         "Can't Delete This Cuisine, one or more recipe is using it, modify or "
                         "delete recipe(s) first");
}

void TDataModuleRecipes::SetRecipeListSQL(const std::string& sql, std::vector<db::Value> params) {
    fillList(sql, std::move(params));
}

void TDataModuleRecipes::ShowAllRecipes() {
    fillList(sql::kAllRecipes, {}, allRecipesPaging());
}

int TDataModuleRecipes::NewRecipeID() {
    return static_cast<int>(db_.largestValue("Recipe_Des", "R_ID")) + 1;
}

EditUnit TDataModuleRecipes::recipeUnit() {
    // The recipe row is written last: its name index joins the transaction with that write,
    // and from then on the end of every further statement would flush and merge that index,
    // at a cost that grows with the number of stored recipes.
    return EditUnit(db_, {&tblRecipeDesAndTypesAddEditOnly, &tblRecipeIngredients, &tblRecipeNutr,
                          &tblRecipeDesc});
}

EditUnit TDataModuleRecipes::stagingUnit() {
    return EditUnit(db_, {&tblRecipeIngredientsAddEditOnly, &tblRecipeNutrAddEditOnly});
}

void TDataModuleRecipes::refreshRecipeDetails() {
    tblRecipeDesAndTypes.refresh();
    tblRecipeDesAndTypesDisplay.refresh();
    tblRecipeIngredientsDisplay.refresh();
    tblRecipeNutrDisplay.refresh();
}

void TDataModuleRecipes::DeleteRecipe() {
    if (!qryRecipeDescDisplay.isOpen() || qryRecipeDescDisplay.isEmpty()) {
        foods_.prompt().tell("No Selected Recipe to Delete");
        return;
    }
    if (!tblRecipeDesc.locate("R_ID", qryRecipeDescDisplay.value("R_ID"))) {
        foods_.prompt().tell("Internal Error: \"Recipe Delete\" can't locate the physical record");
        return;
    }
    if (!foods_.prompt().askYesNo("Confirm", "Are you sure you want to delete [" +
                                                 tblRecipeDesc.value("Recipe Name").asText() + "]"))
        return;
    // The recipe and everything that hangs on it go together or not at all.
    EditUnit unit = recipeUnit();
    try {
        removeAll(tblRecipeNutr);
        removeAll(tblRecipeDesAndTypesAddEditOnly);
        removeAll(tblRecipeIngredients);
        tblRecipeDesc.remove();
    } catch (...) {
        unit.abandon();
        throw;
    }
    unit.commit();
    refreshRecipeDetails();
}

void TDataModuleRecipes::clearStaging() {
    stagingUnit().abandon();
    removeAll(tblRecipeIngredientsAddEditOnly);
    removeAll(tblRecipeNutrAddEditOnly);
}

void TDataModuleRecipes::BeginNewRecipe() {
    // A begin while another edit is open would otherwise write that one with the next OK.
    recipeUnit().abandon();
    clearStaging();
    int id = NewRecipeID();
    tblRecipeDesc.append();
    tblRecipeDesc.setValue("R_ID", id);
    editing_ = Editing::NewRecipe;
}

// Copies one ingredient row field by field. Values are read as values: a null number
// arrives as 0 and a null flag as false; only the food link keeps its null.
void TDataModuleRecipes::copyIngredient(db::Cursor& from, int row, db::Cursor& to) {
    to.append();
    to.setValue("Ingredient Name", from.valueAt(row, "Ingredient Name").asText());
    to.setValue("R_ID", from.valueAt(row, "R_ID").asInt());
    to.setValue("Quantity", from.valueAt(row, "Quantity").asDouble());
    to.setValue("Unit", from.valueAt(row, "Unit").asText());
    db::Value food = from.valueAt(row, "NDB_No");
    if (!food.isNull()) to.setValue("NDB_No", food.asInt());
    to.setValue("NDB_ByGram", from.valueAt(row, "NDB_ByGram").asBool());
    to.setValue("NDB_Quantity", from.valueAt(row, "NDB_Quantity").asDouble());
    to.setValue("NDB_Weight_ID", from.valueAt(row, "NDB_Weight_ID").asDouble());
    to.setValue("WeightInGram", from.valueAt(row, "WeightInGram").asDouble());
    to.post();
}

static void copyTotal(db::Cursor& from, int row, db::Cursor& to) {
    to.append();
    to.setValue("R_ID", from.valueAt(row, "R_ID").asInt());
    to.setValue("Nutr_No", from.valueAt(row, "Nutr_No").asInt());
    to.setValue("Nutr_Val", from.valueAt(row, "Nutr_Val").asDouble());
    to.post();
}

void TDataModuleRecipes::BeginEditRecipe() {
    tblRecipeDesc.cancel();
    tblRecipeDesAndTypesAddEditOnly.discardUpdates();
    try {
        clearStaging();
        for (int i = 0; i < tblRecipeIngredients.recordCount(); ++i)
            copyIngredient(tblRecipeIngredients, i, tblRecipeIngredientsAddEditOnly);
        for (int i = 0; i < tblRecipeNutr.recordCount(); ++i)
            copyTotal(tblRecipeNutr, i, tblRecipeNutrAddEditOnly);
        tblRecipeDesc.edit();
    } catch (...) {
        stagingUnit().abandon();
        throw;
    }
    editing_ = Editing::StoredRecipe;
}

void TDataModuleRecipes::storeRecipe(bool replaceStored) {
    // A link or an ingredient still in edit belongs to the recipe.
    tblRecipeIngredientsAddEditOnly.post();
    tblRecipeNutrAddEditOnly.post();
    EditUnit unit = recipeUnit();
    editing_ = Editing::None;
    try {
        // One transaction holds the copy, the write of the recipe with its types, ingredients
        // and totals (all or nothing), and the re-reads after it: one lock of the file.
        db::Transaction t(db_.connection());
        tblRecipeDesc.post();
        if (replaceStored) {
            // Every ingredient and total is stored anew.
            removeAll(tblRecipeNutr);
            removeAll(tblRecipeIngredients);
        }
        for (int i = 0; i < tblRecipeIngredientsAddEditOnly.recordCount(); ++i)
            copyIngredient(tblRecipeIngredientsAddEditOnly, i, tblRecipeIngredients);
        for (int i = 0; i < tblRecipeNutrAddEditOnly.recordCount(); ++i)
            copyTotal(tblRecipeNutrAddEditOnly, i, tblRecipeNutr);
        unit.commit();
        refreshRecipeDetails();
        // The staging rows were the edit's working copy; they are never written. Dropped
        // before the commit, their check of the file is one read of the open transaction,
        // not a lock of its own.
        stagingUnit().abandon();
        t.commit();
    } catch (...) {
        // The transaction is gone: the cursors show what the tables hold again.
        unit.abandon();
        stagingUnit().abandon();
        refreshRecipeDetails();
        throw;
    }
}

void TDataModuleRecipes::SaveNewRecipe() {
    storeRecipe(false);
}

void TDataModuleRecipes::SaveEditedRecipe() {
    storeRecipe(true);
}

void TDataModuleRecipes::CancelRecipeEdit() {
    recipeUnit().abandon();
    stagingUnit().abandon();
    editing_ = Editing::None;
}

void TDataModuleRecipes::EndRecipeEdit(EditEnd how) {
    if (how == EditEnd::Cancel)
        CancelRecipeEdit();
    else if (editing_ == Editing::NewRecipe)
        SaveNewRecipe();
    else if (editing_ == Editing::StoredRecipe)
        SaveEditedRecipe();
    else
        throw db::Error("No recipe edit is open");
}

void TDataModuleRecipes::CalculateRecipeNutrients() {
    auto& ingredients = tblRecipeIngredientsAddEditOnly;
    ingredients.post(); // a link just made is part of what is calculated
    for (int i = 0; i < ingredients.recordCount(); ++i) {
        if (ingredients.valueAt(i, "Linked").asText() == "NO") {
            foods_.prompt().tell("Can't Calculate becuase One or more Ingredient are not Linked");
            return;
        }
    }
    struct SNutrient {
        std::int32_t number;
        float total;
    };
    std::vector<SNutrient> totals;
    db::Value recipeId = tblRecipeDesc.value("R_ID");
    int keep = ingredients.currentIndex();
    removeAll(tblRecipeNutrAddEditOnly);
    // The linked food's values are read only here: open, the cursor would read them again at
    // every change of the staging ingredients while the user types them in.
    struct OpenWhileCalculating {
        db::Cursor& c;
        explicit OpenWhileCalculating(db::Cursor& cursor) : c(cursor) { c.open(); }
        ~OpenWhileCalculating() { c.close(); }
    } open(tblIngredientNutrients);
    for (ingredients.first(); !ingredients.eof(); ingredients.next()) {
        long double grams = ingredients.value("WeightInGram").asDouble();
        for (int n = 0; n < tblIngredientNutrients.recordCount(); ++n) {
            long double val = tblIngredientNutrients.valueAt(n, "Nutr_Val").asDouble();
            // Each amount and every running sum is held in single precision.
            float v = static_cast<float>(val * grams * 0.01L);
            auto number =
                static_cast<std::int32_t>(tblIngredientNutrients.valueAt(n, "Nutr_No").asInt());
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const SNutrient& s) { return s.number == number; });
            if (it != totals.end())
                it->total = it->total + v;
            else
                totals.push_back({number, v});
        }
    }
    for (const auto& t : totals) {
        tblRecipeNutrAddEditOnly.append();
        tblRecipeNutrAddEditOnly.setValue("R_ID", recipeId);
        tblRecipeNutrAddEditOnly.setValue("Nutr_No", t.number);
        tblRecipeNutrAddEditOnly.setValue("Nutr_Val", static_cast<double>(t.total));
        tblRecipeNutrAddEditOnly.post();
    }
    if (keep >= 0) ingredients.moveTo(keep);
}

void TDataModuleRecipes::LinkIngredient(db::Cursor& ingredients, const IngredientLink& link) {
    ingredients.edit();
    try {
        ingredients.setValue("NDB_No", link.food);
        ingredients.setValue("NDB_Quantity", link.quantity);
        ingredients.setValue("NDB_ByGram", link.inGrams);
        if (link.weightId)
            ingredients.setValue("NDB_Weight_ID", static_cast<double>(*link.weightId));
        ingredients.setValue("WeightInGram", link.grams);
        ingredients.post();
    } catch (...) {
        ingredients.cancel();
        throw;
    }
}

void TDataModuleRecipes::UnlinkIngredient(db::Cursor& ingredients) {
    ingredients.edit();
    for (const char* f : {"NDB_No", "NDB_Quantity", "NDB_ByGram", "NDB_Weight_ID", "WeightInGram"})
        ingredients.setValue(f, db::Value());
    ingredients.post();
}

bool TDataModuleRecipes::RelinkStoredIngredient(int position,
                                                const std::optional<IngredientLink>& link) {
    auto& ingredients = tblRecipeIngredients;
    if (tblRecipeDesc.isEmpty() || position < 1 || position > ingredients.recordCount()) {
        foods_.prompt().tell("The recipe has no ingredient number " + std::to_string(position));
        return false;
    }
    EditUnit unit(db_, {&ingredients});
    try {
        ingredients.moveTo(position - 1);
        if (link)
            LinkIngredient(ingredients, *link);
        else
            UnlinkIngredient(ingredients);
    } catch (...) {
        unit.abandon();
        throw;
    }
    unit.commit();
    tblRecipeIngredientsDisplay.refresh();
    return true;
}

void TDataModuleRecipes::ShowRecipesOfCuisine(const std::string& cuisine) {
    SetRecipeListSQL(sql::kRecipesOfCuisine, {db::Value(cuisine)});
}

void TDataModuleRecipes::ShowRecipesOfType(const std::string& recipeType) {
    SetRecipeListSQL(sql::kRecipesOfType, {db::Value(recipeType)});
}

db::Cursor& TDataModuleRecipes::categoryCursor(RecipeCategory which) {
    return which == RecipeCategory::Types ? static_cast<db::Cursor&>(tblRecipeTypes)
                                          : tblRecipeCuisine;
}

// The key is given by the table when the row is written.
void TDataModuleRecipes::BeginNewRecipeCategory(RecipeCategory which) {
    categoryCursor(which).append();
}

void TDataModuleRecipes::EndRecipeCategoryEdit(RecipeCategory which, EditEnd how) {
    EditUnit(db_, {&categoryCursor(which)}).end(how);
}

} // namespace cookvale
