// SPDX-License-Identifier: MIT
// Readers of recipes written by other programs and by web sites: MealMaster text collections
// and schema.org Recipe data (JSON-LD) in saved web pages or JSON files. They only read; storing
// is the batch import's. No database here.
#pragma once

#include "interchange/recipe_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace cookvale {

// One recipe found in a file, with where it starts (a line number, 0 when the format has none).
struct ReadRecipe {
    RecipeT recipe;
    int line = 0;
};

// A recipe (or a whole file) that could not be read: where, which, and why.
struct RecipeRefusal {
    int line = 0;       // 0: not tied to a line
    std::string recipe; // its name when known
    std::string reason;
};

struct RecipesRead {
    std::vector<ReadRecipe> recipes;
    std::vector<RecipeRefusal> refused;
};

// Text as UTF-8: a UTF-8 byte order mark is dropped, and text that is not valid UTF-8 is read
// as Windows-1252, the code page such collections were mostly written in.
std::string DecodeText(std::string_view bytes);

// Every recipe of a MealMaster collection ("MMMMM" or "-----" framed). A recipe cut by the end
// of the file or by the next recipe's header is refused, the others are read.
RecipesRead ReadMealMaster(std::string_view text);

// Every schema.org Recipe in the application/ld+json blocks of an HTML page; the page's
// canonical address and title become the recipes' web link and web name when they lack them.
RecipesRead ReadRecipePage(std::string_view html);

// Every schema.org Recipe in a JSON document (a Recipe, a list, or an @graph).
RecipesRead ReadRecipeJson(std::string_view json);

// Minutes of an ISO 8601 duration ("PT1H30M", "P1DT2H"); -1 when it is not one.
int DurationMinutes(std::string_view iso);

} // namespace cookvale
