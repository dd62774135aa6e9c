// SPDX-License-Identifier: MIT
#pragma once

#include "datafolder/datafolder.h"
#include "db/session.h"
#include "store/session.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "small_world.h"
#include "table_dump.h"
#include "testsupport/temp_folder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Records what the store says and answers its questions from a queue.
class ScriptedPrompt : public cookvale::UserPrompt {
public:
    void tell(const std::string& text) override { shown.push_back(text); }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        shown.push_back(caption + ": " + text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> shown;
    std::deque<bool> answers;
};

// A program folder with an empty Data folder; rows() fills tables before the modules open.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { datafolder::createEmpty(program_ / "Data"); }
    void TearDown() override {
        recipes_.reset();
        foods_.reset();
        session_.reset();
    }

    void rows(const std::string& sql) {
        db::Connection c((program_ / "Data" / "cookvale.db").string());
        c.exec(sql);
    }

    void sampleData() { rows(cookvaletest::kSmallWorld); }

    std::filesystem::path databaseFile() const { return program_ / "Data" / "cookvale.db"; }
    // Every row of every table, for comparing what a write left with what was there before.
    std::string dump() const { return dumpTables(databaseFile()); }
    // The whole number a query reads, through a connection of its own beside the modules.
    int stored(const std::string& sql) const {
        db::Connection c(databaseFile().string(), db::Connection::Mode::ReadOnly);
        db::Statement st(c, sql);
        st.step();
        return static_cast<int>(st.getInt(0));
    }

    void openModules() {
        session_ = std::make_unique<db::Session>(cookvale::makeSession());
        foods_ =
            std::make_unique<cookvale::TDataModuleFoods>(*session_, program_.string(), prompt_);
        recipes_ = std::make_unique<cookvale::TDataModuleRecipes>(*foods_);
    }

    testsupport::TempFolder folder_{"storetest"};
    std::filesystem::path program_ = folder_.path();
    ScriptedPrompt prompt_;
    std::unique_ptr<db::Session> session_;
    std::unique_ptr<cookvale::TDataModuleFoods> foods_;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes_;
};

// The sample data with both modules open, as most store tests start.
class SampleStore : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        sampleData();
        openModules();
    }
};
