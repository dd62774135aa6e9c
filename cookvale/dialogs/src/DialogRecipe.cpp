// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipe.h"

#include "controls/GraphicButton.h"
#include "controls/eventguard.h"
#include "dialogs/Categorylist.h"
#include "dialogs/DialogRecipeIngredientEdit.h"
#include "dialogs/DialogRecipeIngredientLink.h"
#include "dialogs/MessagePrompt.h"
#include "dialogs/DialogRecipeNutrientValue.h"
#include "dialogs/DialogRecipeCuisineEdit.h"
#include "dialogs/DialogRecipeTypeEdit.h"
#include "dialogs/DialogRecipeTypes.h"
#include "dialogs/Imagecontainer.h"
#include "dialogs/Wizardmenu.h"
#include "dialogparts.h"
#include "numberbox.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "ui/dataaware.h"
#include "ui/cursormodel.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace cookvale {

namespace {

QLabel* text(const QString& t, QWidget* parent, bool wrap = true) {
    return whiteLabel(t, parent, wrap);
}

// A box on a text field takes no more than the field holds: a longer text would fail only
// when the recipe is saved.
ui::DBEdit* fieldBox(db::Cursor& c, const char* field, const char* name, QWidget* parent) {
    auto* box = new ui::DBEdit(c, field, parent);
    box->setObjectName(name);
    if (c.field(field).type == db::FieldType::Text && c.field(field).maxLength > 0)
        box->setMaxLength(c.field(field).maxLength);
    return box;
}

QPushButton* commandButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TDialogRecipe::TDialogRecipe(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogRecipe");
    setTitle("Add/Edit Recipe Wizard");
    resize(760, 540);
    setResizable(true);

    WizardMenu = new TWizardMenu(clientArea());
    WizardMenu->addPage("Overview", "Overview", "Welcome to Recipe Wizard.",
                        "This wizard will guide step by step to add/edit Recipe  record.",
                        buildOverview());
    WizardMenu->addPage("GeneralInfo", "Recipe's General Info", "Recipe' General Info", "",
                        buildGeneralInfo());
    WizardMenu->addPage("Ingredients", "Recipe's Ingredients ", "Recipe's Ingredients", "",
                        buildIngredients());
    WizardMenu->addPage("Procedure", "Recipe's Procedure", "Recipe's Procedure", "",
                        buildProcedure());
    WizardMenu->addPage("Nutrition", "Recipe's Nutrition", "Recipe's Nutrition", "",
                        buildNutrition());
    WizardMenu->addPage("Source", "Recipe's Source", "Recipe's Source", "", buildSource());
    auto* outer = new QVBoxLayout(clientArea());
    outer->setContentsMargins(0, 0, 0, 4);
    outer->addWidget(WizardMenu, 1);
    outer->addSpacing(kOkRowHeight);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();

    // The cuisine box and the procedure text follow the recipe row.
    descSub_ = context.recipes.tblRecipeDesc.subscribe([this](db::CursorEvent) {
        loadCuisines();
        loadProcedures();
    });
}

// ---- Pages ---------------------------------------------------------------------------------

QWidget* TDialogRecipe::buildOverview() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->addWidget(text("First, use the Menu/Wizard Links on the left side panel to  navigate the "
                        "various components "
                        "required for  recipe record: ",
                        page));
    for (const char* line :
         {"- General Info:Simply provide the recipe Name,  select the related cuisine and types, "
          "the number of "
          "servers and the time taken for praperation and cooking",
          "- Ingredients:  Add the Ingredients for this recipe",
          "- Procedure: Provide the instruction for this recipe",
          "- Nutrition: Provide nutritional value for this recipe or calculate it based on  "
          "ingredients linked to "
          "USDA Database",
          "- Source: Provide the source for this recipe (e.g. Author's Name and webpage...)"})
        col->addWidget(text(line, page));
    col->addStretch(1);
    return page;
}

