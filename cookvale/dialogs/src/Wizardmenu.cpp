// SPDX-License-Identifier: MIT
#include "dialogs/Wizardmenu.h"

#include "controls/eventhook.h"
#include "controls/skinpalette.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <string>

namespace cookvale {

namespace {

constexpr int kMenuWidth = 150;
constexpr int kEntryHeight = 30;
constexpr int kHeaderHeight = 64;

void fill(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

TWizardMenu::TWizardMenu(QWidget* parent) : QWidget(parent) {
    setObjectName("WizardMenu");

    PanelMenu = new QFrame(this);
    PanelMenu->setObjectName("PanelMenu");
    fill(PanelMenu, kEntryColour);
    PanelMenu->setFixedWidth(kMenuWidth);
    auto* menu = new QVBoxLayout(PanelMenu);
    menu->setContentsMargins(0, 8, 0, 8);
    menu->setSpacing(1);
    menu->addStretch(1);

    PanelHeader = new QFrame(this);
    PanelHeader->setObjectName("PanelHeader");
    fill(PanelHeader, Qt::white);
    PanelHeader->setFixedHeight(kHeaderHeight);
    lblHeaderTitle = new QLabel(PanelHeader);
    lblHeaderTitle->setObjectName("lblHeaderTitle");
    QFont titleFont = lblHeaderTitle->font();
    titleFont.setBold(true);
    lblHeaderTitle->setFont(titleFont);
    controls::skin::setTextColour(*lblHeaderTitle, Qt::black);
    lblHeaderDesc = new QLabel(PanelHeader);
    lblHeaderDesc->setObjectName("lblHeaderDesc");
    lblHeaderDesc->setWordWrap(true);
    lblHeaderDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    controls::skin::setTextColour(*lblHeaderDesc, Qt::black);
    auto* header = new QVBoxLayout(PanelHeader);
    header->setContentsMargins(10, 6, 10, 6);
    header->setSpacing(2);
    header->addWidget(lblHeaderTitle);
    header->addWidget(lblHeaderDesc, 1);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName("Notebook");

    PanelMenu->setFocusPolicy(Qt::StrongFocus);
    new controls::EventHook(PanelMenu, [this](QEvent* e) { return menuKey(e); });
    for (auto [keys, by] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                            std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by = by] { step(by); });
    }

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(PanelHeader);
    right->addWidget(Notebook, 1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(PanelMenu);
    outer->addLayout(right, 1);
}

QWidget* TWizardMenu::addPage(const QString& pageName, const QString& caption, const QString& title,
                              const QString& description, QWidget* page) {
    if (pageName.isEmpty() || indexOf(pageName) >= 0)
        throw std::invalid_argument("wizard page names must be unique and not empty: \"" +
                                    pageName.toStdString() + "\"");
    Entry e;
    e.pageName = pageName;
    e.caption = caption;
    e.title = title;
    e.description = description;
    e.panel = new QFrame(PanelMenu);
    e.panel->setObjectName("Panel" + pageName);
    e.panel->setFixedHeight(kEntryHeight);
    e.label = new QLabel(caption, e.panel);
    e.label->setObjectName("lbl" + pageName);
    e.label->setAlignment(Qt::AlignCenter);
    e.label->setWordWrap(true);
    e.label->setCursor(Qt::PointingHandCursor);
    controls::skin::setTextColour(*e.label, Qt::white);
    auto* inner = new QHBoxLayout(e.panel);
    inner->setContentsMargins(4, 0, 4, 0);
    inner->addWidget(e.label);
    e.page = page ? page : new QWidget;
    e.page->setObjectName(pageName);
    Notebook->addWidget(e.page);

    // Entries stack from the top; the stretch added last keeps them there.
    auto* menu = static_cast<QVBoxLayout*>(PanelMenu->layout());
    menu->insertWidget(menu->count() - 1, e.panel);

    const int index = entryCount();
    new controls::EventHook(e.label, [this, index](QEvent* ev) { return labelEvent(index, ev); });
    paintEntry(e, kEntryColour, false);
    entries_.push_back(e);
    return entries_.back().page;
}

const TWizardMenu::Entry& TWizardMenu::entry(int index) const {
    if (index < 0 || index >= entryCount())
        throw std::out_of_range("no wizard entry " + std::to_string(index));
    return entries_[static_cast<std::size_t>(index)];
}

int TWizardMenu::indexOf(const QString& pageName) const {
    for (int i = 0; i < entryCount(); ++i)
        if (entries_[static_cast<std::size_t>(i)].pageName == pageName) return i;
    return -1;
}

int TWizardMenu::currentEntry() const {
    for (int i = 0; i < entryCount(); ++i)
        if (entries_[static_cast<std::size_t>(i)].current) return i;
    return -1;
}

QString TWizardMenu::currentPageName() const {
    int i = currentEntry();
    return i < 0 ? QString() : entries_[static_cast<std::size_t>(i)].pageName;
}

QWidget* TWizardMenu::page(const QString& pageName) const {
    int i = indexOf(pageName);
    return i < 0 ? nullptr : entries_[static_cast<std::size_t>(i)].page;
}

void TWizardMenu::SelectWizardPage(const QString& pageName) {
    int i = indexOf(pageName);
    if (i < 0) throw std::invalid_argument("no wizard page \"" + pageName.toStdString() + "\"");
    SelectWizardPage(i);
}

void TWizardMenu::SelectWizardPage(int index) {
    entry(index); // checks the index
    Entry& e = entries_[static_cast<std::size_t>(index)];
    if (e.current) return;
    ResetWizardMenu();
    paintEntry(e, kCurrentColour, true);
    Notebook->setCurrentWidget(e.page);
    lblHeaderTitle->setText(e.title);
    lblHeaderDesc->setText(e.description);
    e.current = true;
    if (OnPageSelected) OnPageSelected(e.pageName);
}

void TWizardMenu::ResetWizardMenu() {
    for (Entry& e : entries_) {
        e.current = false;
        paintEntry(e, kEntryColour, false);
    }
    lblHeaderTitle->clear();
    lblHeaderDesc->clear();
}

bool TWizardMenu::menuKey(QEvent* e) {
    switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        showMenuFocus();
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    switch (static_cast<QKeyEvent*>(e)->key()) {
    case Qt::Key_Up:
        step(-1);
        return true;
    case Qt::Key_Down:
        step(1);
        return true;
    case Qt::Key_Home:
        if (entryCount() > 0) SelectWizardPage(0);
        return true;
    case Qt::Key_End:
        if (entryCount() > 0) SelectWizardPage(entryCount() - 1);
        return true;
    default:
        return false;
    }
}

void TWizardMenu::step(int by) {
    if (entryCount() == 0) return;
    const int now = currentEntry();
    const int next = now < 0 ? 0 : std::clamp(now + by, 0, entryCount() - 1);
    SelectWizardPage(next);
    showMenuFocus();
}

void TWizardMenu::showMenuFocus() {
    const bool focused = PanelMenu->hasFocus();
    for (Entry& e : entries_)
        e.label->setStyleSheet(focused && e.current ? "QLabel { border: 1px dotted white; }"
                                                    : QString());
}

void TWizardMenu::paintEntry(Entry& e, const QColor& colour, bool bold) {
    fill(e.panel, colour);
    QFont f = e.label->font();
    f.setBold(bold);
    f.setUnderline(false);
    e.label->setFont(f);
}

bool TWizardMenu::labelEvent(int index, QEvent* ev) {
    Entry& e = entries_[static_cast<std::size_t>(index)];
    switch (ev->type()) {
    case QEvent::Enter:
        if (!e.current) {
            QFont f = e.label->font();
            f.setUnderline(true);
            e.label->setFont(f);
        }
        break;
    case QEvent::Leave: {
        QFont f = e.label->font();
        f.setUnderline(false);
        e.label->setFont(f);
        break;
    }
    // Taken here: a click on an entry must not start dragging the dialog that holds the menu.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::LeftButton && e.label->rect().contains(me->position().toPoint()))
            SelectWizardPage(index);
        return true;
    }
    default:
        break;
    }
    return false;
}

void TWizardMenu::mousePressEvent(QMouseEvent* e) {
    e->accept();
}

} // namespace cookvale
