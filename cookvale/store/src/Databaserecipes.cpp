// SPDX-License-Identifier: MIT
#include "store/Databaserecipes.h"

#include "categories.h"
#include "searches.h"
#include "statements.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "store/Databasefoods.h"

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

void addTotalsFields(db::Cursor& c, db::Cursor& defs) {
    c.addLookupField("NutrDesc", "Nutr_No", defs, "Nutr_No", "NutrDesc");
    c.addLookupField("Units", "Nutr_No", defs, "Nutr_No", "Units");
    c.setDisplayLabel("NutrDesc", "Nutrient Description");
    c.setDisplayFormat("Nutr_Val", "#.##");
}

} // namespace

TDataModuleRecipes::TDataModuleRecipes(TDataModuleFoods& foods)
    : foods_(foods),
      db_(foods.database()),
      qryNutrDef_Lookup(db_, "qryNutrDef_Lookup"),
      qryFoodDesc_Lookup(db_, "qryFoodDesc_Lookup"),
      qryWeight_Lookup(db_, "qryWeight_Lookup"),
      tblRecipeDesc(db_, "tblRecipeDesc", "Recipe_Des", true),
      tblRecipeCuisine(db_, "tblRecipeCuisine", "Recipe_Cuisine", true),
      tblRecipeTypes(db_, "tblRecipeTypes", "Recipe_Types", true),
      tblRecipeDesAndTypes(db_, "tblRecipeDesAndTypes", "Recipe_DesAndTypes", true),
      tblRecipeDesAndTypesAddEditOnly(db_, "tblRecipeDesAndTypesAddEditOnly", "Recipe_DesAndTypes", true),
      tblRecipeIngredients(db_, "tblRecipeIngredients", "Recipe_Ingredients", false),
      tblRecipeNutr(db_, "tblRecipeNutr", "Recipe_NUT_DATA", false),
      tblRecipeIngredientsAddEditOnly(db_, "tblRecipeIngredientsAddEditOnly", "Recipe_Ingredients_Add", false),
      tblRecipeNutrAddEditOnly(db_, "tblRecipeNutrAddEditOnly", "Recipe_NUT_DATA_Add", false),
      tblIngredientNutrients(db_, "tblIngredientNutrients", "NUT_DATA", false),
      qryRecipeDescDisplay(db_, "qryRecipeDescDisplay"),
      tblRecipeDesAndTypesDisplay(db_, "tblRecipeDesAndTypesDisplay", "Recipe_DesAndTypes", false),
      tblRecipeIngredientsDisplay(db_, "tblRecipeIngredientsDisplay", "Recipe_Ingredients", false),
      tblRecipeNutrDisplay(db_, "tblRecipeNutrDisplay", "Recipe_NUT_DATA", false),
      tblSimpleSearch(db_, "tblSimpleSearch", "Recipe_SimpleSearch", false),
      tblAdvancedSearch(db_, "tblAdvancedSearch", "R_AdvancedSearch", true),
      tblAdvancedSearchRules(db_, "tblAdvancedSearchRules", "R_AdvancedSearchRules", true) {
    qryNutrDef_Lookup.setSql(sql::kAllNutrDef);
    qryFoodDesc_Lookup.setSql(sql::kAllFoodDesc);
    qryWeight_Lookup.setSql(sql::kAllWeight);
    qryRecipeDescDisplay.setSql(sql::kAllRecipes);

    tblRecipeDesc.addLookupField("CuisineDesc", "Cuisine_ID", tblRecipeCuisine, "Cuisine_ID", "Cuisine");
    qryRecipeDescDisplay.addLookupField("CuisineDesc", "Cuisine_ID", tblRecipeCuisine, "Cuisine_ID",
                                        "Cuisine");

    tblRecipeDesAndTypesAddEditOnly.setMaster(&tblRecipeDesc, "R_ID", "R_ID");
    tblRecipeIngredients.setMaster(&tblRecipeDesc, "R_ID", "R_ID");
    tblRecipeNutr.setMaster(&tblRecipeDesc, "R_ID", "R_ID");
    tblIngredientNutrients.setMaster(&tblRecipeIngredientsAddEditOnly, "NDB_No", "NDB_No");
    tblRecipeDesAndTypesDisplay.setMaster(&qryRecipeDescDisplay, "R_ID", "R_ID");
    tblRecipeIngredientsDisplay.setMaster(&qryRecipeDescDisplay, "R_ID", "R_ID");
    tblRecipeNutrDisplay.setMaster(&qryRecipeDescDisplay, "R_ID", "R_ID");
    tblAdvancedSearchRules.setMaster(&tblAdvancedSearch, "SID", "SID");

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
    for (db::Cursor* c : std::initializer_list<db::Cursor*>{(&tblRecipeNutr),
                          (&tblRecipeNutrAddEditOnly),
                          (&tblRecipeNutrDisplay)})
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

    for (db::Cursor* c : std::initializer_list<db::Cursor*>{(&qryNutrDef_Lookup),
                          (&qryFoodDesc_Lookup),
                          (&qryWeight_Lookup),
                          (&tblRecipeNutr),
                          (&tblRecipeNutrAddEditOnly),
                          (&tblRecipeCuisine),
                          (&tblRecipeDesc),
                          (&tblRecipeTypes),
                          (&tblRecipeDesAndTypes),
                          (&tblRecipeDesAndTypesAddEditOnly),
                          (&tblRecipeIngredients),
                          (&tblRecipeIngredientsAddEditOnly),
                          (&tblIngredientNutrients),
                          (&tblSimpleSearch),
                          (&tblAdvancedSearch),
                          (&tblAdvancedSearchRules),
                          (&tblRecipeDesAndTypesDisplay),
                          (&tblRecipeIngredientsDisplay),
                          (&tblRecipeNutrDisplay)})
        c->open();
    foods_.attachRecipes(this);
    foods_.ApplyNutrientPreference();
}