QWidget* TDialogRecipe::buildGeneralInfo() {
    auto* page = new QWidget;
    db::Cursor& desc = context_.recipes.tblRecipeDesc;
    const TFormImageContainer& img = context_.images;
    DBEditRecipeName = fieldBox(desc, "Recipe Name", "DBEditRecipeName", page);
    DBLookupComboBoxCuisine = new QComboBox(page);
    DBLookupComboBoxCuisine->setObjectName("DBLookupComboBoxCuisine");
    // Made in the order they are laid out, which is the order Tab walks them.
    btnNewCuisine = commandButton(QStringLiteral("New cuisine…"), "btnNewCuisine", page);
    DBEditServes = fieldBox(desc, "Number of Serves", "DBEditServes", page);
    DBEditPrepTime = fieldBox(desc, "Preperation Time", "DBEditPrepTime", page);
    DBEditCookTime = fieldBox(desc, "Cooking Time", "DBEditCookTime", page);
    makeNumberBox(DBEditServes, context_.services, "Number of Serves");
    makeNumberBox(DBEditPrepTime, context_.services, "Preparation Time");
    makeNumberBox(DBEditCookTime, context_.services, "Cooking Time");
    // A negative time is the recipe files' mark of an unknown one: the box stays empty.
    for (ui::DBEdit* time : {DBEditPrepTime, DBEditCookTime})
        time->setUnknownWhen([](const db::Value& v) { return v.isNumber() && v.asDouble() < 0; });
    connect(DBLookupComboBoxCuisine, &QComboBox::activated, this,
            [this](int index) { controls::guarded([this, index] { cuisineChosen(index); }); });
    connect(btnNewCuisine, &QPushButton::clicked, this,
            slotGuard([this] { btnNewCuisineClick(); }));

    auto* form = new QGridLayout;
    form->addWidget(text("Recipe Name:", page), 0, 0);
    form->addWidget(DBEditRecipeName, 0, 1, 1, 2);
    form->addWidget(text("Cuisine:", page), 1, 0);
    form->addWidget(DBLookupComboBoxCuisine, 1, 1);
    form->addWidget(btnNewCuisine, 1, 2);
    form->addWidget(text("Number of Serves", page), 2, 0);
    form->addWidget(DBEditServes, 2, 1);
    form->addWidget(text("Preparation Time", page), 3, 0);
    form->addWidget(DBEditPrepTime, 3, 1);
    form->addWidget(text("Min.", page), 3, 2);
    form->addWidget(text("Cooking Time", page), 4, 0);
    form->addWidget(DBEditCookTime, 4, 1);
    form->addWidget(text("Min.", page), 4, 2);
    form->setColumnStretch(1, 1);

    btnAddType = skinnedButton(page, img.ImgAddUp, img.ImgAddDown, img.ImgAddOver,
                               "Add Recipe Type", "btnAddType");
    btnRemoveType = skinnedButton(page, img.ImgRemoveUp, img.ImgRemoveDown, img.ImgRemoveOver,
                                  "Remove Recipe Type", "btnRemoveType");
    btnNewType = commandButton(QStringLiteral("New type…"), "btnNewType", page);
    connect(btnNewType, &QPushButton::clicked, this, slotGuard([this] { btnNewTypeClick(); }));
    DBGridTypes = new ui::DBGrid(context_.recipes.tblRecipeDesAndTypesAddEditOnly,
                                 {{"TypeDesc", "Recipe Type"}}, page);
    DBGridTypes->setObjectName("DBGridTypes");
    btnAddType->OnClick = [this] { btnAddTypeClick(); };
    btnRemoveType->OnClick = [this] { btnRemoveTypeClick(); };
    auto* typeButtons = new QHBoxLayout;
    typeButtons->addStretch(1);
    typeButtons->addWidget(text("Add/Delete Type >>>    CLICK HERE    >>>", page, false));
    typeButtons->addWidget(btnAddType);
    typeButtons->addWidget(btnRemoveType);
    typeButtons->addWidget(btnNewType);

    auto* col = new QVBoxLayout(page);
    col->addLayout(form);
    col->addLayout(typeButtons);
    col->addWidget(DBGridTypes, 1);
    return page;
}

QWidget* TDialogRecipe::buildIngredients() {
    auto* page = new QWidget;
    const TFormImageContainer& img = context_.images;
    DBGridIngredients =
        new ui::DBGrid(context_.recipes.tblRecipeIngredientsAddEditOnly,
                       {{"Quantity", {}}, {"Unit", {}}, {"Ingredient Name", {}}}, page);
    DBGridIngredients->setObjectName("DBGridIngredients");
    BtnCreate = skinnedButton(page, img.ImgCreateUp, img.ImgCreateDown, img.ImgCreateOver,
                              "Add New Ingredient", "BtnCreate");
    BtnDelete = skinnedButton(page, img.ImgDeleteUp, img.ImgDeleteDown, img.ImgDeleteOver,
                              "Delete Selected Ingredients", "BtnDelete");
    BtnEdit = skinnedButton(page, img.ImgEditUp, img.ImgEditDown, img.ImgEditOver,
                            "Edit Selected Ingredients", "BtnEdit");
    BtnCreate->OnClick = [this] { BtnCreateClick(); };
    BtnDelete->OnClick = [this] { BtnDeleteClick(); };
    BtnEdit->OnClick = [this] { BtnEditClick(); };
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnCreate);
    buttons->addWidget(BtnDelete);
    buttons->addWidget(BtnEdit);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->addWidget(DBGridIngredients, 1);
    row->addLayout(buttons);
    return page;
}

