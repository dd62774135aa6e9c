// SPDX-License-Identifier: MIT
#include "store/Databaserecipes.h"

#include "statements.h"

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

} // namespace cookvale
