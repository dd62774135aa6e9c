// SPDX-License-Identifier: MIT
#include "dialogs/DialogRecipeIngredientLink.h"

#include "controls/GraphicButton.h"
#include "controls/eventguard.h"
#include "dialogs/Categorylist.h"
#include "dialogs/DialogFoodAdvancedSearchList.h"
#include "dialogs/DialogFoodGroups.h"
#include "dialogs/DialogFoodSimpleSearch.h"
#include "dialogs/Imagecontainer.h"
#include "dialogs/MessagePrompt.h"
#include "dialogparts.h"
#include "interchange/ingredient_line.h"
#include "store/Databaserecipes.h"
#include "ui/dataaware.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <optional>

namespace cookvale {

namespace {

const QColor kYes(0, 255, 0);
const QColor kNo(255, 0, 0);
const QColor kDisabledBox(201, 214, 199);

void colour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

// A value shown on the navy panel: light, so that it reads as data beside the captions.
template <class T>
T* value(T* w) {
    colour(w, QPalette::WindowText, QColor(255, 255, 160));
    return w;
}

QPushButton* navLink(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet("QPushButton { color: white; text-decoration: underline; font-weight: bold; "
                     "border: none; }");
    return b;
}

// The quantity box read as the importer reads quantities ("2", "0.5", "1/2", "1 1/2", "½");
// none for an empty box, other text, or a quantity that is not above 0.
std::optional<double> readTypedAmount(const QString& text) {
    const std::string t = text.trimmed().toStdString();
    std::size_t used = 0;
    const auto v = ParseQuantity(t, &used);
    if (!v || used != t.size() || !std::isfinite(*v) || !(*v > 0)) return std::nullopt;
    return v;
}

} // namespace

TDialogRecipeIngredientLink::TDialogRecipeIngredientLink(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogRecipeIngredientLink");
    setTitle("Link Recipe's Ingredient to USDA database");
    resize(720, 520);
    setResizable(true);
    db::Cursor& rows = context.recipes.tblRecipeIngredientsAddEditOnly;
    const TFormImageContainer& img = context.images;
    QWidget* area = clientArea();

    // The ingredient and its link.
    DBTextIngredientName = value(new ui::DBText(rows, "Ingredient Name", area));
    DBTextQuantity = value(new ui::DBText(rows, "Quantity", area));
    DBTextUnit = value(new ui::DBText(rows, "Unit", area));
    DBTextFoodDesc = value(new ui::DBText(rows, "NDB_FoodDesc", area));
    DBTextNdbQuantity = value(new ui::DBText(rows, "NDB_Quantity", area));
    DBTextNdbUnit = value(new ui::DBText(rows, "NDB_Unit", area));
    DBTextFoodDesc->setWordWrap(true);
    lblUnit = value(new QLabel("grams", area));
    lblUnit->setObjectName("lblUnit");
    auto* current = new QGridLayout;
    current->addWidget(whiteLabel("Ingredient Name:", area), 0, 0);
    current->addWidget(DBTextIngredientName, 0, 1, 1, 3);
    current->addWidget(whiteLabel("Quantity:", area), 1, 0);
    current->addWidget(DBTextQuantity, 1, 1);
    current->addWidget(whiteLabel("Unit:", area), 1, 2);
    current->addWidget(DBTextUnit, 1, 3);
    current->addWidget(whiteLabel("Equivalent Ingredient Name:", area), 2, 0);
    current->addWidget(DBTextFoodDesc, 2, 1, 1, 3);
    current->addWidget(whiteLabel("Quantity:", area), 3, 0);
    current->addWidget(DBTextNdbQuantity, 3, 1);
    current->addWidget(whiteLabel("Unit:", area), 3, 2);
    auto* unitBox = new QHBoxLayout;
    unitBox->addWidget(DBTextNdbUnit);
    unitBox->addWidget(lblUnit);
    unitBox->addStretch(1);
    current->addLayout(unitBox, 3, 3);
    current->setColumnStretch(1, 1);
    current->setColumnStretch(3, 1);

    // Navigation and position.
    btnFirst = navLink("First Ingredient", "btnFirst", area);
    btnPrior = navLink("<< Prior", "btnPrior", area);
    btnNext = navLink("Next >>", "btnNext", area);
    btnLast = navLink("Last Ingredient", "btnLast", area);
    lblRecordMonitor = whiteLabel("Record(0/0) Linked:", area);
    lblRecordMonitor->setObjectName("lblRecordMonitor");
    DBTextLinked = new ui::DBText(rows, "Linked", area);
    DBTextLinked->setObjectName("DBTextLinked");
    QFont bold = DBTextLinked->font();
    bold.setBold(true);
    DBTextLinked->setFont(bold);
    auto* nav = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(btnFirst), static_cast<QWidget*>(btnPrior),
                       static_cast<QWidget*>(lblRecordMonitor), static_cast<QWidget*>(DBTextLinked),
                       static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnLast)})
        nav->addWidget(w);
    nav->insertStretch(2, 1);
    nav->insertStretch(5, 1);
    btnFirst->setAutoDefault(false);
    connect(btnFirst, &QPushButton::clicked, this, slotGuard([this] { btnFirstClick(); }));
    connect(btnPrior, &QPushButton::clicked, this, slotGuard([this] { btnPriorClick(); }));
    connect(btnNext, &QPushButton::clicked, this, slotGuard([this] { btnNextClick(); }));
    connect(btnLast, &QPushButton::clicked, this, slotGuard([this] { btnLastClick(); }));

    auto* help = whiteLabel(
        "Select the food from the left List, set the measure requied  and then click the update "
        "button to link it.",
        area, true);

    // The food list and its choice menu.
    DBGridFoods = new ui::DBGrid(context.foods.qryFoodDescDisplay, {{"Desc", "Desc"}}, area);
    DBGridFoods->setObjectName("DBGridFoods");
    DBGridFoods->horizontalHeader()->hide();
    // The names are long: the one column takes the whole width of the list.
    DBGridFoods->horizontalHeader()->setStretchLastSection(true);
    SpeedButton1 = new QPushButton("click here to seach for food", area);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setAutoDefault(false);
    PopupMenuFoods = new QMenu(this);
    mnuDisplayAllFoods = PopupMenuFoods->addAction("Display All Foods");
    mnuDisplayByFoodGroup = PopupMenuFoods->addAction("Display by Food Group");
    mnuSimpleSearch = PopupMenuFoods->addAction("Simple Search");
    mnuAdvancedSearch = PopupMenuFoods->addAction("Advanced Search");
    connect(mnuDisplayAllFoods, &QAction::triggered, this,
            slotGuard([this] { DisplayAllFoodsClick(); }));
    connect(mnuDisplayByFoodGroup, &QAction::triggered, this,
            slotGuard([this] { DisplayByFoodGroupClick(); }));
    connect(mnuSimpleSearch, &QAction::triggered, this, slotGuard([this] { SimpleSearchClick(); }));
    connect(mnuAdvancedSearch, &QAction::triggered, this,
            slotGuard([this] { AdvancedSearchClick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        PopupMenuFoods->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height())));
    });
    auto* foodsColumn = new QVBoxLayout;
    foodsColumn->addWidget(SpeedButton1);
    foodsColumn->addWidget(DBGridFoods, 1);

    // The measure setting and the link buttons.
    auto* measure = new QGroupBox("Measure Setting", area);
    measure->setObjectName("PanelMeasure");
    measure->setStyleSheet("QGroupBox { color: white; font-weight: bold; }");
    rdByMeasure = new QRadioButton("By Measure", measure);
    rdByMeasure->setObjectName("rdByMeasure");
    rdInGram = new QRadioButton("In Grams", measure);
    rdInGram->setObjectName("rdInGram");
    rdByMeasure->setChecked(true);
    colour(rdByMeasure, QPalette::WindowText, Qt::white);
    colour(rdInGram, QPalette::WindowText, Qt::white);
    ComboBoxMeasures = new QComboBox(measure);
    ComboBoxMeasures->setObjectName("ComboBoxMeasures");
    EditAmount = new QLineEdit(measure);
    EditAmount->setObjectName("EditAmount");
    LabelAmountIngram = value(new QLabel("Amount (g): ", measure));
    LabelAmountIngram->setObjectName("LabelAmountIngram");
    auto* m = new QGridLayout(measure);
    m->addWidget(rdByMeasure, 0, 0);
    m->addWidget(ComboBoxMeasures, 0, 1);
    m->addWidget(rdInGram, 1, 0);
    m->addWidget(whiteLabel("Quantity:", measure), 2, 0);
    m->addWidget(EditAmount, 2, 1);
    m->addWidget(LabelAmountIngram, 3, 0, 1, 2);
    connect(rdByMeasure, &QRadioButton::clicked, this, slotGuard([this] { rdByMeasureClick(); }));
    connect(rdInGram, &QRadioButton::clicked, this, slotGuard([this] { rdInGramClick(); }));
    connect(EditAmount, &QLineEdit::textChanged, this, slotGuard([this] { RecomputeGrams(); }));
    connect(ComboBoxMeasures, &QComboBox::currentIndexChanged, this,
            slotGuard([this] { RecomputeGrams(); }));

    btnAddLinkIngredient = skinnedButton(area, img.ImgLinkUp, img.imgLinkDown, img.ImgLinkOver,
                                         "Add/Update Ingredient Link", "btnAddLinkIngredient");
    GraphicButton1 = skinnedButton(area, img.ImgRemoveUp, img.ImgRemoveDown, img.ImgRemoveOver,
                                   "Remove Ingredient Link", "GraphicButton1");
    btnAddLinkIngredient->OnClick = [this] { btnAddLinkIngredientClick(); };
    GraphicButton1->OnClick = [this] { GraphicButton1Click(); };
    auto* linkButtons = new QHBoxLayout;
    linkButtons->addWidget(btnAddLinkIngredient);
    linkButtons->addWidget(whiteLabel("Add/Update Ingredient Link", area));
    linkButtons->addStretch(1);
    linkButtons->addWidget(GraphicButton1);
    linkButtons->addWidget(whiteLabel("Remove Ingredient Link", area));

    // Suggestions for the current ingredient, and linking all the sure ones at once.
    ListSuggestions = new QListWidget(area);
    ListSuggestions->setObjectName("ListSuggestions");
    ListSuggestions->setWordWrap(true);
    ListSuggestions->setMaximumHeight(90);
    connect(ListSuggestions, &QListWidget::itemClicked, this,
            slotGuard([this] { SuggestionClick(ListSuggestions->currentRow()); }));
    LabelSuggestionWhy = value(new QLabel(area));
    LabelSuggestionWhy->setObjectName("LabelSuggestionWhy");
    LabelSuggestionWhy->setWordWrap(true);
    connect(ListSuggestions, &QListWidget::currentRowChanged, this,
            [this](int row) { ShowSuggestionWhy(row); });
    btnLinkAllSuggested = new QPushButton("Link All Suggested", area);
    btnLinkAllSuggested->setObjectName("btnLinkAllSuggested");
    btnLinkAllSuggested->setAutoDefault(false);
    connect(btnLinkAllSuggested, &QPushButton::clicked, this,
            slotGuard([this] { btnLinkAllSuggestedClick(); }));
    auto* suggestedRow = new QHBoxLayout;
    suggestedRow->addWidget(whiteLabel("Suggested foods (click one to link it):", area));
    suggestedRow->addStretch(1);
    suggestedRow->addWidget(btnLinkAllSuggested);

    auto* right = new QVBoxLayout;
    right->addWidget(help);
    right->addLayout(suggestedRow);
    right->addWidget(ListSuggestions);
    right->addWidget(LabelSuggestionWhy);
    right->addWidget(measure);
    right->addLayout(linkButtons);
    right->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(foodsColumn, 3);
    lower->addLayout(right, 2);

    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(10, 8, 10, 4);
    outer->addLayout(current);
    outer->addLayout(nav);
    outer->addLayout(lower, 1);
    outer->addSpacing(kOkRowHeight);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();

    // The measures follow the food list only while the dialog is open: the gram weight they
    // choose is the food module's, which the main window's measure box shows otherwise.
    foodListSub_ = context.foods.onFoodListChanged([this] {
        if (isVisible()) RefreshMeasures();
    });
    weightSub_ = context.foods.tblWeightDisplay.subscribe([this](db::CursorEvent e) {
        if (e == db::CursorEvent::DataChanged && isVisible()) RefreshMeasures();
    });
}

