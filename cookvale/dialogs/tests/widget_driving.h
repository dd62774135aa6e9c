// SPDX-License-Identifier: MIT
// Driving dialog widgets as a user does: clicks, typing, choosing a grid row.
#pragma once

#include "db/cursor.h"
#include "ui/dataaware.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

// Replaces the box's text key by key, as the user would after selecting it.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// Makes the grid's row whose field holds the value the current one.
inline void chooseRow(ui::DBGrid* grid, const std::string& field, const db::Value& v) {
    const int row = grid->model().cursor().findRow(field, v);
    ASSERT_GE(row, 0);
    grid->setCurrentIndex(grid->model().index(row, 0));
}

// One field of every row of the cursor, as text.
inline std::vector<std::string> column(db::Cursor& c, const std::string& field) {
    std::vector<std::string> out;
    for (int i = 0; i < c.recordCount(); ++i) out.push_back(c.valueAt(i, field).asText());
    return out;
}
