// SPDX-License-Identifier: MIT
#include "store/Databasefoods.h"

#include "statements.h"

#include <initializer_list>
#include "store/Databaserecipes.h"
#include "store/session.h"

namespace cookvale {

namespace {
void labelNutrients(db::Cursor& c) { c.setDisplayLabel("NutrDesc", "Nutrient Description"); }

void addNutrientLookups(db::Cursor& c, db::Cursor& defs) {
    c.addLookupField("NutrDesc", "Nutr_No", defs, "Nutr_No", "NutrDesc");
    c.addLookupField("Units", "Nutr_No", defs, "Nutr_No", "Units");
    labelNutrients(c);
}
} // namespace

TDataModuleFoods::TDataModuleFoods(db::Session& session, const std::string& programFolder)
    : db_(attachDatabase(session, programFolder)),
      tblFoodGroups(db_, "tblFoodGroups", "FD_GROUP", true),
      tblFoodDesc(db_, "tblFoodDesc", "FOOD_DES", true),
      tblNutrData(db_, "tblNutrData", "NUT_DATA", true),
      tblNutrDef(db_, "tblNutrDef", "NUTR_DEF", true),
      tblWeight(db_, "tblWeight", "WEIGHT", true),
      tblNutrPref(db_, "tblNutrPref", "Nutr_Preference", true),
      qryFoodDescDisplay(db_, "qryFoodDescDisplay"),
      tblNutrDataDisplay(db_, "tblNutrDataDisplay", "NUT_DATA", false),
      tblWeightDisplay(db_, "tblWeightDisplay", "WEIGHT", false),
      tblSimpleSearch(db_, "tblSimpleSearch", "Food_SimpleSearch", false),
      tblAdvancedSearch(db_, "tblAdvancedSearch", "FD_AdvancedSearch", true),
      tblAdvancedSearchRules(db_, "tblAdvancedSearchRules", "FD_AdvancedSearchRules", true) {
    tblFoodDesc.addLookupField("FdGrp_Desc", "FdGrp_Cd", tblFoodGroups, "FdGrp_Cd", "FdGrp_Desc");
    tblNutrData.setMaster(&tblFoodDesc, "NDB_No", "NDB_No");
    tblWeight.setMaster(&tblFoodDesc, "NDB_No", "NDB_No");
    addNutrientLookups(tblNutrData, tblNutrDef);
    addNutrientLookups(tblNutrPref, tblNutrDef);

    qryFoodDescDisplay.setSql(sql::kAllFoods);
    tblNutrDataDisplay.setMaster(&qryFoodDescDisplay, "NDB_No", "NDB_No");
    tblWeightDisplay.setMaster(&qryFoodDescDisplay, "NDB_No", "NDB_No");
    addNutrientLookups(tblNutrDataDisplay, tblNutrDef);
    tblNutrDataDisplay.setDisplayLabel("Nutr_Val", "Per 100g");
    tblNutrDataDisplay.addCalculatedField(
        "Gm_Wgt", [this](const db::RowRef&) { return db::Value(currentGrams_); }, "#.##");
    tblNutrDataDisplay.addCalculatedField(
        "ValPerMeasure",
        [this](const db::RowRef& r) {
            return db::Value(r.value("Nutr_Val").asDouble() * (0.01 * currentGrams_));
        },
        "#.##");
    tblAdvancedSearchRules.setMaster(&tblAdvancedSearch, "SID", "SID");

    for (db::Cursor* c : std::initializer_list<db::Cursor*>{(&tblFoodGroups), (&tblFoodDesc),
                          (&tblNutrData), (&tblNutrDef),
                          (&tblNutrPref), (&tblWeight),
                          (&tblSimpleSearch),
                          (&tblAdvancedSearch),
                          (&tblAdvancedSearchRules),
                          (&qryFoodDescDisplay),
                          (&tblNutrDataDisplay),
                          (&tblWeightDisplay)})
        c->open();
    ApplyNutrientPreference();
}

TDataModuleFoods::~TDataModuleFoods() = default;

void TDataModuleFoods::ApplyNutrientPreference() {
    tblNutrDataDisplay.setFilter("");
    std::string filter;
    for (int i = 0; i < tblNutrPref.recordCount(); ++i) {
        if (!filter.empty()) filter += " OR ";
        filter += "Nutr_No=" + std::to_string(tblNutrPref.valueAt(i, "Nutr_No").asInt());
    }
    tblNutrDataDisplay.setFilter(filter);
    tblNutrDataDisplay.setFiltered(true);
    if (recipes_) {
        recipes_->tblRecipeNutrDisplay.setFilter(filter);
        recipes_->tblRecipeNutrDisplay.setFiltered(true);
    }
}

} // namespace cookvale
