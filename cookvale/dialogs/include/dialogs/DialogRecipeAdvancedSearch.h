// SPDX-License-Identifier: MIT
// The name and rules of the current saved recipe search: by a word in the recipe name or in
// the ingredients, by recipe type or cuisine, or by a nutrient's amount in the whole recipe.
#pragma once

#include "dialogs/Searchbase.h"

namespace ui {
class DBLookupComboBox;
}

namespace cookvale {

class TDialogRecipeAdvancedSearch : public TSearchRulesDialog {
    Q_OBJECT
public:
    TDialogRecipeAdvancedSearch(DialogContext& context, QWidget* owner = nullptr);

    QLineEdit* edtSearchRecipeName = nullptr;
    QLineEdit* editSearchIngredient = nullptr;
    ui::DBLookupComboBox* DBLookupComboBoxRecipeType = nullptr;
    ui::DBLookupComboBox* DBLookupComboBoxCuisine = nullptr;
};

} // namespace cookvale
