// SPDX-License-Identifier: MIT
#include "dialogs/Searchbase.h"

#include "controls/GraphicButton.h"
#include "controls/eventguard.h"
#include "db/cursor.h"
#include "dialogs/Imagecontainer.h"
#include "dialogparts.h"
#include "store/numbers.h"
#include "ui/dataaware.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include <string>

namespace cookvale {

namespace {

// Text on the navy client panel is white; the boxes and grids keep their own colours. Each
// text control gets its own palette: under the frame's style sheet a parent's is not inherited.
void whiteText(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(w) || qobject_cast<QRadioButton*>(w) ||
            qobject_cast<QGroupBox*>(w))
            controls::skin::setTextColour(*w, Qt::white);
}

// A box cannot take more than its field holds, so a post never fails on length.
void limitTo(QLineEdit* box, const db::Cursor& cursor, const std::string& field) {
    if (cursor.fieldIndex(field) >= 0 && cursor.field(field).maxLength > 0)
        box->setMaxLength(cursor.field(field).maxLength);
}

int fieldLength(const db::Cursor& cursor, const std::string& field) {
    return cursor.fieldIndex(field) >= 0 ? cursor.field(field).maxLength : 0;
}

void finishLayout(TFormTemplateDialog& dialog, QLayout* body) {
    auto* outer = new QVBoxLayout(dialog.clientArea());
    outer->setContentsMargins(10, 10, 10, 4);
    outer->addLayout(body, 1);
    outer->addSpacing(kOkRowHeight);
    dialog.BtnCancel->raise();
    dialog.BtnOk->raise();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keyword dialog

TSimpleSearchDialog::TSimpleSearchDialog(DialogContext& context, QWidget* owner, SearchStore& store,
                                         const QString& okHint)
    : TFormTemplateDialog(context.images, owner), context_(context), store_(store) {
    setTitle("Simple Search");
    resize(330, 150);

    const TFormImageContainer& img = context.images;
    BtnOk->setImage(&img.ImgSearchUp);
    BtnOk->setImageDown(&img.ImgSearchDown);
    BtnOk->setImageOver(&img.ImgSearchOver);
    BtnOk->setToolTip(okHint);
    // Only the close button and Escape cancel.
    BtnCancel->hide();

    QWidget* area = clientArea();
    Label1 = new QLabel("Keyword to Search for:", area);
    Label1->setObjectName("Label1");
    EditSearchSimple = new QLineEdit(area);
    EditSearchSimple->setObjectName("EditSearchSimple");
    limitTo(EditSearchSimple, store_.tblSimpleSearch, "Keyword");
    Label1->setBuddy(EditSearchSimple);

    whiteText(area);

    auto* body = new QVBoxLayout;
    body->setSpacing(4);
    body->addWidget(Label1);
    body->addWidget(EditSearchSimple);
    body->addStretch(1);
    finishLayout(*this, body);

    // Escape in the box reaches the base, which cancels.
    connect(EditSearchSimple, &QLineEdit::returnPressed, this,
            [this] { controls::guarded([this] { BtnOkClick(); }); });
}

void TSimpleSearchDialog::BtnOkClick() {
    const QString keyword = EditSearchSimple->text();
    if (keyword.isEmpty()) return;
    store_.AddSimpleSearchKeyword(keyword.toStdString());
    CloseOk();
}

void TSimpleSearchDialog::showEvent(QShowEvent* e) {
    EditSearchSimple->clear();
    EditSearchSimple->setFocus();
    TFormTemplateDialog::showEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Saved-search list

TSearchListDialog::TSearchListDialog(DialogContext& context, QWidget* owner, SearchStore& store,
                                     const Texts& texts)
    : TFormTemplateDialog(context.images, owner), context_(context), store_(store),
      appendNew_(texts.appendNew) {
    setTitle("Advanced Search List");
    resize(380, 340);
    setResizable(true);

    const TFormImageContainer& img = context.images;
    QWidget* area = clientArea();
    dbGridAdvancedSearch =
        new ui::DBGrid(store_.tblAdvancedSearch, {{"S_NAME", texts.columnTitle}}, area);
    dbGridAdvancedSearch->setObjectName("dbGridAdvancedSearch");
    BtnCreate = skinnedButton(area, img.ImgCreateUp, img.ImgCreateDown, img.ImgCreateOver,
                              "Create New Advanced Search", "BtnCreate");
    BtnDelete = skinnedButton(area, img.ImgDeleteUp, img.ImgDeleteDown, img.ImgDeleteOver,
                              "Delete Select Advanced Search", "BtnDelete");
    BtnEdit = skinnedButton(area, img.ImgEditUp, img.ImgEditDown, img.ImgEditOver,
                            "Edit Selected Advanced Search", "BtnEdit");
    BtnCreate->OnClick = [this] { BtnCreateClick(); };
    BtnDelete->OnClick = [this] { BtnDeleteClick(); };
    BtnEdit->OnClick = [this] { BtnEditClick(); };

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BtnCreate);
    buttons->addWidget(BtnDelete);
    buttons->addWidget(BtnEdit);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->setSpacing(8);
    body->addWidget(dbGridAdvancedSearch, 1);
    body->addLayout(buttons);
    finishLayout(*this, body);

    // A double click picks the search, as OK does.
    connect(dbGridAdvancedSearch, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { controls::guarded([this] { BtnOkClick(); }); });
    if (texts.escapeInGridCancels) {
        new EventHook(dbGridAdvancedSearch, [this](QEvent* e) {
            if (!isKey(e, {Qt::Key_Escape})) return false;
            CloseCancel();
            return true;
        });
    }
}

void TSearchListDialog::BtnCreateClick() {
    store_.BeginSearchRow(true, appendNew_);
    editStartedRow();
}

void TSearchListDialog::BtnEditClick() {
    // On an empty cursor the data layer cannot edit; there is nothing to edit either.
    if (store_.tblAdvancedSearch.isEmpty()) return;
    store_.BeginSearchRow(false, false);
    editStartedRow();
}

void TSearchListDialog::BtnDeleteClick() {
    if (store_.tblAdvancedSearch.isEmpty()) return;
    store_.DeleteAdvancedSearch();
    CloseOk();
}

void TSearchListDialog::editStartedRow() {
    ui::ModalResult result = ui::ModalResult::Cancel;
    try {
        result = context_.services.showModal(ruleDialog());
    } catch (...) {
        // A row left in insert or edit would be posted by the next move of the list.
        store_.EndSearchRow(EditEnd::Cancel);
        throw;
    }
    store_.EndSearchRow(result == ui::ModalResult::Ok ? EditEnd::Ok : EditEnd::Cancel);
}

// ---------------------------------------------------------------------------------------------
// Rule dialog

TSearchRulesDialog::TSearchRulesDialog(DialogContext& context, QWidget* owner, SearchStore& store)
    : TFormTemplateDialog(context.images, owner), context_(context), store_(store) {
    resize(640, 520);
    setResizable(true);

    const TFormImageContainer& img = context.images;
    QWidget* area = clientArea();

    lblSearchName = new QLabel("Search Name:", area);
    lblSearchName->setObjectName("lblSearchName");
    dbedtRuleGroupName = new ui::DBEdit(store_.tblAdvancedSearch, "S_NAME", area);
    dbedtRuleGroupName->setObjectName("dbedtRuleGroupName");
    limitTo(dbedtRuleGroupName, store_.tblAdvancedSearch, "S_NAME");
    lblSearchName->setBuddy(dbedtRuleGroupName);

    RadioGroupRules = new QGroupBox(" Condition Selection:", area);
    RadioGroupRules->setObjectName("RadioGroupRules");
    auto* radios = new QVBoxLayout(RadioGroupRules);
    radios->setSpacing(10);
    radios->addStretch(1);
    items_ = new QButtonGroup(this);
    NotebookRule = new QStackedWidget(area);
    NotebookRule->setObjectName("NotebookRule");
    connect(items_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) NotebookRule->setCurrentIndex(id);
    });

