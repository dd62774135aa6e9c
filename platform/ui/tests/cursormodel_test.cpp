// SPDX-License-Identifier: MIT
#include "ui/cursormodel.h"

#include "cursor_fixture.h"

#include <QApplication>
#include <QTableView>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using CursorModelTest = CursorFixture;

TEST_F(CursorModelTest, ShowsFormattedFieldsWithTheirLabels) {
    ui::CursorModel m(*cursor_, {{"Name", "Food"}, {"Val", {}}});
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Food");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), "1.23");
    EXPECT_EQ(m.data(m.index(2, 1), Qt::DisplayRole).toString(), "");
}

TEST_F(CursorModelTest, GridSelectionAndCursorRowFollowEachOther) {
    ui::CursorModel m(*cursor_, {{"Name", {}}});
    QTableView view;
    view.setModel(&m);
    m.follow(view.selectionModel());
    EXPECT_EQ(view.currentIndex().row(), 0);
    view.setCurrentIndex(m.index(2, 0));
    EXPECT_EQ(cursor_->currentIndex(), 2);
    cursor_->first();
    EXPECT_EQ(view.currentIndex().row(), 0);
    cursor_->append();
    cursor_->setValue("Name", "d");
    cursor_->post();
    EXPECT_EQ(m.rowCount(), 4) << "a posted row appears";
    EXPECT_EQ(cursor_->currentIndex(), 3);
    EXPECT_EQ(view.currentIndex().row(), 3);
}

} // namespace