db::Cursor& TDialogRecipeIngredientLink::ingredients() const {
    return context_.recipes.tblRecipeIngredientsAddEditOnly;
}

void TDialogRecipeIngredientLink::tell(const QString& text) {
    context_.services.message(QApplication::applicationDisplayName(), text, ui::Button::Ok,
                              ui::Icon::Information);
}

void TDialogRecipeIngredientLink::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    ShowPosition(); // the measures of the food the list shows now
    // A link starts from the food list, as the help beside it says; typing finds a food there.
    DBGridFoods->setFocus(Qt::OtherFocusReason);
}

void TDialogRecipeIngredientLink::Start() {
    ingredients().first();
    ShowPosition();
}

void TDialogRecipeIngredientLink::ShowPosition() {
    const db::Cursor& rows = ingredients();
    lblRecordMonitor->setText(QString::asprintf(
        "Record(%d/%d) Linked:", rows.isEmpty() ? 0 : rows.currentIndex() + 1, rows.recordCount()));
    RefreshMeasures();
    ShowLinked();
    ShowUnitMode();
    RefreshSuggestions();
}

FoodSuggester& TDialogRecipeIngredientLink::suggester() {
    if (!suggester_)
        suggester_ = std::make_unique<RememberingSuggester>(context_.foods.database().connection());
    return suggester_->suggester();
}

