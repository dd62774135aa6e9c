// SPDX-License-Identifier: MIT
// The two navigation trees of the main window: their fixed node texts, how their child lists
// are made, partial rebuilds that keep a remembered node valid, and how nodes are drawn.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace cookvale::nav {

// Node texts. Nodes are told apart by these texts (and their parent's), exactly.
inline const QString kFoodGroups = QStringLiteral("Food Groups");
inline const QString kNewFoodGroup = QStringLiteral("New Food Group");
inline const QString kEditFoodGroups = QStringLiteral("Edit Food Groups");
inline const QString kViewAllFoods = QStringLiteral("View All Foods");
inline const QString kSimpleSearch = QStringLiteral("Simple Search");
inline const QString kAdvancedSearch = QStringLiteral("Advanced Search");
inline const QString kNewSearch = QStringLiteral("New Search");
inline const QString kClearSearchHistory = QStringLiteral("Clear Search History");
inline const QString kEditAdvancedSearch = QStringLiteral("Edit Advanced Search");
inline const QString kCuisines = QStringLiteral("Cuisines");
inline const QString kNewCuisine = QStringLiteral("New Cuisine");
inline const QString kEditCuisines = QStringLiteral("Edit Cuisines");
inline const QString kRecipesTypes = QStringLiteral("Recipes Types");
inline const QString kNewRecipeType = QStringLiteral("New Recipe Type");
inline const QString kEditRecipeType = QStringLiteral("Edit Recipe Type");
inline const QString kViewAllRecipes = QStringLiteral("View All Recipes");

// Child lists, in tree order. A root over a table's rows: its two commands, then the rows.
QStringList editedChildren(const QString& newNode, const QString& editNode,
                           const std::vector<std::string>& names);
// "Clear Search History" only while there is a history.
QStringList simpleSearchChildren(const std::vector<std::string>& keywordsNewestFirst);

QTreeWidgetItem* addRoot(QTreeWidget& tree, const QString& text, const QStringList& children = {});

// Replaces the children of root without running any node action. A current node that goes
// with the old children leaves the root current; `remembered`, when it was one of them, is
// moved to the new child of the same text (or to the root), so it never dangles.
void replaceChildren(QTreeWidget& tree, QTreeWidgetItem& root, const QStringList& children,
                     QTreeWidgetItem*& remembered);

// The first child of root with this text, or nullptr.
QTreeWidgetItem* childNamed(const QTreeWidgetItem& root, const QString& text);

// How a node is drawn: roots navy, "New ..." nodes green, "Edit ..." and the history command
// purple, all bold; every other node in the tree's normal look.
struct NodeLook {
    bool bold = false;
    QColor colour; // invalid: the tree's own colour
};
NodeLook nodeLook(const QString& text, bool isRoot);

// Draws both trees by nodeLook; while a node is selected in the focused tree, the system's
// selection colours win over the node's colour.
class NodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Public so the look can be checked without painting.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A navigation tree. A node's action runs inside the mouse press that selects it, and may
// open a dialog and select another node; Qt then ends the press by selecting the row that was
// pressed. The tree puts the selection back on the node that is current afterwards, so the
// highlighted node is always the one whose list is shown.
class NavigationTree : public QTreeWidget {
public:
    explicit NavigationTree(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    int changes_ = 0; // current-node changes so far
};

} // namespace cookvale::nav
