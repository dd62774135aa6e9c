// SPDX-License-Identifier: MIT
#include "dialogs/DialogFood.h"

#include "dialogparts.h"
#include "dialogs/DialogFoodNutrientValue.h"
#include "dialogs/DialogMeasurement.h"
#include "dialogs/Imagecontainer.h"
#include "dialogs/Wizardmenu.h"
#include "store/Databasefoods.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>

#include <exception>
#include <functional>

namespace cookvale {

namespace {

constexpr const char* kOverview = "Overview";
constexpr const char* kNameAndGroup = "FoodNameAndGroup";
constexpr const char* kNutrientValues = "NutrientValues";
constexpr const char* kUsefulMeasures = "UsefulMeasures";

// A wizard page: light, so that its labels and boxes read as on a form.
QWidget* newPage() {
    auto* page = new QWidget;
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(236, 242, 252));
    page->setPalette(pal);
    page->setAutoFillBackground(true);
    return page;
}

QLabel* pageText(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

ui::DBGrid* nutrientGrid(db::Cursor& cursor, std::vector<ui::CursorModel::Column> columns,
                         const char* name) {
    auto* g = new ui::DBGrid(cursor, std::move(columns));
    g->setObjectName(name);
    fitToDescription(*g);
    return g;
}

// Runs fn on a double click of a grid row and on Enter in the grid.
void onChoose(ui::DBGrid* grid, QObject* context, const std::function<void()>& fn) {
    QObject::connect(grid, &QAbstractItemView::doubleClicked, context, slotGuard(fn));
    new EventHook(grid, [fn](QEvent* e) {
        if (!isKey(e, {Qt::Key_Return, Qt::Key_Enter})) return false;
        fn();
        return true;
    });
}

} // namespace

TDialogFood::TDialogFood(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogFood");
    setTitle("Add/Edit Food Wizard");
    resize(720, 470);
    setResizable(true);
}

void TDialogFood::setVisible(bool visible) {
    if (visible) build();
    TFormTemplateDialog::setVisible(visible);
}

void TDialogFood::build() {
    // Made at the first opening rather than with the dialog at start-up: the program makes
    // every dialog before its window shows, and most sessions never open this one.
    if (WizardMenu) return;
    WizardMenu = new TWizardMenu(clientArea());
    WizardMenu->addPage(kOverview, "Overview", "Welcome to Food Wizard.",
                        "This wizard will guide step by step to  add/edit  food  record.",
                        buildOverview());
    WizardMenu->addPage(kNameAndGroup, "Food Name and Group", "Food Name and Food Group",
                        "Specify the Food Name and Select the appropriate Food Group.",
                        buildNameAndGroup());
    WizardMenu->addPage(
        kNutrientValues, "Nutrient Values", "Nutrient Values",
        "Select a Nutrient from the left List, Double-click on it or Press the Add Button, then "
        "Enter the Nutrient Value for the food base on 100g weight.",
        buildNutrientValues());
    WizardMenu->addPage(
        kUsefulMeasures, "Useful Measures", "Useful Measures",
        "Use this page to set common measures (e.g cup, teaspoon..etc. Simply by clicking on "
        "Add/Edit and Delete buttons.",
        buildMeasures());
    WizardMenu->OnPageSelected = [this](const QString& page) {
        if (page == kNameAndGroup) DBEditFoodName->setFocus();
    };

    auto* outer = new QVBoxLayout(clientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(WizardMenu, 1);
    outer->addSpacing(kOkRowHeight);
    BtnCancel->raise();
    BtnOk->raise();
}

QWidget* TDialogFood::buildOverview() {
    auto* page = newPage();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(
        pageText("First, use the Menu/Wizard Links on the left side panel to  navigate the various "
                 "components required for  food record: ",
                 page));
    column->addWidget(
        pageText("- Food Name and Group: Simply add the Name and choose a group.", page));
    column->addWidget(
        pageText("- Nutrient Values: Specify the Nutrient Values for this food record.", page));
    column->addWidget(pageText(
        "- Useful Measures: Add common measures used with this food (e.g cup, table spoon   "
        "etc...).",
        page));
    column->addStretch(1);
    return page;
}

QWidget* TDialogFood::buildNameAndGroup() {
    TDataModuleFoods& foods = context_.foods;
    auto* page = newPage();
    DBEditFoodName = new ui::DBEdit(foods.tblFoodDesc, "Desc", page);
    DBEditFoodName->setObjectName("DBEditFoodName");
    if (foods.tblFoodDesc.field("Desc").maxLength > 0)
        DBEditFoodName->setMaxLength(
            foods.tblFoodDesc.field("Desc").maxLength); // longer would fail at OK
    DBLookupComboBoxFoodGroup = new ui::DBLookupFieldBox(
        foods.tblFoodDesc, "FdGrp_Cd", foods.tblFoodGroups, "FdGrp_Cd", "FdGrp_Desc", page);
    DBLookupComboBoxFoodGroup->setObjectName("DBLookupComboBoxFoodGroup");
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 16, 16, 16);
    form->addRow("Food Name:", DBEditFoodName);
    form->addRow("Food Group:", DBLookupComboBoxFoodGroup);
    return page;
}

QWidget* TDialogFood::buildNutrientValues() {
    TDataModuleFoods& foods = context_.foods;
    const TFormImageContainer& img = context_.images;
    auto* page = newPage();
    PageControlNutrients = new QTabWidget(page);
    PageControlNutrients->setObjectName("PageControlNutrients");
    grdAllNutrients =
        nutrientGrid(foods.tblNutrDef, {{"NutrDesc", {}}, {"Units", {}}}, "grdAllNutrients");
    grdMyNutrients =
        nutrientGrid(foods.tblNutrPref, {{"NutrDesc", {}}, {"Units", {}}}, "grdMyNutrients");
    PageControlNutrients->addTab(grdAllNutrients, "All Nutrients");
    PageControlNutrients->addTab(grdMyNutrients, "My Nutrients");
    PageControlNutrients->setCurrentWidget(grdMyNutrients);
    grdNutrientBy100g =
        nutrientGrid(foods.tblNutrData, {{"NutrDesc", {}}, {"Nutr_Val", "Per 100g"}, {"Units", {}}},
                     "grdNutrientBy100g");
    btnAddNutrient = skinnedButton(page, img.ImgAddUp, img.ImgAddDown, img.ImgAddOver,
                                   "Add Selected Nutrient (From Left to Right)", "btnAddNutrient");
    btnRemoveNutrient =
        skinnedButton(page, img.ImgRemoveUp, img.ImgRemoveDown, img.ImgRemoveOver,
                      "Remove Selected Nutrient (From Right to Left)", "btnRemoveNutrient");
    btnAddNutrient->OnClick = [this] { btnAddNutrientClick(); };
    btnRemoveNutrient->OnClick = [this] { btnRemoveNutrientClick(); };
    onChoose(grdAllNutrients, this, [this] { btnAddNutrientClick(); });
    onChoose(grdMyNutrients, this, [this] { btnAddNutrientClick(); });

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAddNutrient);
    buttons->addWidget(btnRemoveNutrient);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(PageControlNutrients, 1);
    row->addLayout(buttons);
    row->addWidget(grdNutrientBy100g, 1);
    return page;
}

