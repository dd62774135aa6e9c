// SPDX-License-Identifier: MIT
#include "store/Databaserecipes.h"

#include "categories.h"
#include "searches.h"
#include "statements.h"
#include "recipewriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "store/Databasefoods.h"
#include "store/autolink.h"
#include "store/editunit.h"
#include "store/recipebatch.h"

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

ChangeFeed& TDataModuleRecipes::changes() {
    return foods_.changes();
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
    // The links of the recipe being written (one recipe's) count too.
    auto inUse = [this](const db::Value& type) {
        if (editing_ != Editing::None &&
            tblRecipeDesAndTypesAddEditOnly.findRow("RTYPE_ID", type) >= 0)
            return true;
        db::Statement& used = db_.prepared(kTypeInUse);
        used.bind(1, type);
        used.step();
        const bool any = used.getInt(0) != 0;
        used.reset();
        return any;
    };
    deleteUnusedCategory(
        foods_.prompt(), tblRecipeTypes, "RTYPE_ID", "Recipe Type", inUse,
        "Can't Delete This Type, one or more recipe is using it, modify or delete recipe(s) first");
}

void TDataModuleRecipes::DeleteCuisine() {
    // A recipe using the cuisine is found through the cuisine index, not by reading every
    // recipe; the recipe being written, if any, counts too.
    auto inUse = [this](const db::Value& cuisine) {
        if (tblRecipeDesc.state() != db::Cursor::State::Browse &&
            tblRecipeDesc.value("Cuisine_ID") == cuisine)
            return true;
        db::Statement& used =
            db_.prepared("SELECT EXISTS (SELECT 1 FROM Recipe_Des WHERE Cuisine_ID = ?)");
        used.bind(1, cuisine);
        used.step();
        const bool any = used.getInt(0) != 0;
        used.reset();
        return any;
    };
    deleteUnusedCategory(foods_.prompt(), tblRecipeCuisine, "Cuisine_ID", "Cuisine", inUse,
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
    deleteRecipe(qryRecipeDescDisplay.value("R_ID").asInt(),
                 "Internal Error: \"Recipe Delete\" can't locate the physical record");
}

bool TDataModuleRecipes::DeleteRecipe(std::int64_t rId) {
    return deleteRecipe(rId, "No recipe with R_ID " + std::to_string(rId));
}

bool TDataModuleRecipes::deleteRecipe(std::int64_t rId, const std::string& missing) {
    auto& conn = db_.connection();
    db::Statement named(conn, "SELECT \"Recipe Name\" FROM Recipe_Des WHERE R_ID = ?");
    named.bind(1, db::Value(rId));
    if (!named.step()) {
        foods_.prompt().tell(missing);
        return false;
    }
    const std::string name = named.getText(0);
    named.reset();
    if (!foods_.prompt().askYesNo("Confirm", "Are you sure you want to delete [" + name + "]"))
        return false;
    // The recipe and everything that hangs on it go together or not at all.
    try {
        db::Transaction t(conn);
        for (const char* table :
             {"Recipe_NUT_DATA", "Recipe_DesAndTypes", "Recipe_Ingredients", "Recipe_Des"}) {
            db::Statement drop(conn, std::string("DELETE FROM ") + table + " WHERE R_ID = ?");
            drop.bind(1, db::Value(rId));
            drop.run();
        }
        t.commit();
    } catch (...) {
        showStoredRecipe(true);
        throw;
    }
    showStoredRecipe(true);
    changes().announce({Change::RecipeDeleted, rId});
    return true;
}

// The module's cursors show what the tables hold after a write made beside them; the recipe
// rows only when one went, so that the current recipe stays current.
void TDataModuleRecipes::showStoredRecipe(bool rowGone) {
    std::vector<db::Cursor*> written{&tblRecipeIngredients, &tblRecipeNutr};
    if (rowGone) written.push_back(&tblRecipeDesc);
    for (db::Cursor* c : written)
        if (!c->hasPendingChanges() && c->state() == db::Cursor::State::Browse) c->refresh();
    refreshRecipeDetails();
}

void TDataModuleRecipes::clearStaging() {
    editChoices_.clear();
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
    editHadLinks_ = false;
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
    // Totals that came from links go with the last link; typed ones stay.
    editHadLinks_ = tblRecipeIngredients.findRow("Linked", db::Value("YES")) >= 0;
}

RecipeRecord TDataModuleRecipes::stagedRecord() {
    // A link or an ingredient still in edit belongs to the recipe.
    auto& staged = tblRecipeIngredientsAddEditOnly;
    staged.post();
    tblRecipeNutrAddEditOnly.post();
    auto& d = tblRecipeDesc;
    RecipeRecord r;
    r.id = d.value("R_ID").asInt();
    r.name = d.value("Recipe Name");
    r.cuisine = d.value("Cuisine_ID");
    r.prepTime = d.value("Preperation Time");
    r.cookTime = d.value("Cooking Time");
    r.serves = d.value("Number of Serves");
    r.procedures = d.value("Procedures");
    r.author = d.value("Author");
    r.source = d.value("Source");
    r.webName = d.value("Web Page Name");
    r.webLink = d.value("Web Page Link");
    auto& links = tblRecipeDesAndTypesAddEditOnly;
    for (int i = 0; i < links.recordCount(); ++i) r.types.push_back(links.valueAt(i, "RTYPE_ID"));
    // Values are read as values: a null number arrives as 0 and a null flag as false; only the
    // food link keeps its null.
    for (int i = 0; i < staged.recordCount(); ++i) {
        db::Value food = staged.valueAt(i, "NDB_No");
        r.ingredients.push_back({db::Value(staged.valueAt(i, "Ingredient Name").asText()),
                                 db::Value(staged.valueAt(i, "Quantity").asDouble()),
                                 db::Value(staged.valueAt(i, "Unit").asText()),
                                 food.isNull() ? db::Value() : db::Value(food.asInt()),
                                 db::Value(staged.valueAt(i, "NDB_ByGram").asBool()),
                                 db::Value(staged.valueAt(i, "NDB_Quantity").asDouble()),
                                 db::Value(staged.valueAt(i, "NDB_Weight_ID").asDouble()),
                                 db::Value(staged.valueAt(i, "WeightInGram").asDouble())});
    }
    auto& totals = tblRecipeNutrAddEditOnly;
    for (int i = 0; i < totals.recordCount(); ++i)
        r.totals.push_back({db::Value(totals.valueAt(i, "Nutr_No").asInt()),
                            db::Value(totals.valueAt(i, "Nutr_Val").asDouble()),
                            totals.valueAt(i, "NutrDesc").asText()});
    return r;
}

bool TDataModuleRecipes::storeRecipe(bool replaceStored) {
    const RecipeRecord record = stagedRecord();
    RecipeWriter writer(db_);
    if (const std::string why = writer.refusal(record, RecipeRoad::Edit, editHadLinks_);
        !why.empty()) {
        foods_.prompt().tell(why);
        return false;
    }
    editing_ = Editing::None;
    try {
        // One transaction holds the write of the recipe with its types, ingredients and totals
        // (all or nothing) and the drop of the working copy: one lock of the file.
        db::Transaction t(db_.connection());
        writer.write(record, replaceStored, editHadLinks_);
        rememberChoices(record);
        // The staging rows were the edit's working copy; they are never written. Dropped
        // before the commit, their check of the file is one read of the open transaction,
        // not a lock of its own.
        stagingUnit().abandon();
        t.commit();
    } catch (...) {
        // The transaction is gone: the cursors show what the tables hold again.
        recipeUnit().abandon();
        stagingUnit().abandon();
        refreshRecipeDetails();
        throw;
    }
    // The edit's buffers go; the cursors read back the rows the write noted, and stay on the
    // recipe.
    editChoices_.clear();
    recipeUnit().abandon();
    tblRecipeDesc.locate("R_ID", db::Value(record.id));
    refreshRecipeDetails();
    changes().announce({Change::RecipeSaved, record.id});
    return true;
}

void TDataModuleRecipes::SaveNewRecipe() {
    storeRecipe(false);
}

void TDataModuleRecipes::SaveEditedRecipe() {
    storeRecipe(true);
}

void TDataModuleRecipes::CancelRecipeEdit() {
    editChoices_.clear();
    recipeUnit().abandon();
    stagingUnit().abandon();
    editing_ = Editing::None;
}

bool TDataModuleRecipes::SaveRecipe() {
    if (editing_ == Editing::None) throw db::Error("No recipe edit is open");
    // A refused recipe is told and its edit stays open.
    return storeRecipe(editing_ == Editing::StoredRecipe);
}

bool TDataModuleRecipes::EndRecipeEdit(EditEnd how) {
    if (how == EditEnd::Cancel) {
        CancelRecipeEdit();
        return true;
    }
    return saveKeepingEdit();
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

bool TDataModuleRecipes::refusedLink(const IngredientLink& link) {
    const std::string refusal = linkRefusal(link.quantity, link.inGrams, link.grams);
    if (refusal.empty()) return false;
    foods_.prompt().tell(refusal);
    return true;
}

bool TDataModuleRecipes::LinkIngredient(db::Cursor& ingredients, const IngredientLink& link) {
    if (refusedLink(link)) return false;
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
    return true;
}

void TDataModuleRecipes::UnlinkIngredient(db::Cursor& ingredients) {
    ingredients.edit();
    for (const char* f : {"NDB_No", "NDB_Quantity", "NDB_ByGram", "NDB_Weight_ID", "WeightInGram"})
        ingredients.setValue(f, db::Value());
    ingredients.post();
}

bool TDataModuleRecipes::RelinkStoredIngredient(int position,
                                                const std::optional<IngredientLink>& link) {
    if (tblRecipeDesc.isEmpty()) {
        foods_.prompt().tell("The recipe has no ingredient number " + std::to_string(position));
        return false;
    }
    return LinkStoredIngredient(tblRecipeDesc.value("R_ID").asInt(), position, link);
}

namespace {

bool recipeExists(db::Connection& conn, std::int64_t rId) {
    db::Statement s(conn, "SELECT 1 FROM Recipe_Des WHERE R_ID = ?");
    s.bind(1, db::Value(rId));
    return s.step();
}

bool foodExists(db::Connection& conn, std::int64_t food) {
    db::Statement s(conn, "SELECT 1 FROM FOOD_DES WHERE NDB_No = ?");
    s.bind(1, db::Value(food));
    return s.step();
}

} // namespace

std::optional<IngredientLink> TDataModuleRecipes::MeasureLink(std::int64_t food, int measure,
                                                              double quantity) {
    if (!foodExists(db_.connection(), food)) {
        foods_.prompt().tell("No food with NDB_No " + std::to_string(food));
        return std::nullopt;
    }
    const std::vector<FoodMeasure> measures = foods_.MeasuresOfFood(food);
    if (measure < 0 || measure >= static_cast<int>(measures.size())) {
        foods_.prompt().tell("No measure number " + std::to_string(measure + 1) +
                             " for this food (it has " + std::to_string(measures.size()) + ")");
        return std::nullopt;
    }
    if (!isAmount(quantity)) {
        foods_.prompt().tell(amountRefusal("Quantity", quantity));
        return std::nullopt;
    }
    const FoodMeasure& m = measures[static_cast<std::size_t>(measure)];
    IngredientLink link;
    link.food = food;
    link.quantity = quantity;
    link.inGrams = false;
    link.weightId = m.WeightID;
    link.grams = m.GramsPerUnit * quantity;
    if (refusedLink(link)) return std::nullopt;
    return link;
}

std::optional<IngredientLink> TDataModuleRecipes::GramsLink(std::int64_t food, double grams) {
    if (!foodExists(db_.connection(), food)) {
        foods_.prompt().tell("No food with NDB_No " + std::to_string(food));
        return std::nullopt;
    }
    IngredientLink link;
    link.food = food;
    link.quantity = grams;
    link.inGrams = true;
    link.grams = grams;
    if (refusedLink(link)) return std::nullopt;
    return link;
}

bool TDataModuleRecipes::LinkStoredIngredient(std::int64_t rId, int position,
                                              const std::optional<IngredientLink>& link) {
    // A link is the one-ingredient case of linking several: one write, one set of checks.
    if (link) return LinkStoredIngredients(rId, {{position, *link}});
    auto& conn = db_.connection();
    if (!recipeExists(conn, rId)) {
        foods_.prompt().tell("No recipe with R_ID " + std::to_string(rId));
        return false;
    }
    db::Statement find(conn, "SELECT R_ING_ID FROM Recipe_Ingredients WHERE R_ID = ? "
                             "ORDER BY R_ING_ID LIMIT 1 OFFSET ?");
    find.bindAll(rId, static_cast<std::int64_t>(position - 1));
    if (position < 1 || !find.step()) {
        foods_.prompt().tell("The recipe has no ingredient number " + std::to_string(position));
        return false;
    }
    const std::int64_t row = find.getInt(0);
    find.reset();
    return storeLinks(rId, {{row, nullptr}});
}

bool TDataModuleRecipes::LinkStoredIngredients(
    std::int64_t rId, const std::vector<std::pair<int, IngredientLink>>& links) {
    auto& conn = db_.connection();
    if (!recipeExists(conn, rId)) {
        foods_.prompt().tell("No recipe with R_ID " + std::to_string(rId));
        return false;
    }
    for (const auto& [position, link] : links)
        if (refusedLink(link)) return false;
    std::vector<std::int64_t> rows;
    {
        db::Statement find(conn, "SELECT R_ING_ID FROM Recipe_Ingredients WHERE R_ID = ? "
                                 "ORDER BY R_ING_ID");
        find.bind(1, db::Value(rId));
        while (find.step()) rows.push_back(find.getInt(0));
    }
    for (const auto& [position, link] : links)
        if (position < 1 || position > static_cast<int>(rows.size())) {
            foods_.prompt().tell("The recipe has no ingredient number " + std::to_string(position));
            return false;
        }
    std::vector<std::pair<std::int64_t, const IngredientLink*>> written;
    for (const auto& [position, link] : links)
        written.emplace_back(rows[static_cast<std::size_t>(position - 1)], &link);
    return storeLinks(rId, written);
}

bool TDataModuleRecipes::storeLinks(
    std::int64_t rId, const std::vector<std::pair<std::int64_t, const IngredientLink*>>& rows) {
    // The links and the totals that follow them are one write.
    try {
        db::Transaction t(db_.connection());
        RecipeWriter writer(db_);
        for (const auto& [row, link] : rows) writer.link(row, link);
        writer.storeTotals(rId);
        t.commit();
    } catch (...) {
        showStoredRecipe(false);
        throw;
    }
    showStoredRecipe(false);
    changes().announce({Change::RecipeSaved, rId});
    return true;
}

bool TDataModuleRecipes::LinkStagedIngredient(const std::optional<IngredientLink>& link) {
    auto& staged = tblRecipeIngredientsAddEditOnly;
    if (staged.isEmpty()) return false;
    if (!link) {
        UnlinkIngredient(staged);
        return true;
    }
    return LinkIngredient(staged, *link);
}

bool TDataModuleRecipes::ChooseStagedLink(const IngredientLink& link) {
    auto& staged = tblRecipeIngredientsAddEditOnly;
    if (staged.isEmpty() || !LinkIngredient(staged, link)) return false;
    editChoices_[ChoiceMemory::wordingOf(
        {staged.value("Ingredient Name").asText(), 0, staged.value("Unit").asText()})] = link.food;
    return true;
}

void TDataModuleRecipes::rememberChoices(const RecipeRecord& record) {
    if (editChoices_.empty()) return;
    ChoiceMemory memory(db_.connection());
    for (const auto& i : record.ingredients) {
        if (i.food.isNull()) continue;
        const IngredientLine line{i.name.asText(), i.quantity.asDouble(), i.unit.asText()};
        // A choice the user undid, or replaced by another food, is not theirs any more.
        const auto chosen = editChoices_.find(ChoiceMemory::wordingOf(line));
        if (chosen == editChoices_.end() || chosen->second != i.food.asInt()) continue;
        IngredientLink link{i.food.asInt(), i.linkQuantity.asDouble(), i.byGram.asBool(),
                            static_cast<int>(i.weightId.asDouble()), i.grams.asDouble()};
        memory.remember(line, link);
    }
}

void TDataModuleRecipes::FollowStagedQuantity(double oldQuantity, const std::string& oldUnit) {
    auto& staged = tblRecipeIngredientsAddEditOnly;
    if (staged.isEmpty() || staged.value("NDB_No").isNull()) return;
    const double quantity = staged.value("Quantity").asDouble();
    if (quantity == oldQuantity && staged.value("Unit").asText() == oldUnit) return;
    if (staged.value("Unit").asText() != oldUnit || !(oldQuantity > 0) || !isAmount(quantity)) {
        UnlinkIngredient(staged);
        return;
    }
    const double factor = quantity / oldQuantity;
    staged.edit();
    staged.setValue("NDB_Quantity", staged.value("NDB_Quantity").asDouble() * factor);
    staged.setValue("WeightInGram", staged.value("WeightInGram").asDouble() * factor);
    staged.post();
}

bool TDataModuleRecipes::CalculateRecipe(std::int64_t rId) {
    auto& conn = db_.connection();
    if (!recipeExists(conn, rId)) {
        foods_.prompt().tell("No recipe with R_ID " + std::to_string(rId));
        return false;
    }
    db::Statement unlinked(conn, "SELECT 1 FROM Recipe_Ingredients WHERE R_ID = ? "
                                 "AND NDB_No IS NULL LIMIT 1");
    unlinked.bind(1, db::Value(rId));
    if (unlinked.step()) {
        foods_.prompt().tell("Can't Calculate becuase One or more Ingredient are not Linked");
        return false;
    }
    unlinked.reset();
    return storeLinks(rId, {});
}

namespace {

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Without blanks around it and without one final "s" (of a word longer than two letters).
std::string categoryStem(const std::string& name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::string t = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    if (t.size() > 2 && (t.back() == 's' || t.back() == 'S')) t.pop_back();
    return t;
}

} // namespace

bool SameCategoryName(const std::string& a, const std::string& b) {
    const std::string x = categoryStem(a);
    return !x.empty() && equalsNoCase(x, categoryStem(b));
}

std::int64_t TDataModuleRecipes::AddRecipe(RecipeData& recipe) {
    // An imported recipe is an archive's batch of one: the same rules and the same write, in a
    // transaction of its own.
    std::unique_ptr<RecipeBatch> batch;
    std::int64_t id = 0;
    try {
        db::Transaction t(db_.connection());
        batch = std::make_unique<RecipeBatch>(*this);
        id = batch->add(recipe);
        t.commit();
    } catch (...) {
        if (batch) batch->finish(false);
        throw;
    }
    batch->finish(true);
    return id;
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

namespace {

const char* categoryNameField(RecipeCategory which) {
    return which == RecipeCategory::Types ? "Recipe Type" : "Cuisine";
}

bool blankName(const db::Cursor& c, const char* field) {
    return c.value(field).asText().find_first_not_of(" \t\r\n") == std::string::npos;
}

bool rowOpen(const db::Cursor& c) {
    return c.state() == db::Cursor::State::Insert || c.state() == db::Cursor::State::Edit;
}

} // namespace

const char* TDataModuleRecipes::MissingCategoryName(RecipeCategory which) {
    return which == RecipeCategory::Types ? "Missing Type" : "Missing Cuisine";
}

void TDataModuleRecipes::InsertRecipeCategory(RecipeCategory which) {
    categoryCursor(which).append();
}

void TDataModuleRecipes::EditRecipeCategory(RecipeCategory which) {
    categoryCursor(which).edit();
}

bool TDataModuleRecipes::PostRecipeCategory(RecipeCategory which) {
    db::Cursor& rows = categoryCursor(which);
    // A name of blanks only would show as an empty entry in the lists and the trees.
    if (rowOpen(rows) && blankName(rows, categoryNameField(which))) {
        foods_.prompt().tell(MissingCategoryName(which));
        return false;
    }
    rows.post();
    return true;
}

void TDataModuleRecipes::CancelRecipeCategory(RecipeCategory which) {
    categoryCursor(which).cancel();
}

void TDataModuleRecipes::EndRecipeCategoryEdit(RecipeCategory which, EditEnd how) {
    if (how == EditEnd::Ok && rowOpen(categoryCursor(which)) &&
        blankName(categoryCursor(which), categoryNameField(which)))
        throw RefusedValue(MissingCategoryName(which));
    const bool changed =
        how == EditEnd::Ok && (categoryCursor(which).hasPendingChanges() ||
                               categoryCursor(which).state() != db::Cursor::State::Browse);
    EditUnit(db_, {&categoryCursor(which)}).endKeeping(how);
    if (changed) changes().announce({Change::RecipeCategories, 0});
}

} // namespace cookvale