    btnAddCondition = skinnedButton(area, img.ImgAddUp, img.ImgAddDown, img.ImgAddOver,
                                    "Add Condition", "btnAddCondition");
    btnRemove = skinnedButton(area, img.ImgRemoveUp, img.ImgRemoveDown, img.ImgRemoveOver,
                              "Remove Contion", "btnRemove");
    btnAddCondition->OnClick = [this] { btnAddConditionClick(); };
    btnRemove->OnClick = [this] { btnRemoveClick(); };

    DBGridRules =
        new ui::DBGrid(store_.tblAdvancedSearchRules,
                       {{"Field", "Conditions:"}, {"Condition", " "}, {"RValue", " "}}, area);
    DBGridRules->setObjectName("DBGridRules");
    DBGridRules->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGridRules->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    DBGridRules->horizontalHeader()->setStretchLastSection(true);

    whiteText(area);

    auto* name = new QHBoxLayout;
    name->addWidget(lblSearchName);
    name->addWidget(dbedtRuleGroupName, 1);
    // The pages differ in height; the rules grid below must not jump when the choice changes.
    RadioGroupRules->setFixedHeight(200);
    NotebookRule->setFixedHeight(200);
    auto* choice = new QHBoxLayout;
    choice->setSpacing(10);
    choice->addWidget(RadioGroupRules);
    choice->addWidget(NotebookRule, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(btnAddCondition);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    auto* rules = new QHBoxLayout;
    rules->setSpacing(8);
    rules->addWidget(DBGridRules, 1);
    rules->addLayout(buttons);
    auto* body = new QVBoxLayout;
    body->setSpacing(8);
    body->addLayout(name);
    body->addLayout(choice);
    body->addLayout(rules, 1);
    finishLayout(*this, body);
}

int TSearchRulesDialog::ItemIndex() const {
    return items_->checkedId();
}

void TSearchRulesDialog::setItemIndex(int index) {
    if (QAbstractButton* b = items_->button(index)) b->setChecked(true);
}

void TSearchRulesDialog::addPage(const QString& item, QWidget* page, std::function<void()> add) {
    const int id = static_cast<int>(adders_.size());
    auto* radio = new QRadioButton(item, RadioGroupRules);
    radio->setObjectName(QStringLiteral("RadioGroupRules%1").arg(id));
    // Items stay together at the top, above the stretch.
    static_cast<QVBoxLayout*>(RadioGroupRules->layout())->insertWidget(id, radio);
    items_->addButton(radio, id);
    NotebookRule->addWidget(page);
    whiteText(RadioGroupRules);
    whiteText(page);
    adders_.push_back(std::move(add));
    if (id == 0) radio->setChecked(true);
}

QWidget* TSearchRulesDialog::captionPage(const QString& caption, QWidget* control) {
    auto* page = new QWidget;
    auto* label = new QLabel(caption, page);
    label->setBuddy(control);
    control->setParent(page);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 8, 0, 0);
    l->addWidget(label);
    l->addWidget(control);
    l->addStretch(1);
    return page;
}

