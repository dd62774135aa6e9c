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

#include "test_app.h"
#include "testsupport/temp_folder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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

    // Two groups with foods, nutrients and measures; a cuisine, two types, two recipes.
    // Override (or add rows before open()) for other worlds.
    virtual void sampleData() {
        rows(R"(
            INSERT INTO FD_GROUP VALUES (100, 'Dairy'), (900, 'Fruits');
            INSERT INTO FOOD_DES VALUES (1001, 100, 'Butter, salted'), (1002, 100, 'Cheese, raw milk'),
                                        (9003, 900, 'Apples, raw'), (9004, 900, 'Apples, frozen, raw');
            INSERT INTO NUTR_DEF VALUES (203, 'g', 'Protein'), (204, 'g', 'Total lipid (fat)'),
                                        (208, 'kcal', 'Energy');
            INSERT INTO NUT_DATA VALUES (1001, 203, 0.85), (1001, 204, 81.11), (1001, 208, 717),
                                        (1002, 203, 25), (9003, 203, 0.26), (9003, 208, 52),
                                        (9004, 208, 48);
            INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
                (1001, 1, 'pat', 5), (1001, 2, 'tbsp', 30), (9003, 1, 'cup', 125);
            INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Dessert'), ('Snack');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves")
                VALUES (1, 'Tarte', 1, 4), (2, 'Apple snack', 1, NULL);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1), (2, 2);
            INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit, NDB_No,
                                            NDB_Weight_ID, WeightInGram)
                VALUES ('butter', 1, 2, 'tbsp', 1001, 2, 30), ('apples', 1, 3, '', NULL, 3, 375);
            INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 203, 10), (1, 208, 500);
        )");
    }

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
