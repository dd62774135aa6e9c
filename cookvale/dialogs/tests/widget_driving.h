// SPDX-License-Identifier: MIT
// Driving widgets as the user does: clicks with the mouse, typing with the keyboard, choosing a row.
#pragma once

#include "db/cursor.h"
#include "ui/dataaware.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driving {

// A click near the top left corner, where every skinned button has its face.
inline void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, 4));
}

// Replaces the box's text by typing, as the user selects it and types over it.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

inline void clickRow(QAbstractItemView* grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 0)).center());
}

// Makes the grid's row whose field holds the value the current one.
inline void chooseRow(ui::DBGrid* grid, const std::string& field, const db::Value& v) {
    const int row = grid->model().cursor().findRow(field, v);
    ASSERT_GE(row, 0);
    grid->setCurrentIndex(grid->model().index(grid->model().modelRow(row), 0));
}

// One field of every row of the cursor, as text.
inline std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}

// Dialogs shown without a modal loop stay shown: hidden again before the next test.
inline void hideAllWindows() {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
}

} // namespace driving
