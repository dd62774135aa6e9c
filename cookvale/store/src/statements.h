// SPDX-License-Identifier: MIT
// The list statements, in SQLite's dialect.
#pragma once

// The share of a recipe's weight that is linked, over its rows of Recipe_Ingredients. Kept as
// text pieces so that the recipe lists and the one-recipe reading (store/completeness.h) share
// one definition.
//
// Grams in one unit of an ingredient's Unit by the unit's definition, a volume at the density of
// water (1 g per ml); NULL for a count or any unit no definition weighs. "T" and "t" are the
// cook's tablespoon and teaspoon.
#define COOKVALE_SQL_UNIT_GRAMS                                                                    \
    "CASE WHEN trim(Unit) = 'T' THEN 14.78676478125 WHEN trim(Unit) = 't' THEN 4.92892159375 "     \
    "ELSE CASE "                                                                                   \
    "WHEN lower(trim(Unit)) IN ('g', 'gram', 'grams', 'gm', 'gr') THEN 1 "                         \
    "WHEN lower(trim(Unit)) IN ('kg', 'kilogram', 'kilograms') THEN 1000 "                         \
    "WHEN lower(trim(Unit)) IN ('mg', 'milligram', 'milligrams') THEN 0.001 "                      \
    "WHEN lower(trim(Unit)) IN ('oz', 'ounce', 'ounces') THEN 28.349523125 "                       \
    "WHEN lower(trim(Unit)) IN ('lb', 'lbs', 'pound', 'pounds') THEN 453.59237 "                   \
    "WHEN lower(trim(Unit)) IN ('ml', 'milliliter', 'milliliters', 'millilitre', 'millilitres') "  \
    "THEN 1 "                                                                                      \
    "WHEN lower(trim(Unit)) IN ('cl') THEN 10 "                                                    \
    "WHEN lower(trim(Unit)) IN ('dl') THEN 100 "                                                   \
    "WHEN lower(trim(Unit)) IN ('l', 'liter', 'liters', 'litre', 'litres') THEN 1000 "             \
    "WHEN lower(trim(Unit)) IN ('cup', 'cups', 'c') THEN 236.5882365 "                             \
    "WHEN lower(trim(Unit)) IN ('tbsp', 'tbs', 'tbl', 'tablespoon', 'tablespoons') "               \
    "THEN 14.78676478125 "                                                                         \
    "WHEN lower(trim(Unit)) IN ('tsp', 'teaspoon', 'teaspoons') THEN 4.92892159375 "               \
    "WHEN lower(trim(Unit)) IN ('fl oz', 'fluid ounce', 'fluid ounces', 'floz') "                  \
    "THEN 29.5735295625 "                                                                          \
    "WHEN lower(trim(Unit)) IN ('pint', 'pints', 'pt') THEN 473.176473 "                           \
    "WHEN lower(trim(Unit)) IN ('quart', 'quarts', 'qt') THEN 946.352946 "                         \
    "WHEN lower(trim(Unit)) IN ('gal', 'gallon', 'gallons') THEN 3785.411784 "                     \
    "WHEN lower(trim(Unit)) IN ('pinch') THEN 0.30805759960937 "                                   \
    "WHEN lower(trim(Unit)) IN ('dash') THEN 0.61611519921875 END END"
// Grams of the linked ingredients, as their totals count them.
#define COOKVALE_SQL_LINKED_GRAMS "total(CASE WHEN NDB_No IS NOT NULL THEN WeightInGram END)"
// Grams of the other ingredients: a weight kept with the line, else its quantity by its unit; a
// line no unit weighs (a count, "to taste") adds nothing. A recipe saved through the wizard keeps
// 0 g for each unlinked line: that is no weight either.
#define COOKVALE_SQL_UNLINKED_GRAMS                                                                \
    "total(CASE WHEN NDB_No IS NULL THEN coalesce(nullif(WeightInGram, 0), abs(Quantity) * "       \
    "(" COOKVALE_SQL_UNIT_GRAMS ")) END)"
