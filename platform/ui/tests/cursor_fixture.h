// SPDX-License-Identifier: MIT
// A small table T (ID, Name TEXT(20), Val REAL) of three rows behind one table cursor.
#pragma once

#include "db/database.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

class CursorFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("cursorfixture-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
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