QWidget* TDialogRecipe::buildProcedure() {
    auto* page = new QWidget;
    DBMemoProcedures = new QPlainTextEdit(page);
    DBMemoProcedures->setObjectName("DBMemoProcedures");
    connect(DBMemoProcedures, &QPlainTextEdit::textChanged, this,
            slotGuard([this] { proceduresEdited(); }));
    auto* col = new QVBoxLayout(page);
    col->addWidget(text("Procedure/Instructions:", page));
    col->addWidget(DBMemoProcedures, 1);
    return page;
}

QWidget* TDialogRecipe::buildNutrition() {
    auto* page = new QWidget;
    PageControlNutrients = new QTabWidget(page);
    PageControlNutrients->setObjectName("PageControlNutrients");
    DBGridAllNutrients = new ui::DBGrid(context_.foods.tblNutrDef,
                                        {{"NutrDesc", "Nutrient Description"}, {"Units", {}}});
    DBGridMyNutrients = new ui::DBGrid(context_.foods.tblNutrPref,
                                       {{"NutrDesc", "Nutrient Description"}, {"Units", {}}});
    DBGridAllNutrients->setObjectName("DBGridAllNutrients");
    DBGridMyNutrients->setObjectName("DBGridMyNutrients");
    PageControlNutrients->addTab(DBGridAllNutrients, "All Nutrients");
    PageControlNutrients->addTab(DBGridMyNutrients, "My Nutrients");
    PageControlNutrients->setCurrentIndex(0);
    for (ui::DBGrid* list : {DBGridAllNutrients, DBGridMyNutrients}) {
        connect(list, &QAbstractItemView::doubleClicked, this,
                slotGuard([this] { btnAddNutrientClick(); }));
        new EventHook(list, [this](QEvent* e) {
            if (!isKey(e, {Qt::Key_Return, Qt::Key_Enter})) return false;
            btnAddNutrientClick();
            return true;
        });
    }
    DBGridRecipeNutrients = new ui::DBGrid(
        context_.recipes.tblRecipeNutrAddEditOnly,
        {{"NutrDesc", "Nutrient Description"}, {"Nutr_Val", "Total"}, {"Units", {}}}, page);
    DBGridRecipeNutrients->setObjectName("DBGridRecipeNutrients");
    // The numbers and units in full, the name in the room that is left.
    for (ui::DBGrid* grid : {DBGridAllNutrients, DBGridMyNutrients, DBGridRecipeNutrients})
        fitToDescription(*grid);
    btnAddNutrient = commandButton("Add Nutrient Value", "btnAddNutrient", page);
    btnDeleteNutrient = commandButton("Remove selected Nutrient", "btnDeleteNutrient", page);
    btnCalculateNutrients =
        commandButton("Calculate Nutrients from Ingredients", "btnCalculateNutrients", page);
    btnLinkIngredients = commandButton("Link Ingredient to USDA DB", "btnLinkIngredients", page);
    connect(btnAddNutrient, &QPushButton::clicked, this,
            slotGuard([this] { btnAddNutrientClick(); }));
    connect(btnDeleteNutrient, &QPushButton::clicked, this,
            slotGuard([this] { btnDeleteNutrientClick(); }));
    connect(btnCalculateNutrients, &QPushButton::clicked, this,
            slotGuard([this] { btnCalculateNutrientsClick(); }));
    connect(btnLinkIngredients, &QPushButton::clicked, this,
            slotGuard([this] { btnLinkIngredientsClick(); }));

    auto* lists = new QHBoxLayout;
    lists->addWidget(PageControlNutrients, 1);
    lists->addWidget(DBGridRecipeNutrients, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnAddNutrient, 0, 0);
    buttons->addWidget(btnDeleteNutrient, 0, 1);
    buttons->addWidget(btnCalculateNutrients, 1, 0);
    buttons->addWidget(btnLinkIngredients, 1, 1);
    auto* col = new QVBoxLayout(page);
    col->addLayout(lists, 1);
    col->addLayout(buttons);
    return page;
}