IngredientLine TDialogRecipeIngredientLink::currentLine() const {
    const db::Cursor& rows = ingredients();
    return {rows.value("Ingredient Name").asText(), rows.value("Quantity").asDouble(),
            rows.value("Unit").asText()};
}

void TDialogRecipeIngredientLink::RefreshSuggestions() {
    ListSuggestions->clear();
    suggestions_.clear();
    if (ingredients().isEmpty()) return;
    const IngredientLine line = currentLine();
    suggestions_ = suggester().suggest(line, 3);
    for (const auto& f : suggestions_)
        ListSuggestions->addItem(
            QString::fromStdString(f.description + " \u2014 " + f.amountText(line)));
    // The first is preselected, not linked: the user sees why before taking it.
    if (!suggestions_.empty()) ListSuggestions->setCurrentRow(0);
    ShowSuggestionWhy(ListSuggestions->currentRow());
}

void TDialogRecipeIngredientLink::ShowSuggestionWhy(int row) {
    if (row < 0 || row >= static_cast<int>(suggestions_.size())) {
        LabelSuggestionWhy->clear();
        return;
    }
    const auto& f = suggestions_[static_cast<std::size_t>(row)];
    LabelSuggestionWhy->setText(
        QString::fromStdString((f.confident ? "Sure: " : "Check: ") + f.why));
}

