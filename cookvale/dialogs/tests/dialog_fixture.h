// SPDX-License-Identifier: MIT
// A headless program world for window tests: a small database, both data modules, the skin,
// every dialog, and UI services that record what was shown and answer from a script.
#pragma once

#include "datafolder/datafolder.h"
#include "db/session.h"
#include "store/session.h"
#include "dialogs/DialogSet.h"
#include "dialogs/Imagecontainer.h"
#include "dialogs/MessagePrompt.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "ui/scripteduiservices.h"

#include "small_world.h"
#include "test_app.h"
#include "testsupport/temp_folder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        datafolder::createEmpty(program_ / "Data");
        sampleData();
    }
    void TearDown() override {
        dialogs_.reset();
        images_.reset();
        recipes_.reset();
        foods_.reset();
        session_.reset();
    }

    void rows(const std::string& sql) {
        db::Connection c((program_ / "Data" / "cookvale.db").string());
        c.exec(sql);
    }

    // One line per stored row ("a|b|"), for comparing a table before and after.
    std::vector<std::string> tableRows(const std::string& sql) {
        db::Connection c((program_ / "Data" / "cookvale.db").string());
        db::Statement st(c, sql);
        std::vector<std::string> out;
        while (st.step()) {
            std::string line;
            for (int i = 0; i < st.columnCount(); ++i) line += st.getText(i) + "|";
            out.push_back(line);
        }
        return out;
    }

    // The store tests' small world. Override (or add rows before open()) for other worlds.
    virtual void sampleData() { rows(cookvaletest::kSmallWorld); }

    // Opens the modules, draws the skin and creates every dialog, as the program does.
    void open() {
        session_ = std::make_unique<db::Session>(cookvale::makeSession());
        foods_ =
            std::make_unique<cookvale::TDataModuleFoods>(*session_, program_.string(), prompt_);
        recipes_ = std::make_unique<cookvale::TDataModuleRecipes>(*foods_);
        images_ = std::make_unique<cookvale::TFormImageContainer>(1.0);
        dialogs_ =
            std::make_unique<cookvale::DialogSet>(*foods_, *recipes_, ui_, *images_, nullptr);
    }

    cookvale::TDataModuleFoods& foods() { return *foods_; }
    cookvale::TDataModuleRecipes& recipes() { return *recipes_; }
    cookvale::DialogSet& dialogs() { return *dialogs_; }

    testsupport::TempFolder folder_{"dialogtest"};
    std::filesystem::path program_ = folder_.path();
    ui::ScriptedUiServices ui_;
    cookvale::MessagePrompt prompt_{ui_};
    std::unique_ptr<db::Session> session_;
    std::unique_ptr<cookvale::TDataModuleFoods> foods_;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes_;
    std::unique_ptr<cookvale::TFormImageContainer> images_;
    std::unique_ptr<cookvale::DialogSet> dialogs_;
};