QWidget* TDialogRecipe::buildSource() {
    auto* page = new QWidget;
    db::Cursor& desc = context_.recipes.tblRecipeDesc;
    DBEdit6 = fieldBox(desc, "Author", "DBEdit6", page);
    DBEdit5 = fieldBox(desc, "Source", "DBEdit5", page);
    DBEditWebName = fieldBox(desc, "Web Page Name", "DBEditWebName", page);
    // One line: a line edit takes no line breaks and does not wrap.
    DBMemoWebLink = fieldBox(desc, "Web Page Link", "DBMemoWebLink", page);
    new EventHook(DBMemoWebLink, [this](QEvent* e) {
        if (e->type() == QEvent::FocusOut) DBMemoWebLinkExit();
        return false;
    });
    auto* form = new QFormLayout;
    form->addRow(text("Author's Name:", page), DBEdit6);
    form->addRow(text("Source:", page), DBEdit5);
    form->addRow(text("WebPage Name:", page), DBEditWebName);
    form->addRow(text("WebPage Link:", page), DBMemoWebLink);
    auto* col = new QVBoxLayout(page);
    col->addLayout(form);
    col->addStretch(1);
    return page;
}

// ---- Opening and closing ----------------------------------------------------------------------

void TDialogRecipe::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    WizardMenu->SelectWizardPage("Overview");
    loadCuisines();
    loadProcedures();
}

void TDialogRecipe::tell(const QString& t) {
    context_.services.message(QApplication::applicationDisplayName(), t, ui::Button::Ok,
                              ui::Icon::Information);
}

bool TDialogRecipe::confirmDelete(const std::string& name) {
    return context_.services.askYesNo("Confirmation!", "Are you sure you want to delete Meaure [" +
                                                           QString::fromStdString(name) + "]");
}

void TDialogRecipe::BtnOkClick() {
    if (context_.recipes.tblRecipeDesc.value("Recipe Name").isNull()) {
        tell("Missing Recipe Name, Please Enter a name");
        WizardMenu->SelectWizardPage("GeneralInfo");
        DBEditRecipeName->setFocus();
        return;
    }
    const struct {
        ui::DBEdit* box;
        const char* what;
    } numbers[] = {{DBEditServes, "Number of Serves"},
                   {DBEditPrepTime, "Preparation Time"},
                   {DBEditCookTime, "Cooking Time"}};
    for (const auto& n : numbers) {
        if (n.box->hasAcceptableInput()) continue;
        WizardMenu->SelectWizardPage("GeneralInfo");
        checkNumberBox(context_.services, n.box, n.what);
        return;
    }
    copyWebLinkToName();
    CloseOk();
}

void TDialogRecipe::copyWebLinkToName() {
    db::Cursor& desc = context_.recipes.tblRecipeDesc;
    if (!desc.value("Web Page Name").isNull() || desc.value("Web Page Link").isNull()) return;
    std::string link = desc.value("Web Page Link").asText();
    const int room = desc.field("Web Page Name").maxLength;
    // The name field is shorter than a link may be; the start of the link names the page.
    if (room > 0 && QString::fromStdString(link).size() > room)
        link = QString::fromStdString(link).left(room).toStdString();
    context_.recipes.SetEditedRecipeValue("Web Page Name", db::Value(link));
}

void TDialogRecipe::DBMemoWebLinkExit() {
    copyWebLinkToName();
}

// ---- General info ------------------------------------------------------------------------------

void TDialogRecipe::loadCuisines() {
    db::Cursor& cuisines = context_.recipes.tblRecipeCuisine;
    const QSignalBlocker block(DBLookupComboBoxCuisine);
    DBLookupComboBoxCuisine->clear();
    // As a person reads them; each entry carries its cuisine's key.
    QStringList names;
    for (int i = 0; i < cuisines.recordCount(); ++i)
        names << QString::fromStdString(cuisines.valueAt(i, "Cuisine").asText());
    QStringList sorted = names;
    ui::sortAsRead(sorted);
    std::vector<bool> taken(static_cast<std::size_t>(names.size()), false);
    for (const QString& name : sorted) {
        for (int i = 0; i < names.size(); ++i) {
            if (taken[static_cast<std::size_t>(i)] || names[i] != name) continue;
            taken[static_cast<std::size_t>(i)] = true;
            DBLookupComboBoxCuisine->addItem(
                name, QVariant(static_cast<qlonglong>(cuisines.valueAt(i, "Cuisine_ID").asInt())));
            break;
        }
    }
    DBLookupComboBoxCuisine->setPlaceholderText(
        cuisines.recordCount() == 0 ? QStringLiteral("No cuisine yet: New cuisine…") : QString());
    db::Cursor& desc = context_.recipes.tblRecipeDesc;
    const bool row =
        desc.isOpen() && (!desc.isEmpty() || desc.state() == db::Cursor::State::Insert);
    const db::Value id = row ? desc.value("Cuisine_ID") : db::Value();
    DBLookupComboBoxCuisine->setCurrentIndex(
        id.isNull()
            ? -1
            : DBLookupComboBoxCuisine->findData(QVariant(static_cast<qlonglong>(id.asInt()))));
}