QLineEdit* TSearchRulesDialog::entryBox(int maxLength) {
    auto* box = new QLineEdit;
    if (maxLength > 0) box->setMaxLength(maxLength);
    addOnEnter(box);
    return box;
}

void TSearchRulesDialog::addOnEnter(QLineEdit* box) {
    connect(box, &QLineEdit::returnPressed, this,
            [this] { controls::guarded([this] { btnAddConditionClick(); }); });
}

QWidget* TSearchRulesDialog::nutrientPage(db::Cursor& nutrients) {
    nutrients_ = &nutrients;
    auto* page = new QWidget;
    DBGridNutrients = new ui::DBGrid(nutrients, {{"NutrDesc", {}}, {"Units", {}}}, page);
    DBGridNutrients->setObjectName("DBGridNutrients");
    DBGridNutrients->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGridNutrients->horizontalHeader()->setStretchLastSection(false);
    DBGridNutrients->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto* conditionLabel = new QLabel("Condition:", page);
    ComboBoxCondition = new QComboBox(page);
    ComboBoxCondition->setObjectName("ComboBoxCondition");
    ComboBoxCondition->setEditable(true);
    ComboBoxCondition->setInsertPolicy(
        QComboBox::NoInsert); // a typed condition is not offered again
    ComboBoxCondition->addItems({"=", "<", ">", "<=", ">="});
    ComboBoxCondition->setCurrentIndex(-1);
    ComboBoxCondition->setMinimumWidth(64);
    if (int n = fieldLength(store_.tblAdvancedSearchRules, "Condition"); n > 0)
        ComboBoxCondition->lineEdit()->setMaxLength(n);
    addOnEnter(ComboBoxCondition->lineEdit());
    conditionLabel->setBuddy(ComboBoxCondition);

    auto* valueLabel = new QLabel("Value:", page);
    edtValue = entryBox(fieldLength(store_.tblAdvancedSearchRules, "RValue"));
    edtValue->setParent(page);
    edtValue->setObjectName("edtValue");
    valueLabel->setBuddy(edtValue);

    auto* note = new QLabel("NOTE: the rule applies per 100g of Food quantitiy.", page);
    note->setWordWrap(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(conditionLabel);
    entry->addWidget(ComboBoxCondition);
    entry->addSpacing(8);
    entry->addWidget(valueLabel);
    entry->addWidget(edtValue, 1);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DBGridNutrients, 1);
    l->addLayout(entry);
    l->addWidget(note);
    return page;
}

