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

namespace {

// Rows made in any order show as a person reads them, and the grid's row still moves the
// cursor to the row it shows.
TEST_F(CursorModelTest, SortedByTextTheGridShowsAndChoosesTheRowsAsRead) {
    for (const char* name : {"Desserts", "apple pie", "Item 10", "Item 9", "Éclair"}) {
        cursor_->append();
        cursor_->setValue("Name", name);
        cursor_->post();
    }
    ui::CursorModel m(*cursor_, {{"Name", {}}});
    QTableView view;
    view.setModel(&m);
    m.follow(view.selectionModel());
    m.sortByText("Name");
    QStringList shown;
    for (int r = 0; r < m.rowCount(); ++r)
        shown << m.data(m.index(r, 0), Qt::DisplayRole).toString();
    EXPECT_EQ(shown,
              (QStringList{"a", "apple pie", "b", "c", "Desserts", "Éclair", "Item 9", "Item 10"}));
    view.setCurrentIndex(m.index(4, 0));
    EXPECT_EQ(cursor_->value("Name").asText(), "Desserts");
    cursor_->first();
    EXPECT_EQ(view.currentIndex().row(), 0);
    // A row posted later takes its place in the order.
    cursor_->append();
    cursor_->setValue("Name", "Bread");
    cursor_->post();
    EXPECT_EQ(m.data(m.index(3, 0), Qt::DisplayRole).toString(), "Bread");
    EXPECT_EQ(view.currentIndex().row(), 3);
}

} // namespace