void TDialogRecipe::cuisineChosen(int index) {
    if (index < 0 || index >= DBLookupComboBoxCuisine->count()) return;
    context_.recipes.SetEditedRecipeValue(
        "Cuisine_ID", db::Value(static_cast<std::int64_t>(
                          DBLookupComboBoxCuisine->itemData(index).toLongLong())));
}

db::Value TDialogRecipe::newCategory(RecipeCategory which, TFormTemplateDialog& dialog,
                                     const char* field, const char* key) {
    TDataModuleRecipes& recipes = context_.recipes;
    recipes.BeginNewRecipeCategory(which);
    db::Cursor& rows = recipes.categoryCursor(which);
    ui::ModalResult result = ui::ModalResult::Cancel;
    db::Value name;
    // A write that fails is told and the name dialog comes back with what was typed.
    for (;;) {
        try {
            result = context_.services.showModal(dialog);
        } catch (...) {
            recipes.EndRecipeCategoryEdit(which, EditEnd::Cancel);
            throw;
        }
        name = rows.value(field);
        try {
            recipes.EndRecipeCategoryEdit(which, result == ui::ModalResult::Ok ? EditEnd::Ok
                                                                               : EditEnd::Cancel);
            break;
        } catch (const std::exception& e) {
            TellNothingSaved(context_.services, e);
        }
    }
    if (result != ui::ModalResult::Ok || name.isNull()) return {};
    const int row = rows.findRow(field, name);
    return row < 0 ? db::Value() : rows.valueAt(row, key);
}

void TDialogRecipe::btnNewCuisineClick() {
    const db::Value id =
        newCategory(RecipeCategory::Cuisines, *context_.dialogs.DialogRecipeCuisineEdit, "Cuisine",
                    "Cuisine_ID");
    loadCuisines();
    if (id.isNull()) return;
    context_.recipes.SetEditedRecipeValue("Cuisine_ID", id);
    loadCuisines();
}

void TDialogRecipe::btnNewTypeClick() {
    const db::Value id = newCategory(RecipeCategory::Types, *context_.dialogs.DialogRecipeTypeEdit,
                                     "Recipe Type", "RTYPE_ID");
    if (!id.isNull()) linkType(id);
}

void TDialogRecipe::btnAddTypeClick() {
    TDialogRecipeTypes& types = *context_.dialogs.DialogRecipeTypes;
    const CategoryPickerScope picking(types);
    if (context_.services.showModal(types) != ui::ModalResult::Ok) return;
    db::Cursor& chosen = context_.recipes.tblRecipeTypes;
    if (chosen.isEmpty()) return;
    linkType(chosen.value("RTYPE_ID"));
}

void TDialogRecipe::linkType(const db::Value& id) {
    context_.recipes.StageTypeLink(id.asInt());
}

void TDialogRecipe::btnRemoveTypeClick() {
    db::Cursor& links = context_.recipes.tblRecipeDesAndTypesAddEditOnly;
    if (links.isEmpty()) {
        tell("No Selected Record to Delete");
        return;
    }
    if (confirmDelete(links.value("TypeDesc").asText())) context_.recipes.UnstageTypeLink();
}

// ---- Procedure ---------------------------------------------------------------------------------

void TDialogRecipe::loadProcedures() {
    if (writingProcedures_) return;
    db::Cursor& desc = context_.recipes.tblRecipeDesc;
    const bool row =
        desc.isOpen() && (!desc.isEmpty() || desc.state() == db::Cursor::State::Insert);
    const QString t = row ? QString::fromStdString(desc.value("Procedures").asText()) : QString();
    if (t == DBMemoProcedures->toPlainText()) return;
    const QSignalBlocker block(DBMemoProcedures);
    DBMemoProcedures->setPlainText(t);
}

