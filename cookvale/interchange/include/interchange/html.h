// SPDX-License-Identifier: MIT
#pragma once

#include "interchange/html_template.h"
#include "store/Databaserecipes.h"

#include <filesystem>

namespace cookvale {

// The displayed recipe with its types, ingredients and preferred nutrient totals.
HtmlRecipe DisplayedRecipe(TDataModuleRecipes& recipes);

// Renders the displayed recipe through the template into outputPath, replacing the file
// only once the new one is complete. False when the output cannot be written (no message:
// the caller decides whether to say so).
bool RenderRecipeHTML(TDataModuleRecipes& recipes, const std::filesystem::path& templatePath,
                      const std::filesystem::path& outputPath);

} // namespace cookvale
