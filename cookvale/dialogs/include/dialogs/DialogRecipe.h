// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "store/Databaserecipes.h"
#include "dialogs/DialogSet.h"
#include "dialogs/Templatedialog.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

namespace cookvale {

class TWizardMenu;

// The recipe wizard: six pages reached from the page menu, one OK and one Cancel for the
// whole recipe. It works on the recipe row, the type links and the staging rows the recipe
// store's begin operation prepared; whoever opened it ends the edit with its answer.
class TDialogRecipe : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogRecipe(DialogContext& context, QWidget* owner = nullptr);

    // OK: a recipe name is required, numbers must be numbers; an empty web page name takes
    // the link.
    void BtnOkClick() override;

    void btnAddTypeClick();
    // A new cuisine or type made where it is chosen: written at once (the recipe refers to
    // it by its key), then chosen for the recipe.
    void btnNewCuisineClick();
    void btnNewTypeClick();
    void btnRemoveTypeClick();
    void BtnCreateClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void btnAddNutrientClick();
    void btnDeleteNutrientClick();
    void btnCalculateNutrientsClick();
    void btnLinkIngredientsClick();
    void DBMemoWebLinkExit();

    TWizardMenu* WizardMenu = nullptr;
    // GeneralInfo
    ui::DBEdit* DBEditRecipeName = nullptr;
    QComboBox* DBLookupComboBoxCuisine = nullptr;
    ui::DBEdit* DBEditServes = nullptr;
    ui::DBEdit* DBEditPrepTime = nullptr;
    ui::DBEdit* DBEditCookTime = nullptr;
    ui::DBGrid* DBGridTypes = nullptr;
    TGraphicButton* btnAddType = nullptr;
    TGraphicButton* btnRemoveType = nullptr;
    QPushButton* btnNewCuisine = nullptr;
    QPushButton* btnNewType = nullptr;
    // Ingredients
    ui::DBGrid* DBGridIngredients = nullptr;
    TGraphicButton* BtnCreate = nullptr;
    TGraphicButton* BtnDelete = nullptr;
    TGraphicButton* BtnEdit = nullptr;
    // Procedure
    QPlainTextEdit* DBMemoProcedures = nullptr;
    // Nutrition
    QTabWidget* PageControlNutrients = nullptr;
    ui::DBGrid* DBGridAllNutrients = nullptr;
    ui::DBGrid* DBGridMyNutrients = nullptr;
    ui::DBGrid* DBGridRecipeNutrients = nullptr;
    QPushButton* btnAddNutrient = nullptr;
    QPushButton* btnDeleteNutrient = nullptr;
    QPushButton* btnCalculateNutrients = nullptr;
    QPushButton* btnLinkIngredients = nullptr;
    // Source
    ui::DBEdit* DBEdit6 = nullptr;
    ui::DBEdit* DBEdit5 = nullptr;
    ui::DBEdit* DBEditWebName = nullptr;
    ui::DBEdit* DBMemoWebLink = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildOverview();
    QWidget* buildGeneralInfo();
    QWidget* buildIngredients();
    QWidget* buildProcedure();
    QWidget* buildNutrition();
    QWidget* buildSource();
    void tell(const QString& text);
    bool confirmDelete(const std::string& name);
    void loadCuisines();
    void cuisineChosen(int index);
    // Writes a new category through its edit dialog; its key, or null when cancelled.
    db::Value newCategory(RecipeCategory which, TFormTemplateDialog& dialog, const char* field,
                          const char* key);
    void linkType(const db::Value& id);
    void loadProcedures();
    void proceduresEdited();
    // Runs a small dialog for the staging row the store just started (or put into edit): OK
    // has the store post it (a refused row brings the dialog back), Cancel or a failure drops it.
    void editStartedRow(TFormTemplateDialog& dialog);
    void copyWebLinkToName();

    DialogContext& context_;
    db::Cursor::Subscription descSub_;
    bool writingProcedures_ = false;
};

} // namespace cookvale