void TDialogRecipeIngredientLink::SuggestionClick(int index) {
    if (ingredients().isEmpty() || index < 0 || index >= static_cast<int>(suggestions_.size()))
        return;
    auto link = suggestions_[static_cast<std::size_t>(index)].link(currentLine());
    if (!link) {
        tell("The food has no measure for this unit, Please choose the food from the list and set "
             "its measure");
        return;
    }
    // A click is the user's choice; a preselected suggestion never clicked is not.
    if (!context_.recipes.ChooseStagedLink(*link)) return;
    ShowLinked();
    ShowUnitMode();
}

void TDialogRecipeIngredientLink::btnLinkAllSuggestedClick() {
    db::Cursor& rows = ingredients();
    if (rows.isEmpty()) return;
    const int keep = rows.currentIndex();
    AutolinkCount count;
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.moveTo(i);
        if (rows.value("Linked").asText() == "YES") continue;
        const IngredientLine line = currentLine();
        auto best = suggester().suggest(line, 1);
        if (best.empty() || !best.front().confident) {
            ++count.left;
            continue;
        }
        // A suggestion whose amount the store refuses is told and left for the user.
        if (context_.recipes.LinkStagedIngredient(best.front().link(line)))
            ++count.linked;
        else
            ++count.left;
    }
    rows.moveTo(keep);
    ShowPosition();
    tell(QString::fromStdString(count.message()));
}