void TSearchRulesDialog::addNutrientRule() {
    if (!check(!ComboBoxCondition->currentText().isEmpty(), "Please Select a Condition.",
               ComboBoxCondition))
        return;
    if (!check(!edtValue->text().isEmpty(), "Please Enter a Value.", edtValue)) return;
    db::Cursor& n = *nutrients_;
    // Without a nutrient row there is nothing the rule could name.
    if (n.isEmpty()) {
        DBGridNutrients->setFocus();
        return;
    }
    // The store refuses a value that is not a number, or a condition typed by hand that is no
    // comparison (either would fail only when the search runs); the box at fault keeps it.
    if (!addRule(n.value("NutrDesc").asText(), ComboBoxCondition->currentText().toStdString(),
                 edtValue->text().toStdString(), std::to_string(n.value("Nutr_No").asInt()))) {
        if (ComboBoxCondition->findText(ComboBoxCondition->currentText()) < 0) {
            ComboBoxCondition->setFocus();
        } else {
            edtValue->setFocus();
            edtValue->selectAll();
        }
        return;
    }
    edtValue->clear();
}

bool TSearchRulesDialog::check(bool ok, const QString& message, QWidget* focus) {
    if (ok) return true;
    context_.services.message(QApplication::applicationDisplayName(), message, ui::Button::Ok,
                              ui::Icon::Warning);
    focus->setFocus();
    return false;
}

bool TSearchRulesDialog::addRule(const std::string& field, const std::string& condition,
                                 const std::string& value, const std::string& extraInfo) {
    return store_.AddSearchRule(field, condition, value, extraInfo);
}

void TSearchRulesDialog::btnAddConditionClick() {
    const int page = ItemIndex();
    if (page >= 0 && page < static_cast<int>(adders_.size()))
        adders_[static_cast<std::size_t>(page)]();
}

void TSearchRulesDialog::btnRemoveClick() {
    store_.RemoveSearchRule();
}

void TSearchRulesDialog::BtnOkClick() {
    // A name of blanks only would show as an empty entry in the lists and the trees.
    if (!check(!dbedtRuleGroupName->text().trimmed().isEmpty(), "Please Enter the Rule Group Name",
               dbedtRuleGroupName))
        return;
    if (!check(!store_.tblAdvancedSearchRules.isEmpty(), "Please Add at list one  Condition",
               DBGridRules))
        return;
    CloseOk();
}

} // namespace cookvale
