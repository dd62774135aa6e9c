// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;

namespace cookvale {

class TDataModuleRecipes;

// The displayed recipe's totals taken apart: each ingredient's grams and share of energy,
// protein, fat, carbohydrate, sodium and one nutrient the user picks, and whether every
// ingredient is linked.
class RecipeBreakdownView : public QWidget {
    Q_OBJECT
public:
    explicit RecipeBreakdownView(TDataModuleRecipes& recipes, QWidget* parent = nullptr);

    void Refresh();

    QLabel* LabelCompleteness = nullptr;
    QComboBox* ComboBoxExtraNutrient = nullptr;
    QTableWidget* GridBreakdown = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TDataModuleRecipes& recipes_;
    std::vector<db::Cursor::Subscription> subs_;
    bool stale_ = true;
};

} // namespace cookvale
