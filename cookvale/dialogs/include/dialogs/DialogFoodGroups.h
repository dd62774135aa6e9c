// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/Categorylist.h"

namespace cookvale {

// The list of food groups, opened from the main window's tree and, as a picker, by the
// ingredient link dialog.
class TDialogFoodGroups : public TCategoryListDialog {
    Q_OBJECT
public:
    TDialogFoodGroups(DialogContext& context, QWidget* owner = nullptr);

protected:
    void startNewRow() override;
    void startEditRow() override;
    bool postRow() override;
    void cancelRow() override;
    void deleteRow() override;
    TFormTemplateDialog& editDialog() override;
};

} // namespace cookvale
