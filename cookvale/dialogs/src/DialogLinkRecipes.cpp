// SPDX-License-Identifier: MIT
#include "dialogs/DialogLinkRecipes.h"

#include "controls/eventguard.h"
#include "dialogparts.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace cookvale {

namespace {

QString lineText(const ReviewLine& r) {
    std::string q;
    if (r.line.quantity > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g ", r.line.quantity);
        q = buf;
    }
    return QString::fromStdString(r.recipeName + ": " + q +
                                  (r.line.unit.empty() ? std::string() : r.line.unit + " ") +
                                  r.line.name);
}

QString suggestionText(const FoodSuggestion& f, const IngredientLine& line) {
    return QString::fromStdString(f.description + " \u2014 " + f.amountText(line) + " (" + f.why +
                                  ")");
}

} // namespace

TDialogLinkRecipes::TDialogLinkRecipes(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogLinkRecipes");
    setTitle("Link Recipes");
    resize(760, 540);
    QWidget* area = clientArea();

    LabelLinkCount = whiteLabel(QString(), area, true);
    LabelLinkCount->setObjectName("LabelLinkCount");
    TreeReview = new QTreeWidget(area);
    TreeReview->setObjectName("TreeReview");
    TreeReview->setHeaderLabels({"Lines left to check (click a food, then Link)"});
    TreeReview->header()->setStretchLastSection(true);
    connect(TreeReview, &QTreeWidget::itemDoubleClicked, this,
            slotGuard([this] { btnAcceptClick(); }));
    // Enter on a line or a food links it, as a double click does; the dialog would take the key.
    new EventHook(TreeReview, [this](QEvent* e) {
        if (!isKey(e, {Qt::Key_Return, Qt::Key_Enter})) return false;
        btnAcceptClick();
        return true;
    });

    EditOtherFood = new QLineEdit(area);
    EditOtherFood->setObjectName("EditOtherFood");
    EditOtherFood->setPlaceholderText("words of another food, e.g. \"wheat flour\"");
    btnFindFood = new QPushButton("Find Other Food", area);
    btnFindFood->setObjectName("btnFindFood");
    btnFindFood->setAutoDefault(false);
    btnAccept = new QPushButton("Link and Remember", area);
    btnAccept->setObjectName("btnAccept");
    btnAccept->setAutoDefault(false);
    connect(btnFindFood, &QPushButton::clicked, this, slotGuard([this] { btnFindFoodClick(); }));
    connect(btnAccept, &QPushButton::clicked, this, slotGuard([this] { btnAcceptClick(); }));
    auto* actions = new QHBoxLayout;
    actions->addWidget(EditOtherFood, 1);
    actions->addWidget(btnFindFood);
    actions->addWidget(btnAccept);

    ListChoices = new QListWidget(area);
    ListChoices->setObjectName("ListChoices");
    ListChoices->setMaximumHeight(110);
    btnForget = new QPushButton("Forget Choice", area);
    btnForget->setObjectName("btnForget");
    btnForget->setAutoDefault(false);
    connect(btnForget, &QPushButton::clicked, this, slotGuard([this] { btnForgetClick(); }));
    auto* choicesRow = new QHBoxLayout;
    choicesRow->addWidget(whiteLabel("Remembered choices (used first for the same line):", area));
    choicesRow->addStretch(1);
    choicesRow->addWidget(btnForget);

    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(10, 8, 10, 4);
    outer->addWidget(LabelLinkCount);
    outer->addWidget(TreeReview, 1);
    outer->addLayout(actions);
    outer->addLayout(choicesRow);
    outer->addWidget(ListChoices);
    outer->addSpacing(kOkRowHeight);
    if (BtnOk) BtnOk->raise();
    if (BtnCancel) BtnCancel->raise();
}

TDialogLinkRecipes::~TDialogLinkRecipes() = default;

void TDialogLinkRecipes::tell(const QString& text) {
    context_.services.message(QApplication::applicationDisplayName(), text, ui::Button::Ok,
                              ui::Icon::Information);
}

