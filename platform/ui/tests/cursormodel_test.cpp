// SPDX-License-Identifier: MIT
#include "ui/cursormodel.h"

#include "db/database.h"

#include <QApplication>
#include <QTableView>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

class CursorModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() / ("cursormodel-" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(file_);
        {
            db::Connection c(file_.string(), db::Connection::Mode::Create);
            c.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT(20), Val REAL);"
                   "INSERT INTO T VALUES (1, 'a', 1.234), (2, 'b', 2), (3, 'c', NULL);");
        }
        db_ = std::make_unique<db::Database>(file_.string());
        cursor_ = std::make_unique<db::TableCursor>(*db_, "tblT", "T", false);
        cursor_->setDisplayFormat("Val", "#.##");
        cursor_->setDisplayLabel("Val", "Value");
        cursor_->open();
    }
    void TearDown() override {
        cursor_.reset();
        db_.reset();
        std::filesystem::remove(file_);
    }
    std::filesystem::path file_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<db::TableCursor> cursor_;
};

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
