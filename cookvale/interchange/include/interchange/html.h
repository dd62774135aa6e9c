// SPDX-License-Identifier: MIT
#pragma once

#include "interchange/html_template.h"
#include "store/Databaserecipes.h"

#include <filesystem>

namespace cookvale {

// The displayed recipe with its types, ingredients and preferred nutrient totals.
HtmlRecipe DisplayedRecipe(TDataModuleRecipes& recipes);

// What was wrong with a template; the page rendered through it then says
// "ERROR in the Template File" in place of the recipe.
enum class TemplateProblem { None, Unreadable, NoBody };

// A sentence for the user naming the template and its problem; empty for None.
std::string TemplateProblemMessage(TemplateProblem problem,
                                   const std::filesystem::path& templatePath);

// Renders the displayed recipe through the template into outputPath, replacing the file
// only once the new one is complete. False when the output cannot be written (no message:
// the caller decides whether to say so). problem, when given, receives what was wrong with
// the template; the page is written in any case.
bool RenderRecipeHTML(TDataModuleRecipes& recipes, const std::filesystem::path& templatePath,
                      const std::filesystem::path& outputPath, TemplateProblem* problem = nullptr);

} // namespace cookvale