void TDialogRecipe::proceduresEdited() {
    db::Cursor& desc = context_.recipes.tblRecipeDesc;
    if (!desc.isOpen() || (desc.isEmpty() && desc.state() == db::Cursor::State::Browse)) return;
    writingProcedures_ = true;
    try {
        const QString t = DBMemoProcedures->toPlainText();
        context_.recipes.SetEditedRecipeValue(
            "Procedures", t.isEmpty() ? db::Value() : db::Value(t.toStdString()));
    } catch (...) {
        writingProcedures_ = false;
        throw;
    }
    writingProcedures_ = false;
}

// ---- Ingredients -------------------------------------------------------------------------------

void TDialogRecipe::editStartedRow(TFormTemplateDialog& dialog) {
    TDataModuleRecipes& recipes = context_.recipes;
    try {
        // A row the store refuses has been told; the dialog comes back with it.
        while (context_.services.showModal(dialog) == ui::ModalResult::Ok)
            if (recipes.PostStagedRow()) return;
    } catch (...) {
        recipes.CancelStagedRow(); // a row left half-entered would be posted by the next move
        throw;
    }
    recipes.CancelStagedRow();
}

void TDialogRecipe::BtnCreateClick() {
    context_.recipes.BeginStagedIngredient(true);
    editStartedRow(*context_.dialogs.DialogRecipeIngredientEdit);
}

void TDialogRecipe::BtnEditClick() {
    db::Cursor& rows = context_.recipes.tblRecipeIngredientsAddEditOnly;
    // On an empty list the data layer would start a new row, posted without its recipe.
    if (rows.isEmpty()) {
        tell("No Selected Record to Edit");
        return;
    }
    const double quantity = rows.value("Quantity").asDouble();
    const std::string unit = rows.value("Unit").asText();
    context_.recipes.BeginStagedIngredient(false);
    editStartedRow(*context_.dialogs.DialogRecipeIngredientEdit);
    // A linked ingredient's weight follows its new amount.
    context_.recipes.FollowStagedQuantity(quantity, unit);
}

void TDialogRecipe::BtnDeleteClick() {
    db::Cursor& rows = context_.recipes.tblRecipeIngredientsAddEditOnly;
    if (rows.isEmpty()) {
        tell("No Selected Record to Delete");
        return;
    }
    if (confirmDelete(rows.value("Ingredient Name").asText()))
        context_.recipes.RemoveStagedIngredient();
}

// ---- Nutrition ---------------------------------------------------------------------------------

void TDialogRecipe::btnAddNutrientClick() {
    db::Cursor& list = PageControlNutrients->currentIndex() == 0
                           ? static_cast<db::Cursor&>(context_.foods.tblNutrDef)
                           : context_.foods.tblNutrPref;
    if (list.isEmpty()) return;
    if (!context_.recipes.BeginStagedTotal(list.value("Nutr_No").asInt())) return;
    context_.dialogs.DialogRecipeNutrientValue->ShowNutrientName();
    editStartedRow(*context_.dialogs.DialogRecipeNutrientValue);
}

void TDialogRecipe::btnDeleteNutrientClick() {
    db::Cursor& totals = context_.recipes.tblRecipeNutrAddEditOnly;
    if (totals.isEmpty()) {
        tell("No Selected Record to Delete");
        return;
    }
    if (confirmDelete(totals.value("NutrDesc").asText())) context_.recipes.RemoveStagedTotal();
}

void TDialogRecipe::btnCalculateNutrientsClick() {
    if (context_.recipes.tblRecipeIngredientsAddEditOnly.isEmpty()) {
        tell("This Recipe has no ingredients, Please Add Some Ingredients first");
        return;
    }
    context_.recipes.CalculateRecipeNutrients();
}

void TDialogRecipe::btnLinkIngredientsClick() {
    db::Cursor& rows = context_.recipes.tblRecipeIngredientsAddEditOnly;
    if (rows.isEmpty()) {
        tell("This Recipe has no ingredients, Please Add Some Ingredients first");
        return;
    }
    TDialogRecipeIngredientLink& link = *context_.dialogs.DialogRecipeIngredientLink;
    link.Start();
    try {
        context_.services.showModal(link);
    } catch (...) {
        context_.recipes.PostStagedRow(); // the links made so far stay with the recipe
        throw;
    }
    context_.recipes.PostStagedRow();
}

} // namespace cookvale
