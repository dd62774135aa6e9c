// SPDX-License-Identifier: MIT
// The list statements, in SQLite's dialect.
#pragma once

namespace cookvale::sql {

// All foods, by description; foods of one name by number.
inline constexpr const char* kAllFoods =
    "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES ORDER BY \"Desc\" COLLATE FOLD, NDB_No";

// The food of this number (bound), with the all-foods list's fields.
inline constexpr const char* kOneFood =
    "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES WHERE NDB_No = ?";

// How many rows the all-foods list has, for reading it a screenful at a time.
inline constexpr const char* kCountFoods = "SELECT count(*) FROM FOOD_DES";

// All recipes, by name; recipes of one name in the order of their keys, as they were stored.
// The list's index (Recipe_Des_List_Index) holds this order.
inline constexpr const char* kAllRecipes =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\" "
    "FROM Recipe_Des Recipe_des ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD, "
    "Recipe_des.R_ID";
inline constexpr const char* kCountRecipes = "SELECT count(*) FROM Recipe_Des";
// The recipe of this R_ID (bound), with the all-recipes list's fields.
inline constexpr const char* kRecipeOfKey =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\" "
    "FROM Recipe_Des Recipe_des WHERE Recipe_des.R_ID = ?";

// Foods of the group with this description (bound), by description.
inline constexpr const char* kFoodsOfGroup =
    "SELECT Food_des.NDB_No, Food_des.FdGrp_Cd, Fd_group.FdGrp_Desc, Food_des.\"Desc\" "
    "FROM FOOD_DES Food_des, FD_GROUP Fd_group "
    "WHERE Fd_group.FdGrp_Cd = Food_des.FdGrp_Cd AND Fd_group.FdGrp_Desc = ? "
    "ORDER BY Food_des.\"Desc\" COLLATE FOLD";

// Simple food searches: the columns, then the test (search::simpleStatement).
inline constexpr const char* kFoodsContainingBase =
    "SELECT NDB_No, Food_des.\"Desc\", FdGrp_Cd FROM FOOD_DES Food_des ";

inline constexpr const char* kAdvancedFoodsBase =
    "SELECT NDB_No, FdGrp_Cd, Food_des.\"Desc\" FROM FOOD_DES Food_des ";

// Recipes of the cuisine with this name (bound), by name.
inline constexpr const char* kRecipesOfCuisine =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\", "
    "Recipe_cuisine.Cuisine_ID, Recipe_cuisine.Cuisine "
    "FROM Recipe_Des Recipe_des, Recipe_Cuisine Recipe_cuisine "
    "WHERE (Recipe_cuisine.Cuisine_ID = Recipe_des.Cuisine_ID) AND (Recipe_cuisine.Cuisine = ?) "
    "ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD";

// Recipes linked to a type with this name (bound), once per link, by name.
inline constexpr const char* kRecipesOfType =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\", "
    "Recipe_types.\"Recipe Type\" "
    "FROM Recipe_Des Recipe_des, Recipe_Types Recipe_types, Recipe_DesAndTypes Recipe_desandtypes "
    "WHERE (Recipe_des.R_ID = Recipe_desandtypes.R_ID) "
    "AND (Recipe_desandtypes.RTYPE_ID = Recipe_types.RTYPE_ID) "
    "AND (Recipe_types.\"Recipe Type\" = ?) ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD";

// No ORDER BY: a recipe saved search lists its rows in storage order.
inline constexpr const char* kAdvancedRecipesBase =
    "SELECT Recipe_des.\"Recipe Name\", R_ID, Cuisine_ID, Recipe_des.\"Preperation Time\", "
    "Recipe_des.\"Cooking Time\", Recipe_des.\"Number of Serves\", Procedures, Author, Source, "
    "Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\" FROM Recipe_Des Recipe_des ";

inline constexpr const char* kAllNutrDef = "SELECT Nutr_No, Units, NutrDesc FROM NUTR_DEF";
inline constexpr const char* kAllFoodDesc = "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES";
inline constexpr const char* kAllWeight =
    "SELECT Weight_ID, NDB_No, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT";

} // namespace cookvale::sql
