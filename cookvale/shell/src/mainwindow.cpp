// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include "ui/cursormodel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace cookvale {

namespace {

QTableView* grid(db::Cursor& cursor, std::vector<ui::CursorModel::Column> columns, QWidget* parent) {
    auto* view = new QTableView(parent);
    auto* model = new ui::CursorModel(cursor, std::move(columns), view);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setAlternatingRowColors(true);
    model->follow(view->selectionModel());
    return view;
}

QWidget* titled(const QString& title, QWidget* content) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("<b>" + title + "</b>");
    layout->addWidget(label);
    layout->addWidget(content);
    return box;
}

} // namespace

TFormMain::TFormMain(TDataModuleFoods& foods, TDataModuleRecipes& recipes)
    : foods_(foods), recipes_(recipes) {
    setWindowTitle("Cookvale");
    auto* tabs = new QTabWidget(this);
    tabs->addTab(recipesPage(), "Recipes");
    tabs->addTab(foodsPage(), "Foods");
    setCentralWidget(tabs);
    resize(1100, 720);
    foodListSub_ = foods_.onFoodListChanged([this] { rebuildMeasures(); });
    rebuildMeasures();
}

QWidget* TFormMain::recipesPage() {
    recipes_.ShowAllRecipes();
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(titled("Recipes", grid(recipes_.qryRecipeDescDisplay,
                                            {{"Recipe Name", {}}, {"CuisineDesc", "Cuisine"}}, split)));
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(titled("Ingredients",
                            grid(recipes_.tblRecipeIngredientsDisplay,
                                 {{"Quantity", {}}, {"Unit", {}}, {"Ingredient Name", {}}, {"NDB_FoodDesc", "Linked food"}},
                                 right)));
    right->addWidget(titled("Nutrients", grid(recipes_.tblRecipeNutrDisplay,
                                              {{"NutrDesc", {}}, {"Nutr_Val", "Total"}, {"Serve_Val", "Per Serve"},
                                               {"Units", {}}},
                                              right)));
    split->addWidget(right);
    split->setStretchFactor(1, 2);
    return split;
}

QWidget* TFormMain::foodsPage() {
    foods_.ShowAllFoods();
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(titled("Foods", grid(foods_.qryFoodDescDisplay, {{"Desc", "Food"}}, split)));
    auto* right = new QWidget;
    auto* layout = new QVBoxLayout(right);
    auto* row = new QHBoxLayout;
    amount_ = new QDoubleSpinBox(right);
    amount_->setRange(0, 100000);
    amount_->setDecimals(2);
    amount_->setValue(1);
    measures_ = new QComboBox(right);
    measures_->setMinimumWidth(260);
    row->addWidget(new QLabel("Amount:"));
    row->addWidget(amount_);
    row->addWidget(measures_, 1);
    layout->addLayout(row);
    layout->addWidget(grid(foods_.tblNutrDataDisplay,
                           {{"NutrDesc", {}}, {"Nutr_Val", {}}, {"ValPerMeasure", "Per Measure"}, {"Units", {}}},
                           right));
    connect(measures_, &QComboBox::currentIndexChanged, this, [this] { measureChanged(); });
    connect(amount_, &QDoubleSpinBox::valueChanged, this, [this] { measureChanged(); });
    split->addWidget(right);
    split->setStretchFactor(1, 2);
    return split;
}

void TFormMain::rebuildMeasures() {
    if (!measures_) return;
    QSignalBlocker block(measures_);
    measures_->clear();
    for (const auto& m : foods_.GetFoodMeasures()) measures_->addItem(QString::fromStdString(m.Description));
    measureChanged();
}

void TFormMain::measureChanged() {
    if (measures_->currentIndex() >= 0) foods_.SelectMeasure(measures_->currentIndex(), amount_->value());
    foods_.tblNutrDataDisplay.refresh();
}

} // namespace cookvale
