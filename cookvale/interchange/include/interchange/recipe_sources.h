// SPDX-License-Identifier: MIT
// Readers of recipes written by other programs and by web sites: MealMaster text collections
// and schema.org Recipe data (JSON-LD) in saved web pages or JSON files. They only read; storing
// is the batch import's. No database here.
#pragma once

#include "interchange/recipe_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cookvale {

// One recipe found in a file, with where it starts (a line number, 0 when the format has none).
// Text formats that hold many recipes keep the recipe's own lines, so that one the database
// refuses can be written out again to be mended.
struct ReadRecipe {
    RecipeT recipe;
    int line = 0;
    std::string source = {};
};

// A recipe (or a whole file) that could not be read: where, which, and why; with its own lines
// (as UTF-8) when the format holds many recipes.
struct RecipeRefusal {
    int line = 0;       // 0: not tied to a line
    std::string recipe; // its name when known
    std::string reason;
    std::string source = {};
};

struct RecipesRead {
    std::vector<ReadRecipe> recipes;
    std::vector<RecipeRefusal> refused;
};

// The code pages collections come in. Valid UTF-8 is always read as UTF-8; the others are the
// DOS programs' code page 437 and Windows' 1252.
enum class TextEncoding { Detect, Utf8, Cp437, Windows1252 };

// What the bytes allow: UTF-8 when they are valid UTF-8 (or start with its byte order mark),
// else the code page whose accented letters stand beside letters more often. sample: the bytes
// are the start of a longer text, which may cut a character.
TextEncoding DetectEncoding(std::string_view bytes, bool sample = false);
// "auto", "utf-8", "cp437", "windows-1252" (and a few other spellings); nothing for others.
std::optional<TextEncoding> EncodingNamed(std::string_view name);
const char* EncodingName(TextEncoding encoding);

// Text as UTF-8: a UTF-8 byte order mark is dropped; text that is not valid UTF-8 is read in
// the code page chosen, or with Detect in the one DetectEncoding finds.
std::string DecodeText(std::string_view bytes, TextEncoding encoding = TextEncoding::Detect);

// Every recipe of a MealMaster collection ("MMMMM" or "-----" framed). A recipe cut by the end
// of the file or by the next recipe's header is refused, the others are read.
RecipesRead ReadMealMaster(std::string_view text);

// The same, line by line, so that a collection of any size is never held whole: feed the lines
// (UTF-8, with or without their line break), take what is ready after each, finish at the end.
class MealMasterStream {
public:
    MealMasterStream();
    ~MealMasterStream();
    MealMasterStream(const MealMasterStream&) = delete;
    MealMasterStream& operator=(const MealMasterStream&) = delete;

    void addLine(std::string_view line);
    void finish();
    // Recipes and refusals complete so far, in file order within each list; the caller moves
    // them out and clears the lists. A file without any recipe gives one refusal at finish.
    RecipesRead& ready();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Every recipe of a MasterCook text export ("* Exported from MasterCook *" framed recipes).
RecipesRead ReadMasterCookText(std::string_view text);
// Every recipe of a MasterCook XML export (an mx2 document of RcpE elements).
RecipesRead ReadMasterCookXml(std::string_view xml);

// One MealMaster recipe in the one-column layout, ended by its closing line; lines end in CR LF.
std::string WriteMealMaster(const RecipeT& recipe);

// Every schema.org Recipe in the application/ld+json blocks of an HTML page; the page's
// canonical address and title become the recipes' web link and web name when they lack them.
RecipesRead ReadRecipePage(std::string_view html);

// Every schema.org Recipe in a JSON document (a Recipe, a list, or an @graph).
RecipesRead ReadRecipeJson(std::string_view json);

// Minutes of an ISO 8601 duration ("PT1H30M", "P1DT2H"); -1 when it is not one.
int DurationMinutes(std::string_view iso);

} // namespace cookvale
