// SPDX-License-Identifier: MIT
#include "store/Databasefoods.h"

#include "categories.h"
#include "searches.h"
#include "statements.h"
#include "totals.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <tuple>
#include <locale.h>
#include "store/Databaserecipes.h"
#include "store/limits.h"
#include "store/session.h"

namespace cookvale {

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
namespace {

bool blankGroupBeingTyped(const db::Cursor& groups) {
    const bool open =
        groups.state() == db::Cursor::State::Insert || groups.state() == db::Cursor::State::Edit;
    return open &&
           groups.value("FdGrp_Desc").asText().find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

bool TDataModuleFoods::PostFoodGroup() {
    // A name of blanks only would show as an empty entry in the lists and the trees.
    if (blankGroupBeingTyped(tblFoodGroups)) {
        prompt_.tell(kMissingGroupName);
        return false;
    }
    tblFoodGroups.post();
    return true;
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

namespace {

// One food's measures from its WEIGHT rows, first to last.
class MeasureList {
public:
    void add(double amount, std::string desc, double grams, int weightId) {
        // A measure of no units has no weight per unit: it cannot be offered.
        if (amount == 0.0) return;
        for (const auto& m : list)
            if (m.Description == desc) return;
        list.push_back({grams / amount, std::move(desc), weightId});
    }
    std::vector<FoodMeasure> list;
};

} // namespace

const std::vector<FoodMeasure>& TDataModuleFoods::GetFoodMeasures() {
    MeasureList m;
    for (int i = 0; i < tblWeightDisplay.recordCount(); ++i)
        m.add(tblWeightDisplay.valueAt(i, "Amount").asDouble(),
              tblWeightDisplay.valueAt(i, "Msre_Desc").asText(),
              tblWeightDisplay.valueAt(i, "Gm_Wgt").asDouble(),
              static_cast<int>(tblWeightDisplay.valueAt(i, "Weight_ID").asInt()));
    measures_ = std::move(m.list);
    return measures_;
}

std::vector<FoodMeasure> TDataModuleFoods::MeasuresOfFood(std::int64_t ndbNo) {
    db::Statement s(db_.connection(), "SELECT Amount, Msre_Desc, Gm_Wgt, Weight_ID FROM WEIGHT "
                                      "WHERE NDB_No = ? ORDER BY Weight_ID");
    s.bind(1, db::Value(ndbNo));
    MeasureList m;
    while (s.step())
        m.add(s.isNull(0) ? 0.0 : s.getDouble(0), s.getText(1), s.isNull(2) ? 0.0 : s.getDouble(2),
              static_cast<int>(s.getInt(3)));
    return m.list;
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

int TDataModuleFoods::RecipesUsingFood(std::int64_t ndbNo) {
    return static_cast<int>(recipesUsingFood(db_.connection(), ndbNo).size());
}

void TDataModuleFoods::DeleteFood() {
    if (qryFoodDescDisplay.isEmpty()) {
        prompt_.tell("No Select Food to delete");
        return;
    }
    deleteFood(qryFoodDescDisplay.value("NDB_No").asInt(),
               "Internal Error: \"Food Delete\" can't locate the physical record");
}

bool TDataModuleFoods::DeleteFood(std::int64_t ndbNo) {
    return deleteFood(ndbNo, "No food with NDB_No " + std::to_string(ndbNo));
}

bool TDataModuleFoods::deleteFood(std::int64_t ndbNo, const std::string& missing) {
    auto& conn = db_.connection();
    db::Statement named(conn, "SELECT \"Desc\" FROM FOOD_DES WHERE NDB_No = ?");
    named.bind(1, db::Value(ndbNo));
    if (!named.step()) {
        prompt_.tell(missing);
        return false;
    }
    const std::string name = named.getText(0);
    named.reset();
    const std::vector<std::int64_t> users = recipesUsingFood(conn, ndbNo);
    std::string question = "Are you sure you want to delete [ " + name + " ]";
    if (!users.empty())
        question += users.size() == 1 ? "\n1 recipe uses this food: its ingredients will be "
                                        "left unlinked and its totals computed again"
                                      : "\n" + std::to_string(users.size()) +
                                            " recipes use this food: their ingredients will be "
                                            "left unlinked and their totals computed again";
    if (!prompt_.askYesNo("Confirmation!", question)) return false;
    // The food, its nutrients and measures, and the links to it go together or not at all.
    try {
        db::Transaction t(conn);
        for (const char* table : {"NUT_DATA", "WEIGHT", "FOOD_DES"}) {
            db::Statement drop(conn, std::string("DELETE FROM ") + table + " WHERE NDB_No = ?");
            drop.bind(1, db::Value(ndbNo));
            drop.run();
        }
        db::Statement unlink(conn, "UPDATE Recipe_Ingredients SET NDB_No = NULL, "
                                   "NDB_Quantity = NULL, NDB_ByGram = NULL, "
                                   "NDB_Weight_ID = NULL, WeightInGram = NULL WHERE NDB_No = ?");
        unlink.bind(1, db::Value(ndbNo));
        unlink.run();
        for (std::int64_t r : users) storeIngredientTotals(db_, r);
        t.commit();
    } catch (...) {
        showStoredFood(!users.empty());
        throw;
    }
    showStoredFood(!users.empty());
    changes_.announce({Change::FoodDeleted, ndbNo});
    for (std::int64_t r : users) changes_.announce({Change::RecipeSaved, r});
    return true;
}

// The module's cursors (and the recipes module's, when recipes changed) show what the tables
// hold after a write made beside them.
void TDataModuleFoods::showStoredFood(bool recipesToo) {
    for (db::Cursor* c : std::initializer_list<db::Cursor*>{&tblFoodDesc, &tblNutrData, &tblWeight})
        if (!c->hasPendingChanges() && c->state() == db::Cursor::State::Browse) c->refresh();
    tblNutrDataDisplay.refresh();
    tblWeightDisplay.refresh();
    if (recipes_) {
        recipes_->qryFoodDesc_Lookup.refresh();
        recipes_->qryWeight_Lookup.refresh();
        if (recipesToo) {
            for (db::Cursor* c : std::initializer_list<db::Cursor*>{&recipes_->tblRecipeIngredients,
                                                                    &recipes_->tblRecipeNutr})
                if (!c->hasPendingChanges() && c->state() == db::Cursor::State::Browse)
                    c->refresh();
            recipes_->refreshRecipeDetails();
        }
    }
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

bool TDataModuleFoods::EndFoodEdit(bool ok) {
    if (!ok) {
        AbandonFoodEdit();
        return true;
    }
    // What no food can hold is refused before anything is written; the edit stays open.
    tblNutrData.post();
    tblWeight.post();
    std::string refusal;
    for (int i = 0; i < tblNutrData.recordCount() && refusal.empty(); ++i)
        refusal = foodRowRefusal(tblNutrData, i);
    for (int i = 0; i < tblWeight.recordCount() && refusal.empty(); ++i)
        refusal = foodRowRefusal(tblWeight, i);
    if (!refusal.empty()) {
        prompt_.tell(refusal);
        return false;
    }
    try {
        ConfirmFoodEdit(editingExisting_);
    } catch (...) {
        // Nothing was written. The edit stays open as it stood, for the wizard to show again;
        // when its changes did not survive the failed write it goes, so that no half of it
        // joins a later edit.
        if (!reopenFoodEdit()) AbandonFoodEdit();
        throw;
    }
    return true;
}

// The limits are the boxes' own, so a value is refused here in the words the box uses, after
// the name of the nutrient or measure it belongs to. Row -1 is the row being typed.
std::string TDataModuleFoods::foodRowRefusal(db::Cursor& rows, int row) {
    const auto at = [&](const char* f) { return row < 0 ? rows.value(f) : rows.valueAt(row, f); };
    if (&rows == &tblNutrData) {
        const ValueLimit limit = foodNutrientLimit(at("Units").asText());
        if (const double v = at("Nutr_Val").asDouble(); !withinLimit(v, limit))
            return at("NutrDesc").asText() + ": " + limitRefusal(kNutrientValueName, v, limit);
        return {};
    }
    for (const auto& [field, name, limit] :
         {std::tuple{"Amount", kMeasureAmountName, kMeasureAmountLimit},
          std::tuple{"Gm_Wgt", kMeasureGramsName, kMeasureGramsLimit}})
        if (const double v = at(field).asDouble(); !withinLimit(v, limit))
            return at("Msre_Desc").asText() + ": " + limitRefusal(name, v, limit);
    return {};
}

bool TDataModuleFoods::BeginFoodNutrient(std::int64_t nutrient) {
    if (tblNutrData.findRow("Nutr_No", db::Value(nutrient)) >= 0) {
        prompt_.tell("Already Added");
        return false;
    }
    tblNutrData.append();
    tblNutrData.setValue("NDB_No", tblFoodDesc.value("NDB_No"));
    tblNutrData.setValue("Nutr_No", db::Value(nutrient));
    return true;
}

void TDataModuleFoods::BeginNewMeasure() {
    tblWeight.append();
    tblWeight.setValue("NDB_No", tblFoodDesc.value("NDB_No"));
}

void TDataModuleFoods::BeginEditMeasure() {
    tblWeight.edit();
}

namespace {

bool typing(const db::Cursor& c) {
    return c.state() == db::Cursor::State::Insert || c.state() == db::Cursor::State::Edit;
}

} // namespace

bool TDataModuleFoods::PostFoodNutrient(double value) {
    if (!typing(tblNutrData)) return true; // nothing being typed: nothing to put in
    tblNutrData.setValue("Nutr_Val", value);
    return PostFoodRow();
}

bool TDataModuleFoods::PostMeasure(double amount, double grams) {
    if (!typing(tblWeight)) return true;
    tblWeight.setValue("Amount", amount);
    tblWeight.setValue("Gm_Wgt", grams);
    return PostFoodRow();
}

bool TDataModuleFoods::PostFoodRow() {
    for (db::Cursor* rows :
         {static_cast<db::Cursor*>(&tblNutrData), static_cast<db::Cursor*>(&tblWeight)}) {
        if (!typing(*rows)) continue;
        if (const std::string refusal = foodRowRefusal(*rows, -1); !refusal.empty()) {
            prompt_.tell(refusal);
            return false;
        }
        rows->post();
    }
    return true;
}

void TDataModuleFoods::CancelFoodRow() {
    tblNutrData.cancel();
    tblWeight.cancel();
}

void TDataModuleFoods::RemoveFoodNutrient() {
    if (!tblNutrData.isEmpty()) tblNutrData.remove();
}

void TDataModuleFoods::RemoveMeasure() {
    if (!tblWeight.isEmpty()) tblWeight.remove();
}

bool TDataModuleFoods::reopenFoodEdit() {
    if (!tblFoodDesc.hasPendingChanges()) return false;
    try {
        tblFoodDesc.edit();
        return true;
    } catch (...) {
        return false;
    }
}

bool TDataModuleFoods::FoodEditOpen() const {
    return tblFoodDesc.state() != db::Cursor::State::Browse;
}

void TDataModuleFoods::ConfirmFoodEdit(bool existingFood) {
    tblFoodDesc.post();
    const std::int64_t food = tblFoodDesc.value("NDB_No").asInt();
    auto& conn = db_.connection();
    std::vector<std::int64_t> users;
    // The food and the totals of the recipes that use it change together, in the apply's own
    // transaction: a failure of the totals or of the commit then keeps the edit's change sets,
    // which a transaction around the apply would find already cleared.
    db_.applyUpdates({&tblNutrData, &tblWeight, &tblFoodDesc}, [&] {
        if (!existingFood) return;
        users = recipesUsingFood(conn, food);
        for (std::int64_t r : users) storeIngredientTotals(db_, r);
    });
    tblNutrDataDisplay.refresh();
    if (existingFood) tblWeightDisplay.refresh();
    showStoredFood(!users.empty());
    changes_.announce({Change::FoodSaved, food});
    for (std::int64_t r : users) changes_.announce({Change::RecipeSaved, r});
}

void TDataModuleFoods::AbandonFoodEdit() {
    tblFoodDesc.cancel();
    tblFoodDesc.discardUpdates();
    tblNutrData.discardUpdates();
    tblWeight.discardUpdates();
}

bool TDataModuleFoods::AddPreferredNutrient(std::int64_t nutrient) {
    if (tblNutrPref.findRow("Nutr_No", db::Value(nutrient)) >= 0) {
        prompt_.tell("Already Added");
        return false;
    }
    tblNutrPref.append();
    tblNutrPref.setValue("Nutr_No", db::Value(nutrient));
    tblNutrPref.post();
    return true;
}

void TDataModuleFoods::RemovePreferredNutrient() {
    if (tblNutrPref.isOpen() && !tblNutrPref.isEmpty()) tblNutrPref.remove();
}

void TDataModuleFoods::EndPreferenceEdit(EditEnd how) {
    EditUnit(db_, {&tblNutrPref}).endKeeping(how);
    ApplyNutrientPreference();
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
    if (how == EditEnd::Ok && blankGroupBeingTyped(tblFoodGroups))
        throw RefusedValue(kMissingGroupName);
    const bool changed = how == EditEnd::Ok && (tblFoodGroups.hasPendingChanges() ||
                                                tblFoodGroups.state() != db::Cursor::State::Browse);
    EditUnit(db_, {&tblFoodGroups}).endKeeping(how);
    if (changed) changes_.announce({Change::FoodGroups, 0});
}

} // namespace cookvale
