// SPDX-License-Identifier: MIT
// The saved recipe searches: create, edit (in TDialogRecipeAdvancedSearch), delete, pick one.
#pragma once

#include "dialogs/Searchbase.h"

namespace cookvale {

class TDialogRecipeAdvancedSearchList : public TSearchListDialog {
    Q_OBJECT
public:
    TDialogRecipeAdvancedSearchList(DialogContext& context, QWidget* owner = nullptr);

protected:
    TFormTemplateDialog& ruleDialog() override;
};

} // namespace cookvale
