// SPDX-License-Identifier: MIT
// One side of the main window's navigation: its tree, the header over its list, and what each
// node does when it is selected. The food side and the recipe side are this one object, each
// with its own table of roots.
#pragma once

#include "store/editunit.h"
#include "store/searchstore.h"
#include "ui/uiservices.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class Cursor;
}

namespace cookvale {

class DialogSet;

// How an edit ends after its dialog closed with this result.
inline EditEnd endOf(ui::ModalResult result) {
    return result == ui::ModalResult::Ok ? EditEnd::Ok : EditEnd::Cancel;
}

// Shows an edit's dialog; when showing it fails, the edit is abandoned before the error goes
// on, so that nothing of it waits for a later apply.
ui::ModalResult showOrAbandon(ui::UiServices& services, QDialog& dialog,
                              const std::function<void()>& abandon);

// Finds a dialog in the set when it is needed: the set is made after the window.
using DialogOf = QDialog& (*)(DialogSet&);

// A root over the rows of one table (the categories, the saved searches): a "New ..." node
// adds a row through its editor, an "Edit ..." node opens the table's list dialog, and a row's
// node fills the list. Each command ends on the node of the row it leaves current.
struct EditedRoot {
    QString text, newNode, editNode;
    QString header; // the list's header reads this, then the row's name
    QTreeWidgetItem*& node;
    std::function<const std::vector<std::string>&()> names;
    std::function<void(const std::string&)> show;
    std::function<void()> begin; // starts a new row of the table
    std::function<void(EditEnd)> end;
    db::Cursor& table;
    const char* nameField;
    DialogOf editor, list;
};

// What one side's tree holds, in tree order: the category roots, the "View All ..." root, and
// the two roots of the side's searches. Under "Simple Search", "New Search" asks for a keyword,
// "Clear Search History" empties the history and a keyword's node runs its search; "Advanced
// Search" is a root over the saved searches.
struct SideTable {
    std::vector<EditedRoot> categories;
    QString viewAll;
    QTreeWidgetItem*& viewAllNode;
    std::function<void()> showAll;
    SearchStore& search;
    QTreeWidgetItem*& keywordNode;
    DialogOf askKeyword;
    QTreeWidgetItem*& searchNode;
    DialogOf searchEditor, searchList;
};

class SideNavigation {
public:
    // previous is the node whose list is shown, kept where the window's callers read it.
    SideNavigation(QTreeWidget& tree, QLabel& header, QTreeWidgetItem*& previous,
                   ui::UiServices& services, std::function<DialogSet&()> dialogs, SideTable table);

    // Builds the tree afresh, selecting nothing.
    void build();
    // Selects a node so that its action runs, also when it is already selected.
    void select(QTreeWidgetItem* node);
    // Runs the action of the node that became current. A node whose action fails does not stay
    // selected: the tree, the header and the list go back to the node selected before it (or to
    // "View All ..."), which is remembered, so that a later cancelled command does not meet the
    // same error again. The error itself goes on.
    void change(QTreeWidgetItem* node);

    // Re-reads a root's children, running no node action.
    void rebuildKeywords();
    void rebuildSearches();
    void rebuildCategories();

private:
    void action(QTreeWidgetItem* node);
    void rebuild(const EditedRoot& root);
    void addRow(const EditedRoot& root);
    void editRows(const EditedRoot& root);
    // Ends the edit; false, told, when its write failed (the edit is kept as it stood).
    bool ended(const EditedRoot& root, EditEnd end);
    void askKeyword();
    void clearHistory();

    QTreeWidget& tree_;
    QLabel& header_;
    QTreeWidgetItem*& previous_;
    ui::UiServices& services_;
    std::function<DialogSet&()> dialogs_;
    SideTable table_;
    EditedRoot searches_;
};

} // namespace cookvale
