// SPDX-License-Identifier: MIT
// Importing many recipes from many files of any format the program reads (RPF, MealMaster,
// saved web pages, schema.org JSON). Each file is stored in one transaction; a recipe that
// cannot be read is refused and named, and the rest of the file and the batch go on.
#pragma once

#include "interchange/recipe_sources.h"
#include "store/Databaserecipes.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cookvale {

// Every recipe of one file, the format told by its extension and then by its content.
// A file that cannot be opened or holds no recipe gives one refusal.
RecipesRead ReadRecipesFromFile(const std::filesystem::path& path);

// What happens to a recipe that seems stored already (the same test as the RPF import).
enum class Duplicates { Ask, Add, Skip };

struct ImportStep {
    std::size_t file = 0, files = 0;     // the file being imported, from 0, of how many
    std::size_t recipe = 0, recipes = 0; // the recipe about to be stored, from 0, of how many
    std::string fileName;
};
// Called before each file is read and before each recipe is stored; false cancels the batch.
// The file under way is then rolled back; the files before it stay imported.
using ImportProgress = std::function<bool(const ImportStep&)>;

struct ImportSummary {
    int imported = 0;
    int skipped = 0;                  // seeming duplicates not added
    std::vector<std::string> refused; // "file: line 812: "Name": why"
    bool cancelled = false;
    std::vector<int> ids; // R_IDs of the recipes stored, in order

    // "498 imported, 2 skipped as duplicates, 1 refused: file: line 812: ..."; several
    // refusals follow on lines of their own.
    std::string text() const;
};

// Ask puts the question through the foods module's prompt, naming the recipe and its file.
ImportSummary ImportRecipeFiles(TDataModuleRecipes& recipes,
                                const std::vector<std::filesystem::path>& files,
                                Duplicates duplicates, const ImportProgress& progress = {});

} // namespace cookvale
