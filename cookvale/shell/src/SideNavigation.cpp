// SPDX-License-Identifier: MIT
#include "SideNavigation.h"

#include "Navigation.h"

#include "db/cursor.h"
#include "dialogs/MessagePrompt.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace cookvale {

ui::ModalResult showOrAbandon(ui::UiServices& services, QDialog& dialog,
                              const std::function<void()>& abandon) {
    try {
        return services.showModal(dialog);
    } catch (...) {
        abandon();
        throw;
    }
}

namespace {

QString text(const db::Cursor& c, const char* field) {
    return QString::fromStdString(c.value(field).asText());
}

// Sets `previous` to the tree's selection when the selection change it belongs to ends, also
// when its action fails.
class RememberSelection {
public:
    RememberSelection(QTreeWidget& tree, QTreeWidgetItem*& previous)
        : tree_(tree), previous_(previous) {}
    ~RememberSelection() { previous_ = tree_.currentItem(); }
    RememberSelection(const RememberSelection&) = delete;
    RememberSelection& operator=(const RememberSelection&) = delete;

private:
    QTreeWidget& tree_;
    QTreeWidgetItem*& previous_;
};

} // namespace

SideNavigation::SideNavigation(QTreeWidget& tree, QLabel& header, QTreeWidgetItem*& previous,
                               ui::UiServices& services, std::function<DialogSet&()> dialogs,
                               SideTable table)
    : tree_(tree), header_(header), previous_(previous), services_(services),
      dialogs_(std::move(dialogs)), table_(std::move(table)),
      searches_{nav::kAdvancedSearch,
                nav::kNewSearch,
                nav::kEditAdvancedSearch,
                "Advanced Search : ",
                table_.searchNode,
                [&s = table_.search]() -> const std::vector<std::string>& {
                    return s.GetAdvancedSearchNames();
                },
                [&s = table_.search](const std::string& name) { s.RunAdvancedSearch(name); },
                [&s = table_.search] { s.BeginNewAdvancedSearch(); },
                [&s = table_.search](EditEnd how) { s.EndAdvancedSearchEdit(how); },
                table_.search.tblAdvancedSearch,
                "S_NAME",
                table_.searchEditor,
                table_.searchList} {}

void SideNavigation::build() {
    const QSignalBlocker block(&tree_);
    tree_.clear();
    previous_ = nullptr;
    const auto rows = [](const EditedRoot& r) {
        return nav::editedChildren(r.newNode, r.editNode, r.names());
    };
    for (const EditedRoot& c : table_.categories) c.node = nav::addRoot(tree_, c.text, rows(c));
    table_.viewAllNode = nav::addRoot(tree_, table_.viewAll);
    table_.keywordNode =
        nav::addRoot(tree_, nav::kSimpleSearch,
                     nav::simpleSearchChildren(table_.search.GetSimpleSearchKeywords()));
    searches_.node = nav::addRoot(tree_, searches_.text, rows(searches_));
}

void SideNavigation::select(QTreeWidgetItem* node) {
    if (!node) return;
    // Selecting the selected node again is no change for the tree, but its action runs again.
    if (tree_.currentItem() == node)
        change(node);
    else
        tree_.setCurrentItem(node);
}

void SideNavigation::change(QTreeWidgetItem* node) {
    QTreeWidgetItem* const before = previous_;
    try {
        const RememberSelection remember(tree_, previous_);
        action(node);
    } catch (...) {
        QTreeWidgetItem* target = before && before != node ? before : table_.viewAllNode;
        if (target && target != node) {
            {
                const QSignalBlocker block(&tree_);
                tree_.setCurrentItem(target);
            }
            previous_ = target;
            try {
                action(target);
            } catch (...) {
                // The first error is the one the user is told about.
            }
        }
        throw;
    }
}

