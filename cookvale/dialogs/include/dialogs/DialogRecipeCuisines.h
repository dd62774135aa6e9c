// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/Categorylist.h"

namespace cookvale {

// The list of cuisines, opened from the main window's tree.
class TDialogRecipeCuisines : public TCategoryListDialog {
    Q_OBJECT
public:
    TDialogRecipeCuisines(DialogContext& context, QWidget* owner = nullptr);

protected:
    void startNewRow() override;
    void startEditRow() override;
    bool postRow() override;
    void cancelRow() override;
    void deleteRow() override;
    TFormTemplateDialog& editDialog() override;
};

} // namespace cookvale