void TDialogRecipeIngredientLink::RefreshMeasures() {
    {
        const QSignalBlocker block(ComboBoxMeasures);
        ComboBoxMeasures->clear();
        measures_.clear();
        if (context_.foods.qryFoodDescDisplay.isOpen() &&
            !context_.foods.qryFoodDescDisplay.isEmpty())
            measures_ = context_.foods.GetFoodMeasures();
        for (const auto& m : measures_)
            ComboBoxMeasures->addItem(QString::fromStdString(m.Description));
    }
    if (!measures_.empty()) {
        const QSignalBlocker block(ComboBoxMeasures);
        ComboBoxMeasures->setCurrentIndex(0);
    }
    if (!measures_.empty()) RecomputeGrams();
}

void TDialogRecipeIngredientLink::RecomputeGrams() {
    const double amount = readTypedAmount(EditAmount->text()).value_or(0.0);
    if (rdByMeasure->isChecked()) {
        QString label = "Amount (g): ";
        const int index = ComboBoxMeasures->currentIndex();
        if (index >= 0 && index < static_cast<int>(measures_.size())) {
            // The food module's list is the one SelectMeasure picks from: make it this food's.
            context_.foods.GetFoodMeasures();
            LinkGrams = context_.foods.SelectMeasure(index, amount);
        }
        if (!EditAmount->text().isEmpty() && LinkGrams != 0.0)
            label += QString::number(LinkGrams, 'g', 15);
        LabelAmountIngram->setText(label);
    } else {
        LabelAmountIngram->setText(QString());
        LinkGrams = amount;
    }
}

void TDialogRecipeIngredientLink::rdByMeasureClick() {
    rdByMeasure->setChecked(true);
    colour(rdByMeasure, QPalette::WindowText, Qt::white);
    colour(rdInGram, QPalette::WindowText, Qt::white);
    ComboBoxMeasures->setEnabled(true);
    colour(ComboBoxMeasures, QPalette::Base, Qt::white);
    colour(ComboBoxMeasures, QPalette::Button, Qt::white);
    RecomputeGrams();
}

void TDialogRecipeIngredientLink::rdInGramClick() {
    rdInGram->setChecked(true);
    ComboBoxMeasures->setEnabled(false);
    colour(ComboBoxMeasures, QPalette::Base, kDisabledBox);
    colour(ComboBoxMeasures, QPalette::Button, kDisabledBox);
    RecomputeGrams();
}

void TDialogRecipeIngredientLink::ShowLinked() {
    const bool linked = !ingredients().isEmpty() && ingredients().value("Linked").asText() == "YES";
    colour(DBTextLinked, QPalette::WindowText, linked ? kYes : kNo);
}

void TDialogRecipeIngredientLink::ShowUnitMode() {
    const bool grams = !ingredients().isEmpty() && ingredients().value("NDB_ByGram").asBool();
    DBTextNdbUnit->setVisible(!grams);
    lblUnit->setVisible(grams);
}

void TDialogRecipeIngredientLink::move(void (db::Cursor::*step)()) {
    db::Cursor& rows = ingredients();
    if (rows.isEmpty()) return;
    (rows.*step)();
    ShowPosition();
}

void TDialogRecipeIngredientLink::btnFirstClick() {
    move(&db::Cursor::first);
}
void TDialogRecipeIngredientLink::btnPriorClick() {
    move(&db::Cursor::prior);
}
void TDialogRecipeIngredientLink::btnNextClick() {
    move(&db::Cursor::next);
}
void TDialogRecipeIngredientLink::btnLastClick() {
    move(&db::Cursor::last);
}