QWidget* TDialogFood::buildMeasures() {
    TDataModuleFoods& foods = context_.foods;
    const TFormImageContainer& img = context_.images;
    auto* page = newPage();
    grdMeasures = new ui::DBGrid(
        foods.tblWeight,
        {{"Amount", {}}, {"Msre_Desc", "Measure Description"}, {"Gm_Wgt", "Grams"}}, page);
    grdMeasures->setObjectName("grdMeasures");
    fitToDescription(*grdMeasures, 1);
    BtnNewMeasure = skinnedButton(page, img.ImgCreateUp, img.ImgCreateDown, img.ImgCreateOver,
                                  "Create New Measure", "BtnNewMeasure");
    BtnDeleteMeasure = skinnedButton(page, img.ImgDeleteUp, img.ImgDeleteDown, img.ImgDeleteOver,
                                     "Delete Selected Measure", "BtnDeleteMeasure");
    BtnEditMeasure = skinnedButton(page, img.ImgEditUp, img.ImgEditDown, img.ImgEditOver,
                                   "Edit Selected Measure", "BtnEditMeasure");
    BtnNewMeasure->OnClick = [this] { BtnNewMeasureClick(); };
    BtnDeleteMeasure->OnClick = [this] { BtnDeleteMeasureClick(); };
    BtnEditMeasure->OnClick = [this] { BtnEditMeasureClick(); };

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnNewMeasure);
    buttons->addWidget(BtnDeleteMeasure);
    buttons->addWidget(BtnEditMeasure);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(grdMeasures, 1);
    row->addLayout(buttons);
    return page;
}