// The linked share in whole percent, rounded down: NULL without ingredients, 100 only when every
// ingredient is linked, so that totals that leave one out never read as complete.
#define COOKVALE_SQL_LINKED_PERCENT                                                                \
    "CASE WHEN count(*) = 0 THEN NULL WHEN count(NDB_No) = count(*) THEN 100 "                     \
    "ELSE min(99, ifnull(CAST(100.0 * " COOKVALE_SQL_LINKED_GRAMS " / "                            \
    "(" COOKVALE_SQL_LINKED_GRAMS " + " COOKVALE_SQL_UNLINKED_GRAMS ") AS INTEGER), 0)) END"
// The recipe lists' column of it ("82%"), read through Recipe_Ingredients_R_INDEX for the rows
// a list shows: a recipe's few ingredient rows, next to each other in the table.
#define COOKVALE_SQL_LINKED_COLUMN                                                                 \
    "(SELECT " COOKVALE_SQL_LINKED_PERCENT " || '%' FROM Recipe_Ingredients "                      \
    "WHERE Recipe_Ingredients.R_ID = Recipe_des.R_ID) AS Linked"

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
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page "
    "Link\", " COOKVALE_SQL_LINKED_COLUMN
    " FROM Recipe_Des Recipe_des ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD, "
    "Recipe_des.R_ID";
inline constexpr const char* kCountRecipes = "SELECT count(*) FROM Recipe_Des";
// The recipe of this R_ID (bound), with the all-recipes list's fields.
inline constexpr const char* kRecipeOfKey =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page "
    "Link\", " COOKVALE_SQL_LINKED_COLUMN " FROM Recipe_Des Recipe_des WHERE Recipe_des.R_ID = ?";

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
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page "
    "Link\", " COOKVALE_SQL_LINKED_COLUMN ", Recipe_cuisine.Cuisine_ID, Recipe_cuisine.Cuisine "
    "FROM Recipe_Des Recipe_des, Recipe_Cuisine Recipe_cuisine "
    "WHERE (Recipe_cuisine.Cuisine_ID = Recipe_des.Cuisine_ID) AND (Recipe_cuisine.Cuisine = ?) "
    "ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD";

// Recipes linked to a type with this name (bound), once per link, by name.
inline constexpr const char* kRecipesOfType =
    "SELECT Recipe_des.\"Recipe Name\", Recipe_des.R_ID, Recipe_des.Cuisine_ID, "
    "Recipe_des.\"Preperation Time\", Recipe_des.\"Cooking Time\", "
    "Recipe_des.\"Number of Serves\", Recipe_des.Procedures, Recipe_des.Author, "
    "Recipe_des.Source, Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page "
    "Link\", " COOKVALE_SQL_LINKED_COLUMN ", Recipe_types.\"Recipe Type\" "
    "FROM Recipe_Des Recipe_des, Recipe_Types Recipe_types, Recipe_DesAndTypes Recipe_desandtypes "
    "WHERE (Recipe_des.R_ID = Recipe_desandtypes.R_ID) "
    "AND (Recipe_desandtypes.RTYPE_ID = Recipe_types.RTYPE_ID) "
    "AND (Recipe_types.\"Recipe Type\" = ?) ORDER BY Recipe_des.\"Recipe Name\" COLLATE FOLD";

// No ORDER BY: a recipe saved search lists its rows in storage order.
inline constexpr const char* kAdvancedRecipesBase =
    "SELECT Recipe_des.\"Recipe Name\", R_ID, Cuisine_ID, Recipe_des.\"Preperation Time\", "
    "Recipe_des.\"Cooking Time\", Recipe_des.\"Number of Serves\", Procedures, Author, Source, "
    "Recipe_des.\"Web Page Name\", Recipe_des.\"Web Page Link\", " COOKVALE_SQL_LINKED_COLUMN
    " FROM Recipe_Des Recipe_des ";

inline constexpr const char* kAllNutrDef = "SELECT Nutr_No, Units, NutrDesc FROM NUTR_DEF";
inline constexpr const char* kAllFoodDesc = "SELECT NDB_No, FdGrp_Cd, \"Desc\" FROM FOOD_DES";
inline constexpr const char* kAllWeight =
    "SELECT Weight_ID, NDB_No, Amount, Msre_Desc, Gm_Wgt FROM WEIGHT";

} // namespace cookvale::sql
