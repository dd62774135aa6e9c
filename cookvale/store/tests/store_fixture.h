// SPDX-License-Identifier: MIT
#pragma once

#include "datafolder/datafolder.h"
#include "db/session.h"
#include "store/session.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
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

    // A small food world: two foods with nutrients and measures, a recipe with ingredients.
    void sampleData() {
        rows(R"(
            INSERT INTO FD_GROUP VALUES (100, 'Dairy'), (900, 'Fruits');
            INSERT INTO FOOD_DES VALUES (1001, 100, 'Butter'), (9003, 900, 'Apples');
            INSERT INTO NUTR_DEF VALUES (203, 'g', 'Protein'), (204, 'g', 'Total lipid (fat)'),
                                        (208, 'kcal', 'Energy');
            INSERT INTO NUT_DATA VALUES (1001, 203, 0.85), (1001, 204, 81.11), (1001, 208, 717),
                                        (9003, 203, 0.26), (9003, 208, 52);
            INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES
                (1001, 1, 'pat', 5), (1001, 2, 'tbsp', 30), (9003, 1, 'cup', 125);
            INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('French');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Dessert');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves")
                VALUES (1, 'Tarte', 1, 4), (2, 'Apple snack', 1, NULL);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1);
            INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit, NDB_No,
                                            NDB_Weight_ID, WeightInGram)
                VALUES ('butter', 1, 2, 'tbsp', 1001, 2, 30), ('apples', 1, 3, '', NULL, 3, 375);
            INSERT INTO Recipe_NUT_DATA (R_ID, Nutr_No, Nutr_Val) VALUES (1, 203, 10), (1, 208, 500);
        )");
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
