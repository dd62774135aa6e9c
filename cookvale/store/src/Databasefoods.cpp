// SPDX-License-Identifier: MIT
#include "store/Databasefoods.h"

#include "categories.h"
#include "searches.h"
#include "statements.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <locale.h>
#include "store/Databaserecipes.h"
#include "store/session.h"

namespace cookvale {

namespace {

// Numbers typed into boxes always read a point as the decimal separator, whatever LC_NUMERIC
// the application took from the user's environment.
double parseNumber(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

double leadingNumber(const std::string& text) {
    const double v = parseNumber(text);
    // "inf" and "nan" read as numbers too, but are no amount of anything.
    return std::isfinite(v) ? v : 0.0;
}

namespace {
void labelNutrients(db::Cursor& c) {
    c.setDisplayLabel("NutrDesc", "Nutrient Description");
}

void addNutrientLookups(db::Cursor& c, db::Cursor& defs) {
    c.addLookupField("NutrDesc", "Nutr_No", defs, "Nutr_No", "NutrDesc");
    c.addLookupField("Units", "Nutr_No", defs, "Nutr_No", "Units");
    labelNutrients(c);
}
} // namespace

TDataModuleFoods::TDataModuleFoods(db::Session& session, const std::string& programFolder,
                                   UserPrompt& prompt)
    : SearchStore(attachDatabase(session, programFolder), search::Side::Foods, prompt),
      db_(database()), tblFoodGroups(db_, "tblFoodGroups", "FD_GROUP", true),
      tblFoodDesc(db_, "tblFoodDesc", "FOOD_DES", true),
      tblNutrData(db_, "tblNutrData", "NUT_DATA", true),
      tblNutrDef(db_, "tblNutrDef", "NUTR_DEF", true), tblWeight(db_, "tblWeight", "WEIGHT", true),
      tblNutrPref(db_, "tblNutrPref", "Nutr_Preference", true),
      qryFoodDescDisplay(db_, "qryFoodDescDisplay"),
      tblNutrDataDisplay(db_, "tblNutrDataDisplay", "NUT_DATA", false),
      tblWeightDisplay(db_, "tblWeightDisplay", "WEIGHT", false), prompt_(prompt) {
    search::ensureSearchIndexes(db_.connection());
    tblFoodDesc.addLookupField("FdGrp_Desc", "FdGrp_Cd", tblFoodGroups, "FdGrp_Cd", "FdGrp_Desc");
    tblNutrData.setMaster(&tblFoodDesc, "NDB_No", "NDB_No");
    tblWeight.setMaster(&tblFoodDesc, "NDB_No", "NDB_No");
    addNutrientLookups(tblNutrData, tblNutrDef);
    addNutrientLookups(tblNutrPref, tblNutrDef);

    qryFoodDescDisplay.setSql(sql::kAllFoods, {}, db::ListPaging(sql::kCountFoods));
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

    for (db::Cursor* c : std::initializer_list<db::Cursor*>{
             (&tblFoodGroups), (&tblFoodDesc), (&tblNutrData), (&tblNutrDef), (&tblNutrPref),
             (&tblWeight), (&qryFoodDescDisplay), (&tblNutrDataDisplay), (&tblWeightDisplay)})
        c->open();
    prefPosted_ = tblNutrPref.subscribe([this](db::CursorEvent e) {
        if (e == db::CursorEvent::Posted) ApplyNutrientPreference();
    });
    ApplyNutrientPreference();
}

TDataModuleFoods::~TDataModuleFoods() = default;

const std::vector<std::string>& TDataModuleFoods::GetFoodGroupNames() {
    groupNames_.clear();
    for (int i = 0; i < tblFoodGroups.recordCount(); ++i)
        groupNames_.push_back(tblFoodGroups.valueAt(i, "FdGrp_Desc").asText());
    return groupNames_;
}

int TDataModuleFoods::NewFoodGroupCode() {
    // Pending groups are not in the table yet, so each new one before an apply counts on.
    pendingGroupInserts_ = tblFoodGroups.hasPendingChanges() ? pendingGroupInserts_ + 1 : 1;
    return static_cast<int>(db_.largestValue("FD_GROUP", "FdGrp_Cd")) + pendingGroupInserts_;
}

void TDataModuleFoods::InsertFoodGroup() {
    int code = NewFoodGroupCode();
    tblFoodGroups.insert();
    tblFoodGroups.setValue("FdGrp_Cd", code);
}

void TDataModuleFoods::EditFoodGroup() {
    tblFoodGroups.edit();
}
void TDataModuleFoods::PostFoodGroup() {
    tblFoodGroups.post();
}
void TDataModuleFoods::CancelFoodGroup() {
    tblFoodGroups.cancel();
}

void TDataModuleFoods::DeleteFoodGroup() {
    deleteUnusedCategory(
        prompt_, tblFoodGroups, "FdGrp_Cd", "FdGrp_Desc", tblFoodDesc,
        "Can't Delete a Group with food items in it...\n Delete Food Item(s) First!!");
}

void TDataModuleFoods::SetFoodListSQL(const std::string& sql, std::vector<db::Value> params) {
    fillList(sql, std::move(params));
}

bool TDataModuleFoods::ShowFood(std::int64_t ndbNo) {
    fillList(sql::kOneFood, {db::Value(ndbNo)});
    return !qryFoodDescDisplay.isEmpty();
}

void TDataModuleFoods::ShowAllFoods() {
    fillList(sql::kAllFoods, {}, db::ListPaging(sql::kCountFoods));
}

db::Cursor::Subscription TDataModuleFoods::onFoodListChanged(std::function<void()> fn) {
    return qryFoodDescDisplay.subscribe([fn = std::move(fn)](db::CursorEvent e) {
        if (e == db::CursorEvent::Scrolled || e == db::CursorEvent::DataChanged) fn();
    });
}

const std::vector<FoodMeasure>& TDataModuleFoods::GetFoodMeasures() {
    measures_.clear();
    for (int i = 0; i < tblWeightDisplay.recordCount(); ++i) {
        double amount = tblWeightDisplay.valueAt(i, "Amount").asDouble();
        // A measure of no units has no weight per unit: it cannot be offered.
        if (amount == 0.0) continue;
        std::string desc = tblWeightDisplay.valueAt(i, "Msre_Desc").asText();
        bool seen = false;
        for (const auto& m : measures_) seen = seen || m.Description == desc;
        if (seen) continue;
        measures_.push_back({tblWeightDisplay.valueAt(i, "Gm_Wgt").asDouble() / amount, desc,
                             static_cast<int>(tblWeightDisplay.valueAt(i, "Weight_ID").asInt())});
    }
    return measures_;
}

double TDataModuleFoods::SelectMeasure(int index, double quantity) {
    if (index < 0 || index >= static_cast<int>(measures_.size()))
        throw db::Error("No measure number " + std::to_string(index) + " for this food");
    currentGrams_ = measures_[static_cast<std::size_t>(index)].GramsPerUnit * quantity;
    return currentGrams_;
}

int TDataModuleFoods::NewFoodNumber() {
    return static_cast<int>(db_.largestValue("FOOD_DES", "NDB_No")) + 1;
}

int TDataModuleFoods::NewNutrientNumber() {
    return static_cast<int>(db_.largestValue("NUTR_DEF", "Nutr_No")) + 1;
}

void TDataModuleFoods::DeleteFood() {
    if (qryFoodDescDisplay.isEmpty()) {
        prompt_.tell("No Select Food to delete");
        return;
    }
    if (!tblFoodDesc.locate("NDB_No", qryFoodDescDisplay.value("NDB_No"))) {
        prompt_.tell("Internal Error: \"Food Delete\" can't locate the physical record");
        return;
    }
    if (!prompt_.askYesNo("Confirmation!", "Are you sure you want to delete [ " +
                                               tblFoodDesc.value("Desc").asText() + " ]"))
        return;
    while (!tblNutrData.isEmpty()) tblNutrData.remove();
    while (!tblWeight.isEmpty()) tblWeight.remove();
    tblFoodDesc.remove();
    // The food, its nutrients and its measures go together or not at all.
    db_.applyUpdates({&tblNutrData, &tblWeight, &tblFoodDesc});
    tblNutrDataDisplay.refresh();
    tblWeightDisplay.refresh();
}

void TDataModuleFoods::BeginNewFood() {
    const int number = NewFoodNumber();
    tblFoodDesc.insert();
    tblFoodDesc.setValue("NDB_No", number);
    editedFood_ = number;
    editingExisting_ = false;
}

bool TDataModuleFoods::BeginEditFood() {
    if (!qryFoodDescDisplay.isOpen() || qryFoodDescDisplay.isEmpty() ||
        !tblFoodDesc.locate("NDB_No", qryFoodDescDisplay.value("NDB_No"))) {
        prompt_.tell("Internal Error: \"Food Edit\" can't locate the physical record");
        return false;
    }
    tblFoodDesc.edit();
    editedFood_ = static_cast<int>(tblFoodDesc.value("NDB_No").asInt());
    editingExisting_ = true;
    return true;
}

void TDataModuleFoods::EndFoodEdit(bool ok) {
    if (!ok) {
        AbandonFoodEdit();
        return;
    }
    try {
        ConfirmFoodEdit(editingExisting_);
    } catch (...) {
        // Nothing was written; pending rows left behind would join the next edit.
        AbandonFoodEdit();
        throw;
    }
}

void TDataModuleFoods::ConfirmFoodEdit(bool existingFood) {
    tblFoodDesc.post();
    db_.applyUpdates({&tblNutrData, &tblWeight, &tblFoodDesc});
    tblNutrDataDisplay.refresh();
    if (existingFood) tblWeightDisplay.refresh();
}

void TDataModuleFoods::AbandonFoodEdit() {
    tblFoodDesc.cancel();
    tblFoodDesc.discardUpdates();
    tblNutrData.discardUpdates();
    tblWeight.discardUpdates();
}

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

void TDataModuleFoods::ShowFoodsOfGroup(const std::string& groupDescription) {
    SetFoodListSQL(sql::kFoodsOfGroup, {db::Value(groupDescription)});
}

void TDataModuleFoods::EndFoodGroupEdit(EditEnd how) {
    EditUnit(db_, {&tblFoodGroups}).end(how);
}

} // namespace cookvale
