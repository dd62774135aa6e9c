// SPDX-License-Identifier: MIT
// A data folder made by the tool with two foods (milk, butter) and one recipe (a cup of warm
// milk), for the tests of the commands that go through the stores, and readers of single values
// from its database.
#pragma once

#include "cli_harness.h"
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace milk_recipe_folder {

using namespace cli_harness;

inline std::int64_t scalar(const db::Connection& c, const std::string& sql) {
    db::Statement s(c, sql);
    EXPECT_TRUE(s.step()) << sql;
    return s.getInt(0);
}

inline std::string text(const db::Connection& c, const std::string& sql) {
    db::Statement s(c, sql);
    EXPECT_TRUE(s.step()) << sql;
    return s.getText(0);
}

// A data folder with two foods and one recipe, for the commands that go through the stores.
class StoreCommands : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = dir_.path() / "Data";
        ASSERT_EQ(run({"make-data", data_.string()}).code, 0);
        db::Connection c((data_ / "cookvale.db").string());
        c.exec(R"(
            INSERT INTO FD_GROUP VALUES (100, 'Dairy');
            INSERT INTO FOOD_DES VALUES (1, 100, 'Milk'), (2, 100, 'Butter');
            INSERT INTO NUTR_DEF VALUES (203, 'g', 'Protein'), (208, 'kcal', 'Energy');
            INSERT INTO NUT_DATA VALUES (1, 203, 3.3), (1, 208, 61), (2, 203, 0.85);
            INSERT INTO WEIGHT (NDB_No, Amount, Msre_Desc, Gm_Wgt) VALUES (1, 1, 'cup', 244), (1, 2, 'tbsp', 30);
            INSERT INTO Nutr_Preference VALUES (203);
            INSERT INTO Recipe_Cuisine (Cuisine) VALUES ('Home');
            INSERT INTO Recipe_Types ("Recipe Type") VALUES ('Drink');
            INSERT INTO Recipe_Des (R_ID, "Recipe Name", Cuisine_ID, "Number of Serves") VALUES (1, 'Warm milk', 1, 2);
            INSERT INTO Recipe_DesAndTypes (RTYPE_ID, R_ID) VALUES (1, 1);
            INSERT INTO Recipe_Ingredients ("Ingredient Name", R_ID, Quantity, Unit, NDB_No, WeightInGram)
                VALUES ('milk', 1, 1, 'cup', 1, 244);
        )");
    }
    Result cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", data_.string()});
        return run(args, "XDG_CONFIG_HOME=" + shellQuote(dir_.path().string()));
    }
    TempFolder dir_;
    fs::path data_;
};

} // namespace milk_recipe_folder
