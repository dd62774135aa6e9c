// SPDX-License-Identifier: MIT
// Importing many recipes from many files of any format the program reads (RPF, MealMaster,
// saved web pages, schema.org JSON). Each file is stored in one transaction; a recipe that
// cannot be read is refused and named, and the rest of the file and the batch go on.
#pragma once

#include "interchange/recipe_sources.h"
#include "store/Databaserecipes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cookvale {

// Every recipe of one file, the format told by its extension and then by its content; text that
// is not UTF-8 is read in the code page given (Detect: the one the bytes suggest). A file that
// cannot be opened or holds no recipe gives one refusal.
RecipesRead ReadRecipesFromFile(const std::filesystem::path& path,
                                TextEncoding encoding = TextEncoding::Detect);

// Where the refused recipes of a collection go: NAME.errors.txt beside it.
std::filesystem::path ErrorFileOf(const std::filesystem::path& source);

// What happens to a recipe that seems stored already (the same test as the RPF import).
enum class Duplicates { Ask, Add, Skip };

struct ImportStep {
    std::size_t file = 0, files = 0; // the file being imported, from 0, of how many
    std::size_t recipe = 0;          // the recipe of the file about to be stored, from 0
    std::string fileName;
    std::size_t done = 0;                         // recipes of the batch dealt with so far
    std::uintmax_t bytesDone = 0, bytesTotal = 0; // of all the files, read so far
    double secondsLeft = -1;                      // estimated from the bytes read; -1 not yet
};
// Called before each file is read and before each recipe is stored; false cancels the batch.
// The file under way is then rolled back; the files before it stay imported. Collections are
// read as they are stored, so the number of recipes in a file is known only at its end.
using ImportProgress = std::function<bool(const ImportStep&)>;

struct ImportSummary {
    int imported = 0;
    int skipped = 0; // seeming duplicates not added
    // "file: line 812: "Name": why", the first kMaxListed of them; refusedCount counts all.
    std::vector<std::string> refused;
    int refusedCount = 0;
    // The error files written: each refused recipe of a collection with its line and reason,
    // to mend and import again.
    std::vector<std::filesystem::path> errorFiles;
    bool cancelled = false;
    std::vector<int> ids; // R_IDs of the recipes stored, in order

    static constexpr std::size_t kMaxListed = 20;

    // "498 imported, 2 skipped as duplicates, 1 refused: file: line 812: ..."; several
    // refusals follow on lines of their own, then the error files.
    std::string text() const;
};

// Ask puts the question through the foods module's prompt, naming the recipe and its file.
ImportSummary ImportRecipeFiles(TDataModuleRecipes& recipes,
                                const std::vector<std::filesystem::path>& files,
                                Duplicates duplicates, const ImportProgress& progress = {},
                                TextEncoding encoding = TextEncoding::Detect);

// The stored recipes with these R_IDs, in that order, as one MealMaster file in the one-column
// layout; the file is replaced only once the new one is complete. Returns how many were
// written, or nothing when the file cannot be written. R_IDs not stored are passed over.
std::optional<int> ExportMealMaster(TDataModuleRecipes& recipes, const std::vector<int>& ids,
                                    const std::filesystem::path& path);

} // namespace cookvale