TDataModuleRecipes::~TDataModuleRecipes() { foods_.attachRecipes(nullptr); }

namespace {

const std::vector<std::string>& names(db::Cursor& c, const char* field, std::vector<std::string>& out) {
    out.clear();
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

void removeAll(db::Cursor& c) {
    while (!c.isEmpty()) c.remove();
}

// Runs a store operation that writes through several cursors as one transaction. On failure
// the given cursors drop what the operation left in them and show what the tables still hold.
template <typename F>
void atomically(db::Database& db, std::initializer_list<db::Cursor*> reread, F&& work) {
    try {
        db::Transaction t(db.connection());
        work();
        t.commit();
    } catch (...) {
        for (db::Cursor* c : reread) {
            c->cancel();
            if (c->cachedUpdates()) c->discardUpdates();
            else c->refresh();
        }
        throw;
    }
}

} // namespace

const std::vector<std::string>& TDataModuleRecipes::GetCuisineNames() {
    return names(tblRecipeCuisine, "Cuisine", cuisineNames_);
}

const std::vector<std::string>& TDataModuleRecipes::GetRecipeTypeNames() {
    return names(tblRecipeTypes, "Recipe Type", typeNames_);
}

void TDataModuleRecipes::DeleteRecipeType() {
    deleteUnusedCategory(foods_.prompt(), tblRecipeTypes, "RTYPE_ID", "Recipe Type", tblRecipeDesAndTypes,
                         "Can't Delete This Type, one or more recipe is using it, modify or delete recipe(s) first");
}

void TDataModuleRecipes::DeleteCuisine() {
    deleteUnusedCategory(foods_.prompt(), tblRecipeCuisine, "Cuisine_ID", "Cuisine", tblRecipeDesc,
                         "Can't Delete This Cuisine, one or more recipe is using it, modify or delete recipe(s) first");
}

void TDataModuleRecipes::SetRecipeListSQL(const std::string& sql, std::vector<db::Value> params) {
    qryRecipeDescDisplay.close();
    qryRecipeDescDisplay.setSql(sql, std::move(params));
    qryRecipeDescDisplay.open();
}

void TDataModuleRecipes::ShowAllRecipes() { SetRecipeListSQL(sql::kAllRecipes); }

int TDataModuleRecipes::NewRecipeID() {
    return static_cast<int>(db_.largestValue("Recipe_Des", "R_ID")) + 1;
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
    atomically(db_, {&tblRecipeNutr, &tblRecipeIngredients, &tblRecipeDesAndTypesAddEditOnly, &tblRecipeDesc},
               [&] {
                   removeAll(tblRecipeNutr);
                   removeAll(tblRecipeDesAndTypesAddEditOnly);
                   tblRecipeDesAndTypesAddEditOnly.applyUpdates();
                   removeAll(tblRecipeIngredients);
                   tblRecipeDesc.remove();
                   tblRecipeDesc.applyUpdates();
               });
    tblRecipeNutrDisplay.refresh();
    tblRecipeDesAndTypesDisplay.refresh();
    tblRecipeIngredientsDisplay.refresh();
    tblRecipeDesAndTypes.refresh();
}

void TDataModuleRecipes::clearStaging() {
    removeAll(tblRecipeIngredientsAddEditOnly);
    removeAll(tblRecipeNutrAddEditOnly);
}

void TDataModuleRecipes::BeginNewRecipe() {
    atomically(db_, {&tblRecipeIngredientsAddEditOnly, &tblRecipeNutrAddEditOnly}, [&] { clearStaging(); });
    int id = NewRecipeID();
    tblRecipeDesc.append();
    tblRecipeDesc.setValue("R_ID", id);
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
    atomically(db_, {&tblRecipeIngredientsAddEditOnly, &tblRecipeNutrAddEditOnly}, [&] {
        clearStaging();
        for (int i = 0; i < tblRecipeIngredients.recordCount(); ++i)
            copyIngredient(tblRecipeIngredients, i, tblRecipeIngredientsAddEditOnly);
        for (int i = 0; i < tblRecipeNutr.recordCount(); ++i)
            copyTotal(tblRecipeNutr, i, tblRecipeNutrAddEditOnly);
    });
    tblRecipeIngredientsDisplay.refresh();
    tblRecipeDesc.edit();
}

void TDataModuleRecipes::storeStagingRows() {
    tblRecipeDesc.post();
    tblRecipeDesc.applyUpdates();
    tblRecipeDesAndTypesAddEditOnly.applyUpdates();
    for (int i = 0; i < tblRecipeIngredientsAddEditOnly.recordCount(); ++i)
        copyIngredient(tblRecipeIngredientsAddEditOnly, i, tblRecipeIngredients);
    for (int i = 0; i < tblRecipeNutrAddEditOnly.recordCount(); ++i)
        copyTotal(tblRecipeNutrAddEditOnly, i, tblRecipeNutr);
}

void TDataModuleRecipes::SaveNewRecipe() {
    // A recipe is stored whole or not at all: a failure half-way writes nothing.
    atomically(db_, {&tblRecipeDesc, &tblRecipeDesAndTypesAddEditOnly, &tblRecipeIngredients, &tblRecipeNutr},
               [&] { storeStagingRows(); });
    tblRecipeDesAndTypesDisplay.refresh();
    tblRecipeIngredientsDisplay.refresh();
    tblRecipeNutrDisplay.refresh();
}

void TDataModuleRecipes::SaveEditedRecipe() {
    atomically(db_, {&tblRecipeDesc, &tblRecipeDesAndTypesAddEditOnly, &tblRecipeIngredients, &tblRecipeNutr}, [&] {
        removeAll(tblRecipeNutr);
        removeAll(tblRecipeIngredients);
        storeStagingRows();
    });
    tblRecipeDesAndTypesDisplay.refresh();
    tblRecipeIngredientsDisplay.refresh();
    tblRecipeNutrDisplay.refresh();
}

void TDataModuleRecipes::CancelRecipeEdit() {
    tblRecipeDesc.cancel();
    tblRecipeDesc.discardUpdates();
    tblRecipeDesAndTypesAddEditOnly.discardUpdates();
}

void TDataModuleRecipes::CalculateRecipeNutrients() {
    auto& ingredients = tblRecipeIngredientsAddEditOnly;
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
    atomically(db_, {&tblRecipeNutrAddEditOnly}, [&] {
        removeAll(tblRecipeNutrAddEditOnly);
        for (ingredients.first(); !ingredients.eof(); ingredients.next()) {
            long double grams = ingredients.value("WeightInGram").asDouble();
            for (int n = 0; n < tblIngredientNutrients.recordCount(); ++n) {
                long double val = tblIngredientNutrients.valueAt(n, "Nutr_Val").asDouble();
                // Each amount and every running sum is held in single precision.
                float v = static_cast<float>(val * grams * 0.01L);
                auto number = static_cast<std::int32_t>(tblIngredientNutrients.valueAt(n, "Nutr_No").asInt());
                auto it = std::find_if(totals.begin(), totals.end(),
                                       [&](const SNutrient& s) { return s.number == number; });
                if (it != totals.end()) it->total = it->total + v;
                else totals.push_back({number, v});
            }
        }
        for (const auto& t : totals) {
            tblRecipeNutrAddEditOnly.append();
            tblRecipeNutrAddEditOnly.setValue("R_ID", recipeId);
            tblRecipeNutrAddEditOnly.setValue("Nutr_No", t.number);
            tblRecipeNutrAddEditOnly.setValue("Nutr_Val", static_cast<double>(t.total));
            tblRecipeNutrAddEditOnly.post();
        }
    });
    if (keep >= 0) ingredients.moveTo(keep);
}


void TDataModuleRecipes::ShowRecipesOfCuisine(const std::string& cuisine) {
    SetRecipeListSQL(sql::kRecipesOfCuisine, {db::Value(cuisine)});
}

void TDataModuleRecipes::ShowRecipesOfType(const std::string& recipeType) {
    SetRecipeListSQL(sql::kRecipesOfType, {db::Value(recipeType)});
}

void TDataModuleRecipes::RunSimpleSearch(const std::string& keyword) {
    search::Statement st = search::simpleStatement(search::Side::Recipes, db_, keyword);
    SetRecipeListSQL(st.sql, std::move(st.params));
}

void TDataModuleRecipes::RunAdvancedSearch(const std::string& name) {
    if (!search::selectSearch(tblAdvancedSearch, name)) return;
    search::Statement st;
    try {
        st = search::advancedStatement(search::Side::Recipes, tblAdvancedSearchRules);
    } catch (...) {
        qryRecipeDescDisplay.close(); // the list shows nothing until the next statement runs
        throw;
    }
    SetRecipeListSQL(st.sql, std::move(st.params));
}

const std::vector<std::string>& TDataModuleRecipes::GetSimpleSearchKeywords() {
    return search::keywords(tblSimpleSearch, keywords_);
}

void TDataModuleRecipes::AddSimpleSearchKeyword(const std::string& keyword) { search::addKeyword(tblSimpleSearch, keyword); }
void TDataModuleRecipes::ClearSimpleSearchHistory() { search::clearHistory(tblSimpleSearch); }

const std::vector<std::string>& TDataModuleRecipes::GetAdvancedSearchNames() {
    return search::searchNames(tblAdvancedSearch, searchNames_);
}

int TDataModuleRecipes::NewAdvancedSearchID() {
    return search::newSearchID(db_, "R_AdvancedSearch", tblAdvancedSearch, pendingSearchInserts_);
}

void TDataModuleRecipes::DeleteAdvancedSearch() { search::deleteSearch(foods_.prompt(), tblAdvancedSearch, tblAdvancedSearchRules); }

} // namespace cookvale
