// SPDX-License-Identifier: MIT
// A recipe edit the store could not write (a read-only file, a full disk, a lock) is not lost:
// the edit is opened again as it stood, so the window can tell the error and show it again.
#include "store/Databaserecipes.h"

#include "store/Databasefoods.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cookvale {

namespace {

using Row = std::vector<std::pair<std::string, db::Value>>;

// The row's own fields; keys the layer assigns are left for it to assign again.
Row rowOf(const db::Cursor& c, int row) {
    Row r;
    for (const db::FieldDef& f : c.fields())
        if (f.kind == db::FieldKind::Data && !f.autoIncrement)
            r.emplace_back(f.name, row < 0 ? c.value(f.name) : c.valueAt(row, f.name));
    return r;
}

std::vector<Row> rowsOf(const db::Cursor& c) {
    std::vector<Row> rows;
    for (int i = 0; i < c.recordCount(); ++i) rows.push_back(rowOf(c, i));
    return rows;
}

void put(db::Cursor& c, const Row& r) {
    for (const auto& [field, value] : r) c.setValue(field, value);
}

void replaceRows(db::Cursor& c, const std::vector<Row>& rows) {
    c.cancel();
    while (!c.isEmpty()) c.remove();
    for (const Row& r : rows) {
        c.append();
        put(c, r);
        c.post();
    }
}

} // namespace

struct TDataModuleRecipes::EditDraft {
    bool stored = false;
    bool hadLinks = false;
    db::Value id;
    Row recipe;
    std::vector<Row> types, ingredients, totals;
    std::map<std::string, std::int64_t> choices;
};

TDataModuleRecipes::EditDraft TDataModuleRecipes::draftOfEdit() {
    tblRecipeIngredientsAddEditOnly.post();
    tblRecipeNutrAddEditOnly.post();
    tblRecipeDesAndTypesAddEditOnly.post();
    EditDraft d;
    d.stored = editing_ == Editing::StoredRecipe;
    d.hadLinks = editHadLinks_;
    d.id = tblRecipeDesc.value("R_ID");
    d.recipe = rowOf(tblRecipeDesc, -1);
    d.types = rowsOf(tblRecipeDesAndTypesAddEditOnly);
    d.ingredients = rowsOf(tblRecipeIngredientsAddEditOnly);
    d.totals = rowsOf(tblRecipeNutrAddEditOnly);
    d.choices = editChoices_;
    return d;
}

void TDataModuleRecipes::reopenEdit(const EditDraft& d) {
    if (d.stored) {
        tblRecipeDesc.cancel();
        if (!tblRecipeDesc.locate("R_ID", d.id))
            throw db::Error("The recipe being edited is no longer stored");
        BeginEditRecipe();
    } else {
        BeginNewRecipe();
    }
    put(tblRecipeDesc, d.recipe);
    replaceRows(tblRecipeDesAndTypesAddEditOnly, d.types);
    replaceRows(tblRecipeIngredientsAddEditOnly, d.ingredients);
    replaceRows(tblRecipeNutrAddEditOnly, d.totals);
    tblRecipeIngredientsAddEditOnly.first();
    editHadLinks_ = d.hadLinks;
    editChoices_ = d.choices;
}

bool TDataModuleRecipes::saveKeepingEdit() {
    if (editing_ == Editing::None) return SaveRecipe();
    const EditDraft draft = draftOfEdit();
    try {
        return SaveRecipe();
    } catch (...) {
        try {
            reopenEdit(draft);
        } catch (...) {
            // The write's own error is the one to tell; the edit is then closed.
            CancelRecipeEdit();
        }
        throw;
    }
}

} // namespace cookvale
