// SPDX-License-Identifier: MIT
// RPF export and import through the recipe module. The window asks for the file name;
// these do everything after that, messages and the duplicate question included.
#pragma once

#include "interchange/recipe_file.h"
#include "store/Databaserecipes.h"

#include <filesystem>
#include <optional>

namespace cookvale {

// Writes the displayed recipe (current row of qryRecipeDescDisplay) to path, replacing an
// existing file only once the new one is complete. False when the file cannot be written.
bool ExportRecipe(TDataModuleRecipes& recipes, const std::filesystem::path& path);

// Reads path, asks before adding a seeming duplicate, stores the recipe. Returns the new
// R_ID, or nothing when the file was refused, the user said No, or it could not be opened.
// Database errors are thrown, and then nothing of the recipe is stored.
std::optional<int> ImportRecipe(TDataModuleRecipes& recipes, const std::filesystem::path& path);

// True when a stored recipe of that name (any case) shares an ingredient name, quantity or
// unit with the one read, or when either of them has no ingredients.
bool FindDuplicateRecipe(TDataModuleRecipes& recipes, const RecipeT& recipe);

// Stores the recipe through the recipes module's AddRecipe (one transaction); fills the ids in
// recipe and returns the new R_ID. A value no recipe can hold is thrown as RefusedValue.
int AddImportedRecipe(TDataModuleRecipes& recipes, RecipeT& recipe);

} // namespace cookvale
