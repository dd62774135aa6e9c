// SPDX-License-Identifier: MIT
#pragma once

#include "db/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// A fresh database file per test, with a small recipe-like schema.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("dbtest-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "data.db").string();
        {
            db::Connection c(file_, db::Connection::Mode::Create);
            c.exec(R"(
                CREATE TABLE Cuisine (Cuisine_ID INTEGER PRIMARY KEY AUTOINCREMENT, Cuisine TEXT(10));
                CREATE TABLE Recipe (R_ID INTEGER PRIMARY KEY, "Recipe Name" TEXT(20), Cuisine_ID REAL,
                                     Serves REAL, Notes TEXT);
                CREATE TABLE Ingredient (ING_ID INTEGER PRIMARY KEY AUTOINCREMENT, R_ID INTEGER,
                                         Name TEXT(30), Grams REAL);
                CREATE INDEX Ingredient_R_INDEX ON Ingredient(R_ID);
                CREATE TABLE Nutr (NDB_No INTEGER, Nutr_No INTEGER, Nutr_Val REAL,
                                   PRIMARY KEY (NDB_No, Nutr_No));
                INSERT INTO Cuisine (Cuisine) VALUES ('Thai'), ('French');
                INSERT INTO Recipe VALUES (1, 'Soup', 1, 4, NULL), (2, 'Stew', 2, NULL, 'slow'),
                                          (7, 'Cake', 2, 8, NULL);
                INSERT INTO Ingredient (R_ID, Name, Grams) VALUES (1, 'leek', 100), (2, 'beef', 500),
                                                                 (1, 'salt', 5);
                INSERT INTO Nutr VALUES (10, 204, 1.5), (10, 203, 2.5), (11, 203, 7), (11, 208, 90);
            )");
        }
        db_ = std::make_unique<db::Database>(file_);
    }
    void TearDown() override {
        db_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Counts rows through a separate connection, so only what reached the file counts.
    int storedCount(const std::string& table, const std::string& where = "1") {
        db::Connection c(file_, db::Connection::Mode::ReadOnly);
        db::Statement st(c, "SELECT count(*) FROM " + table + " WHERE " + where);
        st.step();
        return static_cast<int>(st.getInt(0));
    }

    std::filesystem::path dir_;
    std::string file_;
    std::unique_ptr<db::Database> db_;
};
