// SPDX-License-Identifier: MIT
// One recipe as an RPF file holds it, and the reader of such files. No database here.
#pragma once

#include "store/userprompt.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace cookvale {

struct RecipeTypeT {
    std::int32_t id = 0; // RTYPE_ID, filled when stored
    std::string name;
};

struct NutrientT {
    std::int32_t number = 0; // Nutr_No, filled when stored
    std::string description;
    float value = 0.0f;
    std::string units;
};

struct IngredientT {
    std::string name;
    float quantity = 0.0f; // 0 when the block has no QUANTITY line
    std::string unit;
};

struct RecipeT {
    std::string name, cuisine;
    std::vector<RecipeTypeT> types;
    // -1 when the file leaves them empty or does not name them.
    std::int32_t serves = -1, prepTime = -1, cookTime = -1;
    std::vector<std::string> procedure;
    std::string author, source, webName, webLink;
    std::vector<NutrientT> nutrients;
    std::vector<IngredientT> ingredients;
};

// Longest line the reader takes, without its line break.
inline constexpr std::size_t kMaxRecipeFileLine = 4095;

inline constexpr const char* kNamelessRecipe = "Invalid File: the recipe has no name (RECIPENAME)";

// Fills recipe from an RPF stream: UTF-8 (a byte order mark is skipped) or, when the bytes are
// not valid UTF-8, Windows-1252; lines end at CR LF, LF or CR. A file without a recipe name is
// refused. On a file it cannot read it tells the user why through
// prompt and returns false; recipe then holds whatever was read before.
bool ReadRecipeFile(std::istream& in, RecipeT& recipe, UserPrompt& prompt);

} // namespace cookvale
