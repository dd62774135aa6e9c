// SPDX-License-Identifier: MIT
// The list statements, in SQLite's dialect.
#pragma once

namespace cookvale::sql {

// All foods, by description.
inline constexpr const char* kAllFoods =
    "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES ORDER BY \"Desc\"";

// The eleven recipe columns every recipe list returns, in this order.
inline constexpr const char* kRecipeColumns =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\" ";

// All recipes, by name.
inline constexpr const char* kAllRecipes =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\" "
    "FROM Recipe_Des Recipe_des ORDER BY Recipe_des.\"Recipe Name\"";

inline constexpr const char* kAllNutrDef = "SELECT Nutr_No, Units, NutrDesc FROM NUTR_DEF";
inline constexpr const char* kAllFoodDesc = "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES";
inline constexpr const char* kAllWeight =
    "SELECT Weight_ID, NDB_No, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT";

} // namespace cookvale::sql
