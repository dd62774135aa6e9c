// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

namespace ui {
class DBGrid;
}

namespace cookvale {

// "My Nutrients": the user's preferred nutrients (tblNutrPref), chosen from all nutrient
// definitions. Changes stay in tblNutrPref's change set; the caller applies or discards it.
class TDialogPreference : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogPreference(DialogContext& context, QWidget* owner = nullptr);

    // The grids and buttons exist from the first opening (or the first command) on.
    void setVisible(bool visible) override;

    // The current nutrient of the left grid joins the list (posting refilters the displays).
    void btnAddNutrientClick();
    // The current row of the right grid leaves the list; nothing happens on an empty list.
    void btnRemoveNutrientClick();

    ui::DBGrid* DBGrid1 = nullptr;
    ui::DBGrid* DBGridSFNutrientListByServing = nullptr;
    TGraphicButton* btnAddNutrient = nullptr;
    TGraphicButton* btnRemoveNutrient = nullptr;

private:
    void build();

    DialogContext& context_;
};

} // namespace cookvale
