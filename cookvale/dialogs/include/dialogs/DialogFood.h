// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

#include <string>

class QLabel;
class QTabWidget;

namespace db {
class Cursor;
}
namespace ui {
class DBEdit;
class DBGrid;
class DBLookupFieldBox;
} // namespace ui

namespace cookvale {

class TWizardMenu;

// The food wizard: name and group, nutrient values per 100 g and household measures of the
// food row that the caller started in tblFoodDesc, on four pages reached from a menu. It only
// posts, cancels and deletes rows of the pending change sets; the caller writes or drops them.
class TDialogFood : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogFood(DialogContext& context, QWidget* owner = nullptr);

    // The pages and their controls exist from the first opening (or the first command) on.
    void setVisible(bool visible) override;

    void BtnOkClick() override;

    void btnAddNutrientClick();
    void btnRemoveNutrientClick();
    void BtnNewMeasureClick();
    void BtnEditMeasureClick();
    void BtnDeleteMeasureClick();

    TWizardMenu* WizardMenu = nullptr;
    // Page "FoodNameAndGroup".
    ui::DBEdit* DBEditFoodName = nullptr;
    ui::DBLookupFieldBox* DBLookupComboBoxFoodGroup = nullptr;
    // Page "NutrientValues".
    QTabWidget* PageControlNutrients = nullptr;
    ui::DBGrid* grdAllNutrients = nullptr;
    ui::DBGrid* grdMyNutrients = nullptr;
    ui::DBGrid* grdNutrientBy100g = nullptr;
    TGraphicButton* btnAddNutrient = nullptr;
    TGraphicButton* btnRemoveNutrient = nullptr;
    // Page "UsefulMeasures".
    ui::DBGrid* grdMeasures = nullptr;
    TGraphicButton* BtnNewMeasure = nullptr;
    TGraphicButton* BtnDeleteMeasure = nullptr;
    TGraphicButton* BtnEditMeasure = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    QWidget* buildOverview();
    QWidget* buildNameAndGroup();
    QWidget* buildNutrientValues();
    QWidget* buildMeasures();
    void tell(const QString& text, bool warning = false);
    void refuseOnNamePage(const QString& text, QWidget* focus);
    // Asks before a nutrient value or measure is removed; false (told) when there is none.
    bool askToDelete(const db::Cursor& rows, const std::string& nameField);
    // Shows a small dialog for the row the store just started, until the store takes the row
    // or the dialog is cancelled (the row then dropped).
    void editStartedRow(QDialog& dialog);

    DialogContext& context_;
};

} // namespace cookvale
