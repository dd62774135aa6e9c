// SPDX-License-Identifier: MIT
// The name and rules of the current saved food search: by a word in the food name, by food
// group, or by a nutrient's amount per 100 g.
#pragma once

#include "dialogs/Searchbase.h"

namespace ui {
class DBLookupComboBox;
}

namespace cookvale {

class TDialogFoodAdvancedSearch : public TSearchRulesDialog {
    Q_OBJECT
public:
    TDialogFoodAdvancedSearch(DialogContext& context, QWidget* owner = nullptr);

    QLineEdit* edtSearchFoodName = nullptr;
    ui::DBLookupComboBox* dbLookupComboBoxFoodGroup = nullptr;

private:
    void addNameRule();
    void addGroupRule();
};

} // namespace cookvale
