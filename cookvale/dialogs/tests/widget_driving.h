// SPDX-License-Identifier: MIT
// Driving widgets as the user does: clicks with the mouse, typing with the keyboard.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace driving {

// A click near the top left corner, where every skinned button has its face.
inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4)); }

// Replaces the box's text by typing, as the user selects it and types over it.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

inline void clickRow(QAbstractItemView* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

// Dialogs shown without a modal loop stay shown: hidden again before the next test.
inline void hideAllWindows() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
}

} // namespace driving
