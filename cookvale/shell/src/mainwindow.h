// SPDX-License-Identifier: MIT
#pragma once

#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"

#include <QMainWindow>

class QComboBox;
class QDoubleSpinBox;

namespace cookvale {

// The main window: the recipe list with the displayed recipe's details, and the food list
// with its nutrients per 100 g and per chosen measure.
class TFormMain : public QMainWindow {
public:
    TFormMain(TDataModuleFoods& foods, TDataModuleRecipes& recipes);

private:
    QWidget* recipesPage();
    QWidget* foodsPage();
    void rebuildMeasures();
    void measureChanged();

    TDataModuleFoods& foods_;
    TDataModuleRecipes& recipes_;
    QComboBox* measures_ = nullptr;
    QDoubleSpinBox* amount_ = nullptr;
    db::Cursor::Subscription foodListSub_;
};

} // namespace cookvale
