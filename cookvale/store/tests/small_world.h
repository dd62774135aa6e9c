// SPDX-License-Identifier: MIT
// The small food and recipe world the store's and the windows' tests start from.
#pragma once

namespace cookvaletest {

// Two food groups with four foods, their nutrients and measures; a cuisine, two types, and two
// recipes: "Tarte" (a linked and an unlinked ingredient, stored totals) and "Apple snack".
inline constexpr const char* kSmallWorld = R"(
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
)";

} // namespace cookvaletest
