// SPDX-License-Identifier: MIT
// The page menu of the food and recipe wizards: a column of entries on the left, a white
// header with the selected page's title and description, and the pages, addressed by name.
#pragma once

#include "controls/skinpalette.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QStackedWidget;

namespace cookvale {

class TWizardMenu : public QWidget {
public:
    static inline const QColor kEntryColour{73, 107, 243}; // an entry, and the menu column
    static inline const QColor kCurrentColour = controls::skin::kNavy; // the current entry

    struct Entry {
        QString pageName;
        QString caption; // shown in the menu
        QString title;   // header texts while the page is shown
        QString description;
        bool current = false;
        QFrame* panel = nullptr;
        QLabel* label = nullptr;
        QWidget* page = nullptr;
    };

    explicit TWizardMenu(QWidget* parent = nullptr);

    // Adds an entry below the others and its page to the notebook; the menu takes the page
    // (a new empty one when none is given) and returns it for the caller to fill.
    QWidget* addPage(const QString& pageName, const QString& caption, const QString& title,
                     const QString& description, QWidget* page = nullptr);

    // Nothing happens for the current entry; otherwise it becomes the current one and its page
    // is shown. An unknown entry or page name is a programming error and throws.
    void SelectWizardPage(int entry);
    void SelectWizardPage(const QString& pageName);
    // No entry is current, every entry is drawn plain and the header is emptied.
    void ResetWizardMenu();

    int entryCount() const { return static_cast<int>(entries_.size()); }
    const Entry& entry(int index) const;
    int indexOf(const QString& pageName) const; // -1 when there is no such page
    int currentEntry() const;                   // -1 when none is current
    QString currentPageName() const;
    QWidget* page(const QString& pageName) const; // nullptr when there is no such page

    // Run after an entry became current (not when the current one is selected again), e.g.
    // to put the focus into the page's first box.
    std::function<void(const QString& pageName)> OnPageSelected;

    QFrame* PanelMenu = nullptr;
    QFrame* PanelHeader = nullptr;
    QLabel* lblHeaderTitle = nullptr;
    QLabel* lblHeaderDesc = nullptr;
    QStackedWidget* Notebook = nullptr;

protected:
    // The menu is not part of the dialog's frame: pressing on it does not drag the window.
    void mousePressEvent(QMouseEvent* e) override;

private:
    void paintEntry(Entry& e, const QColor& colour, bool bold);
    // The keyboard: the menu column takes the focus by Tab; Up and Down (Home, End) choose
    // the entry, and Ctrl+PageUp / Ctrl+PageDown do so from anywhere in the wizard.
    bool menuKey(QEvent* e);
    void step(int by);
    void showMenuFocus();
    bool labelEvent(int index, QEvent* e); // true: the event is taken

    std::vector<Entry> entries_;
};

} // namespace cookvale
