// SPDX-License-Identifier: MIT
// The saved food searches: create, edit (in TDialogFoodAdvancedSearch), delete, pick one.
#pragma once

#include "dialogs/Searchbase.h"

namespace cookvale {

class TDialogFoodAdvancedSearchList : public TSearchListDialog {
    Q_OBJECT
public:
    TDialogFoodAdvancedSearchList(DialogContext& context, QWidget* owner = nullptr);

protected:
    TFormTemplateDialog& ruleDialog() override;
};

} // namespace cookvale
