// SPDX-License-Identifier: MIT
// Small pieces the list and search dialogs build from: their 48 x 48 skinned buttons and the
// key test of their event hooks.
#pragma once

#include "controls/GraphicButton.h"
#include "controls/buttonfactory.h"
#include "controls/eventguard.h"
#include "controls/eventhook.h"
#include "controls/skinpalette.h"
#include "dialogs/Templatedialog.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QPixmap>
#include <QString>

#include <initializer_list>

namespace cookvale {

using controls::EventHook;
using controls::slotGuard;

constexpr int kOkRowHeight = 56; // room under a dialog's controls for the base's OK and Cancel

inline TGraphicButton* skinnedButton(QWidget* parent, const QPixmap& up, const QPixmap& down,
                                     const QPixmap& over, const QString& hint, const char* name) {
    return controls::skinButton(parent, name, up, down, over, hint, QSize(48, 48));
}

// A caption in white, for the navy client panel.
inline QLabel* whiteLabel(const QString& text, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    controls::skin::setTextColour(*l, Qt::white);
    return l;
}

// True for a key press of one of the keys.
inline bool isKey(QEvent* e, std::initializer_list<int> keys) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    for (int k : keys)
        if (key == k) return true;
    return false;
}

// Numbers and units take what they need, the description column the rest, so every column
// stays in sight in a narrow grid.
inline void fitToDescription(QTableView& grid, int descriptionColumn = 0) {
    QHeaderView* h = grid.horizontalHeader();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setSectionResizeMode(descriptionColumn, QHeaderView::Stretch);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// In the box, Enter is the dialog's OK and Escape its Cancel.
inline void enterIsOkEscapeIsCancel(QWidget* box, TFormTemplateDialog& dialog) {
    new EventHook(box, [&dialog](QEvent* e) {
        if (isKey(e, {Qt::Key_Return, Qt::Key_Enter})) {
            dialog.BtnOkClick();
            return true;
        }
        if (isKey(e, {Qt::Key_Escape})) {
            dialog.CloseCancel();
            return true;
        }
        return false;
    });
}

} // namespace cookvale
