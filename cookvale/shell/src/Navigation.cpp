// SPDX-License-Identifier: MIT
#include "Navigation.h"

#include "controls/skinpalette.h"
#include "ui/dataaware.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace cookvale::nav {

namespace {

QStringList withNames(QStringList fixed, const std::vector<std::string>& names) {
    for (const auto& n : names) fixed << QString::fromStdString(n);
    return fixed;
}

} // namespace

QStringList editedChildren(const QString& newNode, const QString& editNode,
                           const std::vector<std::string>& names) {
    return withNames({newNode, editNode}, names);
}

QStringList simpleSearchChildren(const std::vector<std::string>& keywordsNewestFirst) {
    QStringList fixed{kNewSearch};
    if (!keywordsNewestFirst.empty()) fixed << kClearSearchHistory;
    return withNames(fixed, keywordsNewestFirst);
}

QTreeWidgetItem* addRoot(QTreeWidget& tree, const QString& text, const QStringList& children) {
    auto* root = new QTreeWidgetItem(&tree, QStringList{text});
    for (const auto& c : children) new QTreeWidgetItem(root, QStringList{c});
    return root;
}

QTreeWidgetItem* childNamed(const QTreeWidgetItem& root, const QString& text) {
    for (int i = 0; i < root.childCount(); ++i)
        if (root.child(i)->text(0) == text) return root.child(i);
    return nullptr;
}

void replaceChildren(QTreeWidget& tree, QTreeWidgetItem& root, const QStringList& children,
                     QTreeWidgetItem*& remembered) {
    const QSignalBlocker block(&tree);
    QTreeWidgetItem* current = tree.currentItem();
    const bool currentGoes = current && current->parent() == &root;
    const bool rememberedGoes = remembered && remembered->parent() == &root;
    const QString rememberedText = rememberedGoes ? remembered->text(0) : QString();
    const bool expanded = root.isExpanded();

    const auto old = root.takeChildren();
    qDeleteAll(old);
    for (const auto& c : children) new QTreeWidgetItem(&root, QStringList{c});
    root.setExpanded(expanded);

    if (currentGoes) tree.setCurrentItem(&root);
    if (rememberedGoes) {
        QTreeWidgetItem* again = childNamed(root, rememberedText);
        remembered = again ? again : &root;
    }
}

NodeLook nodeLook(const QString& text, bool isRoot) {
    if (isRoot) return {true, controls::skin::kPanelNavy};
    if (text == kNewSearch || text == kNewFoodGroup || text == kNewRecipeType ||
        text == kNewCuisine)
        return {true, QColor(0, 128, 0)};
    if (text == kEditFoodGroups || text == kClearSearchHistory || text == kEditAdvancedSearch ||
        text == kEditRecipeType || text == kEditCuisines)
        return {true, QColor(128, 0, 128)};
    return {};
}

void NodeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const NodeLook look =
        nodeLook(index.data(Qt::DisplayRole).toString(), !index.parent().isValid());
    if (look.bold) option->font.setBold(true);
    // The selected node is drawn in the selection's own colours, focused or not: a node's colour
    // on the selection colour would be hard to read.
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    if (look.colour.isValid() && !selected) {
        option->palette.setColor(QPalette::Text, look.colour);
        option->palette.setColor(QPalette::HighlightedText, look.colour);
    }
}

NavigationTree::NavigationTree(QWidget* parent) : QTreeWidget(parent) {
    // White on a deep blue, whether the tree has the focus or not: well over 4.5:1.
    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, QColor(0, 70, 140));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(p);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { ++changes_; });
}

void NavigationTree::mousePressEvent(QMouseEvent* e) {
    const int before = changes_;
    QTreeWidget::mousePressEvent(e);
    // A press that selected nothing (an expand arrow, empty space) leaves the view as it is.
    QTreeWidgetItem* current = currentItem();
    if (changes_ == before || !current || current == itemAt(e->position().toPoint())) return;
    // The action selected another node: highlight it and bring it into sight, which Qt does
    // not do while it handles a press. The current item stays, so no change event runs.
    setCurrentItem(current, 0, QItemSelectionModel::ClearAndSelect);
    scrollToItem(current);
}

// A node name cut by a narrow panel shows whole as a tooltip.
bool NavigationTree::viewportEvent(QEvent* e) {
    return ui::showCutText(*this, e) || QTreeWidget::viewportEvent(e);
}

} // namespace cookvale::nav