void TDialogLinkRecipes::Start() {
    if (!linking_)
        linking_ = std::make_unique<RememberingSuggester>(context_.foods.database().connection());
    auto result = LinkCollection(context_.recipes, linking_->suggester(), false);
    review_ = std::move(result.review);
    LabelLinkCount->setText(QString::fromStdString(result.count.message()));
    ShowReview();
    ShowChoices();
}

void TDialogLinkRecipes::ShowReview() {
    TreeReview->clear();
    for (const auto& r : review_) {
        auto* item = new QTreeWidgetItem(TreeReview, {lineText(r)});
        if (r.suggestions.empty())
            new QTreeWidgetItem(item, {"no food found: type the words of one below"});
        for (const auto& f : r.suggestions) new QTreeWidgetItem(item, {suggestionText(f, r.line)});
        item->setExpanded(true);
    }
    if (TreeReview->topLevelItemCount() > 0)
        TreeReview->setCurrentItem(TreeReview->topLevelItem(0));
}

void TDialogLinkRecipes::ShowChoices() {
    ListChoices->clear();
    choices_ = linking_ ? linking_->memory().all() : std::vector<RememberedChoice>{};
    for (const auto& c : choices_)
        ListChoices->addItem(QString::fromStdString(c.wording + " \u2192 " + c.description));
}

int TDialogLinkRecipes::selectedLine() const {
    const QTreeWidgetItem* item = TreeReview->currentItem();
    if (!item) return -1;
    if (item->parent()) item = item->parent();
    return TreeReview->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

void TDialogLinkRecipes::btnAcceptClick() {
    const int line = selectedLine();
    if (line < 0) return;
    const QTreeWidgetItem* item = TreeReview->currentItem();
    // A line itself stands for its first food.
    const int choice =
        item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item)) : 0;
    Accept(line, choice);
}

void TDialogLinkRecipes::Accept(int line, int choice) {
    if (line < 0 || line >= static_cast<int>(review_.size())) return;
    ReviewLine& r = review_[static_cast<std::size_t>(line)];
    if (choice < 0 || choice >= static_cast<int>(r.suggestions.size())) {
        tell("No food is suggested for this line, Please type the words of one and click "
             "\"Find Other Food\"");
        return;
    }
    const auto link = r.suggestions[static_cast<std::size_t>(choice)].link(r.line);
    if (!link) {
        tell("The food has no weight for this line's unit, Please pick another food or link "
             "this line in the recipe wizard");
        return;
    }
    if (!context_.recipes.LinkStoredIngredient(r.recipe, r.position, *link)) return;
    linking_->memory().remember(r.line, *link);
    review_.erase(review_.begin() + line);
    ShowReview();
    ShowChoices();
    if (line < TreeReview->topLevelItemCount())
        TreeReview->setCurrentItem(TreeReview->topLevelItem(line));
}

void TDialogLinkRecipes::btnFindFoodClick() {
    const int line = selectedLine();
    const std::string words = EditOtherFood->text().trimmed().toStdString();
    if (line < 0 || words.empty()) return;
    ReviewLine& r = review_[static_cast<std::size_t>(line)];
    // The line's own quantity and unit, with the words the user gave for the food.
    IngredientLine other{words, r.line.quantity, r.line.unit};
    auto found = linking_->suggester().suggest(other, 5);
    if (found.empty()) {
        tell(QString::fromStdString("No food matches \"" + words + "\""));
        return;
    }
    r.suggestions = std::move(found);
    ShowReview();
    TreeReview->setCurrentItem(TreeReview->topLevelItem(line)->child(0));
}

void TDialogLinkRecipes::btnForgetClick() {
    const int row = ListChoices->currentRow();
    if (row < 0 || row >= static_cast<int>(choices_.size())) return;
    linking_->memory().forget(choices_[static_cast<std::size_t>(row)].wording);
    ShowChoices();
}

} // namespace cookvale