void SideNavigation::action(QTreeWidgetItem* node) {
    // The node may go away with a rebuild below: only its texts are used.
    const QString name = node->text(0);
    if (!node->parent()) {
        if (name == table_.viewAll) {
            table_.showAll();
            header_.setText(table_.viewAll);
        }
        return;
    }
    const QString parent = node->parent()->text(0);
    if (parent == nav::kSimpleSearch) {
        if (name == nav::kNewSearch)
            askKeyword();
        else if (name == nav::kClearSearchHistory)
            clearHistory();
        else {
            table_.search.RunSimpleSearch(name.toStdString());
            header_.setText("Simple Search : " + name);
        }
        return;
    }
    auto dispatch = [&](const EditedRoot& root) {
        if (parent != root.text) return false;
        if (name == root.newNode)
            addRow(root);
        else if (name == root.editNode)
            editRows(root);
        else {
            root.show(name.toStdString());
            header_.setText(root.header + name);
        }
        return true;
    };
    for (const EditedRoot& c : table_.categories)
        if (dispatch(c)) return;
    dispatch(searches_);
}

namespace {

// A root whose children already read as they should is left alone: its nodes, the current one
// and the user's expansions stay as they are.
void replaceChangedChildren(QTreeWidget& tree, QTreeWidgetItem& root, const QStringList& children,
                            QTreeWidgetItem*& remembered) {
    QStringList now;
    for (int i = 0; i < root.childCount(); ++i) now << root.child(i)->text(0);
    if (now != children) nav::replaceChildren(tree, root, children, remembered);
}

} // namespace

void SideNavigation::rebuild(const EditedRoot& root) {
    replaceChangedChildren(tree_, *root.node,
                           nav::editedChildren(root.newNode, root.editNode, root.names()),
                           previous_);
}

void SideNavigation::rebuildKeywords() {
    replaceChangedChildren(tree_, *table_.keywordNode,
                           nav::simpleSearchChildren(table_.search.GetSimpleSearchKeywords()),
                           previous_);
}

void SideNavigation::rebuildSearches() {
    rebuild(searches_);
}

void SideNavigation::rebuildCategories() {
    for (const EditedRoot& root : table_.categories) rebuild(root);
}

void SideNavigation::addRow(const EditedRoot& root) {
    root.begin();
    // A write that fails is told and the dialog comes back with what was typed.
    EditEnd end = EditEnd::Cancel;
    QString added;
    do {
        end = endOf(showOrAbandon(services_, root.editor(dialogs_()),
                                  [&root] { root.end(EditEnd::Cancel); }));
        added = text(root.table, root.nameField);
    } while (!ended(root, end));
    if (end == EditEnd::Ok) {
        rebuild(root);
        select(nav::childNamed(*root.node, added));
    } else {
        select(previous_);
    }
}

void SideNavigation::editRows(const EditedRoot& root) {
    EditEnd end = EditEnd::Cancel;
    do {
        end = endOf(showOrAbandon(services_, root.list(dialogs_()),
                                  [&root] { root.end(EditEnd::Cancel); }));
    } while (!ended(root, end));
    if (end == EditEnd::Ok) {
        rebuild(root);
        select(nav::childNamed(*root.node, text(root.table, root.nameField)));
    } else {
        select(previous_);
    }
}

bool SideNavigation::ended(const EditedRoot& root, EditEnd end) {
    try {
        root.end(end);
        return true;
    } catch (const std::exception& e) {
        TellNothingSaved(services_, e);
        return false;
    }
}

void SideNavigation::askKeyword() {
    QTreeWidgetItem& root = *table_.keywordNode;
    if (services_.showModal(table_.askKeyword(dialogs_())) != ui::ModalResult::Ok) {
        select(previous_);
        return;
    }
    rebuildKeywords();
    // The newest keyword (third child) runs, or the root opens when there is none.
    if (root.childCount() < 3) {
        select(&root);
        root.setExpanded(true);
    } else {
        select(root.child(2));
    }
}

void SideNavigation::clearHistory() {
    if (services_.askYesNo("WARNING", "Are you sure you want to clear all the Search History")) {
        table_.search.ClearSimpleSearchHistory();
        rebuildKeywords();
    } else {
        select(table_.keywordNode);
    }
}

} // namespace cookvale