void TDialogRecipeIngredientLink::btnAddLinkIngredientClick() {
    db::Cursor& foods = context_.foods.qryFoodDescDisplay;
    if (ingredients().isEmpty()) return;
    // Without a food there is nothing to link to; a link to no food would read as unlinked
    // with a weight nobody chose.
    if (!foods.isOpen() || foods.isEmpty()) {
        tell("There is no food in the list to link to, Please choose a food from the list first");
        return;
    }
    // A measure link of a food without measures would store the weight of another food's.
    if (rdByMeasure->isChecked() && measures_.empty()) {
        tell("This food has no measures, Please select \"In Grams\" and enter the weight in grams");
        return;
    }
    const bool inGrams = rdInGram->isChecked();
    // An empty box, a sign, hexadecimal or an amount no recipe can hold links nothing.
    // Fractions as the importer reads them ("1/2", "1 1/2", "½"); other text is read, or
    // refused, in the store's one way. A quantity of 0 would link 0 g that looks like a link.
    AmountReading amount{readTypedAmount(EditAmount->text()), {}};
    if (!amount.value)
        amount = readAmount(inGrams ? "Grams" : "Quantity", EditAmount->text().toStdString());
    if (!amount.value) {
        tell(QString::fromStdString(amount.refusal));
        return;
    }
    if (!(*amount.value > 0)) {
        tell("Please enter a quantity above 0, such as 2, 0.5, 1/2, 1 1/2 or \u00BD");
        return;
    }
    const std::int64_t food = foods.value("NDB_No").asInt();
    std::optional<IngredientLink> link =
        inGrams
            ? context_.recipes.GramsLink(food, *amount.value)
            : context_.recipes.MeasureLink(food, ComboBoxMeasures->currentIndex(), *amount.value);
    if (!link) return;
    // The measure shown stays the ingredient's measure, in grams too.
    for (const auto& m : measures_) {
        if (QString::fromStdString(m.Description) == ComboBoxMeasures->currentText()) {
            link->weightId = m.WeightID;
            break;
        }
    }
    if (!context_.recipes.ChooseStagedLink(*link)) return;
    ShowLinked();
    ShowUnitMode();
    EditAmount->clear();
}

void TDialogRecipeIngredientLink::GraphicButton1Click() {
    if (ingredients().isEmpty()) return;
    context_.recipes.LinkStagedIngredient(std::nullopt);
    ShowLinked();
    ShowUnitMode();
}

void TDialogRecipeIngredientLink::DisplayAllFoodsClick() {
    context_.foods.ShowAllFoods();
}

void TDialogRecipeIngredientLink::DisplayByFoodGroupClick() {
    TDialogFoodGroups& groups = *context_.dialogs.DialogFoodGroups;
    const CategoryPickerScope picking(groups);
    if (context_.services.showModal(groups) != ui::ModalResult::Ok) return;
    if (context_.foods.tblFoodGroups.isEmpty()) return;
    context_.foods.ShowFoodsOfGroup(context_.foods.tblFoodGroups.value("FdGrp_Desc").asText());
}

void TDialogRecipeIngredientLink::SimpleSearchClick() {
    if (context_.services.showModal(*context_.dialogs.DialogFoodSimpleSearch) !=
        ui::ModalResult::Ok)
        return;
    context_.foods.RunSimpleSearch(context_.foods.tblSimpleSearch.value("Keyword").asText());
}

void TDialogRecipeIngredientLink::AdvancedSearchClick() {
    TFormTemplateDialog& list = *context_.dialogs.DialogFoodAdvancedSearchList;
    ui::ModalResult result = ui::ModalResult::Cancel;
    std::string name;
    // What the list changed is written or dropped here, as one edit, not left for later; a
    // write that fails is told and the list comes back as it was left.
    for (;;) {
        try {
            result = context_.services.showModal(list);
        } catch (...) {
            context_.foods.EndAdvancedSearchEdit(EditEnd::Cancel);
            throw;
        }
        name = context_.foods.tblAdvancedSearch.isEmpty()
                   ? std::string()
                   : context_.foods.tblAdvancedSearch.value("S_NAME").asText();
        try {
            context_.foods.EndAdvancedSearchEdit(result == ui::ModalResult::Ok ? EditEnd::Ok
                                                                               : EditEnd::Cancel);
            break;
        } catch (const std::exception& e) {
            TellNothingSaved(context_.services, e);
        }
    }
    if (result == ui::ModalResult::Ok && !name.empty()) context_.foods.RunAdvancedSearch(name);
}

} // namespace cookvale