void TDialogFood::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    // Every opening starts on the overview, wherever the last one was left.
    WizardMenu->ResetWizardMenu();
    WizardMenu->SelectWizardPage(kOverview);
}

void TDialogFood::tell(const QString& text, bool warning) {
    context_.services.message(QApplication::applicationDisplayName(), text, ui::Button::Ok,
                              warning ? ui::Icon::Warning : ui::Icon::Information);
}

void TDialogFood::refuseOnNamePage(const QString& text, QWidget* focus) {
    tell(text, true);
    WizardMenu->SelectWizardPage(kNameAndGroup);
    focus->setFocus();
}

void TDialogFood::BtnOkClick() {
    build();
    // A name of blanks only would show as an empty entry in the food list.
    if (DBEditFoodName->text().trimmed().isEmpty()) {
        refuseOnNamePage("Missing Food Name, Please Enter a name", DBEditFoodName);
        return;
    }
    if (!DBLookupComboBoxFoodGroup->hasChoice()) {
        refuseOnNamePage("Missing Food Group, Please Select one!", DBLookupComboBoxFoodGroup);
        return;
    }
    CloseOk();
}

void TDialogFood::btnAddNutrientClick() {
    build();
    TDataModuleFoods& foods = context_.foods;
    db::Cursor& list = PageControlNutrients->currentWidget() == grdMyNutrients ? foods.tblNutrPref
                                                                               : foods.tblNutrDef;
    if (!list.isOpen() || list.isEmpty()) return;
    if (!foods.BeginFoodNutrient(list.value("Nutr_No").asInt())) return;
    editStartedRow(*context_.dialogs.DialogFoodNutrientValue);
}

void TDialogFood::btnRemoveNutrientClick() {
    build();
    if (askToDelete(context_.foods.tblNutrData, "NutrDesc")) context_.foods.RemoveFoodNutrient();
}

bool TDialogFood::askToDelete(const db::Cursor& rows, const std::string& nameField) {
    if (rows.isEmpty()) {
        tell("No Selected Record to Delete");
        return false;
    }
    return context_.services.askYesNo(
        "Confirmation!", "Are you sure you want to delete Meaure [" +
                             QString::fromStdString(rows.displayText(nameField)) + "]");
}

void TDialogFood::editStartedRow(QDialog& dialog) {
    TDataModuleFoods& foods = context_.foods;
    try {
        // OK puts the row into the food's edit; a row the store refuses has been told, and the
        // dialog comes back with it.
        while (context_.services.showModal(dialog) == ui::ModalResult::Ok)
            if (foods.PostFoodRow()) return;
    } catch (...) {
        // A row left half-inserted would be posted by the next move.
        foods.CancelFoodRow();
        throw;
    }
    foods.CancelFoodRow();
}

void TDialogFood::BtnNewMeasureClick() {
    build();
    context_.foods.BeginNewMeasure();
    editStartedRow(*context_.dialogs.DialogMeasurement);
}

void TDialogFood::BtnEditMeasureClick() {
    build();
    if (context_.foods.tblWeight.isEmpty()) {
        tell("No Selected Record to Edit");
        return;
    }
    context_.foods.BeginEditMeasure();
    editStartedRow(*context_.dialogs.DialogMeasurement);
}

void TDialogFood::BtnDeleteMeasureClick() {
    build();
    if (askToDelete(context_.foods.tblWeight, "Msre_Desc")) context_.foods.RemoveMeasure();
}

} // namespace cookvale
