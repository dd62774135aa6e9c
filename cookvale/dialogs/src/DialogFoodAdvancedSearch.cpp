// SPDX-License-Identifier: MIT
#include "dialogs/DialogFoodAdvancedSearch.h"

#include "store/Databasefoods.h"
#include "ui/dataaware.h"

#include <QLineEdit>

#include <string>

namespace cookvale {

TDialogFoodAdvancedSearch::TDialogFoodAdvancedSearch(DialogContext& context, QWidget* owner)
    : TSearchRulesDialog(context, owner, context.foods) {
    setObjectName("DialogFoodAdvancedSearch");
    setTitle("Advanced Search");
    TDataModuleFoods& foods = context.foods;
    const int valueLength = foods.tblAdvancedSearchRules.field("RValue").maxLength;

    edtSearchFoodName = entryBox(valueLength);
    edtSearchFoodName->setObjectName("edtSearchFoodName");
    addPage("by Keyword in Food Name",
            captionPage("Enter a word to search for:", edtSearchFoodName),
            [this] { addNameRule(); });

    dbLookupComboBoxFoodGroup = new ui::DBLookupComboBox(foods.tblFoodGroups, "FdGrp_Desc");
    dbLookupComboBoxFoodGroup->setObjectName("dbLookupComboBoxFoodGroup");
    addPage("by Food Group", captionPage("Select Food Group:", dbLookupComboBoxFoodGroup),
            [this] { addGroupRule(); });

    addPage("By Nutrient and its Value...", nutrientPage(foods.tblNutrDef),
            [this] { addNutrientRule(); });
}

void TDialogFoodAdvancedSearch::addNameRule() {
    if (!check(!edtSearchFoodName->text().isEmpty(), "Please Enter a word to search for!!",
               edtSearchFoodName))
        return;
    addRule("FoodName", "contains", edtSearchFoodName->text().toStdString(), {});
    edtSearchFoodName->clear();
}

void TDialogFoodAdvancedSearch::addGroupRule() {
    if (!check(dbLookupComboBoxFoodGroup->hasChoice(), "Please Select a Food Group.",
               dbLookupComboBoxFoodGroup))
        return;
    // The code of the group the box shows: the box lists the group rows in cursor order.
    db::Cursor& groups = context_.foods.tblFoodGroups;
    const int row = dbLookupComboBoxFoodGroup->currentIndex();
    if (row >= groups.recordCount()) return;
    addRule("FoodGroup", "is", dbLookupComboBoxFoodGroup->currentText().toStdString(),
            std::to_string(groups.valueAt(row, "FdGrp_Cd").asInt()));
}

} // namespace cookvale
