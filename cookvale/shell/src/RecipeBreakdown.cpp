// SPDX-License-Identifier: MIT
#include "RecipeBreakdown.h"

#include "store/Databaserecipes.h"
#include "store/nutritioncheck.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cookvale {

namespace {

// Energy, protein, fat, carbohydrate and sodium.
const int kShown[] = {208, 203, 204, 205, 307};

} // namespace

RecipeBreakdownView::RecipeBreakdownView(TDataModuleRecipes& recipes, QWidget* parent)
    : QWidget(parent), recipes_(recipes) {
    setObjectName("RecipeBreakdown");
    LabelCompleteness = new QLabel(this);
    LabelCompleteness->setObjectName("LabelCompleteness");
    LabelCompleteness->setStyleSheet("QLabel { color: #a00000; font-weight: bold; }");
    ComboBoxExtraNutrient = new QComboBox(this);
    ComboBoxExtraNutrient->setObjectName("ComboBoxExtraNutrient");
    ComboBoxExtraNutrient->addItem("(none)", 0);
    for (const auto& [number, name] : NutrientsByName(recipes_.database().connection()))
        ComboBoxExtraNutrient->addItem(QString::fromStdString(name), number);
    GridBreakdown = new QTableWidget(this);
    GridBreakdown->setObjectName("GridBreakdown");
    GridBreakdown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridBreakdown->verticalHeader()->hide();
    GridBreakdown->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridBreakdown->horizontalHeader()->setStretchLastSection(true);

    // Rows as tight as the text, and the completeness and the choice on one line: in the
    // main window's opening size the table shows several ingredients, not one.
    GridBreakdown->verticalHeader()->setDefaultSectionSize(GridBreakdown->fontMetrics().height() +
                                                           4);
    GridBreakdown->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LabelCompleteness->setWordWrap(true);
    auto* pick = new QHBoxLayout;
    pick->setSpacing(6);
    pick->addWidget(LabelCompleteness, 2);
    pick->addWidget(new QLabel("Also show:", this));
    pick->addWidget(ComboBoxExtraNutrient, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(pick);
    layout->addWidget(GridBreakdown, 1);
    connect(ComboBoxExtraNutrient, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });

    // Follows the displayed recipe, but works only while it is in sight.
    auto follow = [this](db::CursorEvent) {
        stale_ = true;
        if (isVisible()) Refresh();
    };
    subs_.push_back(recipes_.qryRecipeDescDisplay.subscribe(follow));
    subs_.push_back(recipes_.tblRecipeIngredientsDisplay.subscribe(follow));
    subs_.push_back(recipes_.tblRecipeNutrDisplay.subscribe(follow));
}

void RecipeBreakdownView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (stale_) Refresh();
}

void RecipeBreakdownView::Refresh() {
    stale_ = false;
    GridBreakdown->clear();
    GridBreakdown->setRowCount(0);
    LabelCompleteness->clear();
    auto& q = recipes_.qryRecipeDescDisplay;
    if (!q.isOpen() || q.isEmpty()) return;
    auto& conn = recipes_.database().connection();
    const auto check = CheckRecipeNutrition(conn, q.value("R_ID").asInt());
    LabelCompleteness->setText(QString::fromStdString(check.completenessText()));

    std::vector<int> nutrients(std::begin(kShown), std::end(kShown));
    if (int extra = ComboBoxExtraNutrient->currentData().toInt();
        extra != 0 && std::find(nutrients.begin(), nutrients.end(), extra) == nutrients.end())
        nutrients.push_back(extra);
    QStringList headers = {"Ingredient", "Grams"};
    QStringList units;
    const auto definitions = NutrientDefinitions(conn, nutrients);
    for (std::size_t k = 0; k < nutrients.size(); ++k) {
        const auto& d = definitions[k];
        headers << (d ? QString::fromStdString(d->name) : QString::number(nutrients[k]));
        units << (d ? QString::fromStdString(d->units) : QString());
    }
    GridBreakdown->setColumnCount(static_cast<int>(headers.size()));
    GridBreakdown->setHorizontalHeaderLabels(headers);
    const int ingredientRows = static_cast<int>(check.shares.size());
    GridBreakdown->setRowCount(ingredientRows == 0 ? 0 : ingredientRows + 2);
    if (ingredientRows > 0) {
        // The totals of the linked ingredients, and the same per 100 g of the dish.
        GridBreakdown->setItem(ingredientRows, 0, new QTableWidgetItem("Total"));
        GridBreakdown->setItem(ingredientRows, 1,
                               new QTableWidgetItem(QString::number(check.linkedGrams, 'f', 1)));
        GridBreakdown->setItem(ingredientRows + 1, 0, new QTableWidgetItem("Per 100 g"));
        GridBreakdown->setItem(ingredientRows + 1, 1, new QTableWidgetItem("100.0"));
        for (std::size_t i = 0; i < nutrients.size(); ++i) {
            auto t = check.totals.find(nutrients[i]);
            const bool has = t != check.totals.end();
            const auto per100 = has ? check.per100g(t->second) : std::nullopt;
            const int col = static_cast<int>(i) + 2;
            const QString unit = " " + units[static_cast<int>(i)];
            GridBreakdown->setItem(
                ingredientRows, col,
                new QTableWidgetItem(has ? QString::number(t->second, 'f', 1) + unit : "-"));
            GridBreakdown->setItem(
                ingredientRows + 1, col,
                new QTableWidgetItem(per100 ? QString::number(*per100, 'f', 1) + unit : "-"));
        }
    }
    for (int row = 0; row < static_cast<int>(check.shares.size()); ++row) {
        const auto& s = check.shares[static_cast<std::size_t>(row)];
        GridBreakdown->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(s.name)));
        GridBreakdown->setItem(
            row, 1, new QTableWidgetItem(s.food ? QString::number(s.grams, 'f', 1) : "not linked"));
        for (std::size_t i = 0; i < nutrients.size(); ++i) {
            auto part = s.food ? check.shareOf(s, nutrients[i]) : std::nullopt;
            GridBreakdown->setItem(
                row, static_cast<int>(i) + 2,
                new QTableWidgetItem(part ? QString::number(*part * 100.0, 'f', 1) + "%" : "-"));
        }
    }
}

} // namespace cookvale
