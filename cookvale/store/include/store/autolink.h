// SPDX-License-Identifier: MIT
// Linking a whole collection at once: every sure line of every recipe, in one transaction per
// recipe, and the rest listed for review with their best suggestions; the foods the user chose
// for a wording, remembered and used first the next time the wording comes.
#pragma once

#include "db/sqlite.h"
#include "store/Databaserecipes.h"
#include "store/suggest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cookvale {

// A food the user chose for the wording of a line.
struct RememberedChoice {
    std::string wording; // the name as written, in lower case, then "|" and the unit
    std::int64_t food = 0;
    std::string description;
    std::optional<int> weightId; // the measure chosen; none for a link in grams
    bool inGrams = false;
    double gramsPerUnit = 0; // grams in one of the line's unit (one piece for a count)
};

// The remembered choices, kept in the data folder's own table (made on the first choice).
class ChoiceMemory {
public:
    explicit ChoiceMemory(db::Connection& conn) : conn_(conn) {}

    static std::string wordingOf(const IngredientLine& line);
    // The remembered food for this wording, weighed for this line's quantity, as a sure
    // suggestion; none when there is no choice for it.
    std::optional<FoodSuggestion> recall(const IngredientLine& line);
    // Remembers (or replaces) the choice for the line's wording; its own transaction.
    void remember(const IngredientLine& line, const IngredientLink& link);
    std::vector<RememberedChoice> all();
    // False when there was no choice for the wording.
    bool forget(const std::string& wording);

private:
    bool hasTable();
    db::Connection& conn_;
};

// Suggests as every linking road does (the linking dialog, the review list, the command
// line): over the food word index (made first where a data folder lacks it), the user's
// remembered choice for the line's wording first.
class RememberingSuggester {
public:
    explicit RememberingSuggester(db::Connection& conn);
    RememberingSuggester(const RememberingSuggester&) = delete;
    RememberingSuggester& operator=(const RememberingSuggester&) = delete;

    FoodSuggester& suggester() { return suggester_; }
    ChoiceMemory& memory() { return memory_; }

private:
    ChoiceMemory memory_;
    FoodSuggester suggester_;
};

// The line of stored ingredient `position` (from 1) of a recipe; none when there is none.
std::optional<IngredientLine> StoredIngredientLine(db::Connection& conn, std::int64_t recipe,
                                                   int position);

// One line left for the user: where it is and the foods suggested for it, best first.
struct ReviewLine {
    std::int64_t recipe = 0;
    std::string recipeName;
    std::int64_t ingredient = 0; // R_ING_ID
    int position = 0;            // in its recipe, from 1
    IngredientLine line;
    std::vector<FoodSuggestion> suggestions;
};

struct CollectionLinks {
    int recipes = 0; // recipes with at least one line linked
    AutolinkCount count;
    std::vector<ReviewLine> review;
};

// Goes through every unlinked ingredient of every recipe: a sure suggestion (or a remembered
// choice) is linked unless dryRun, each recipe all or nothing, the whole run written at once;
// every other line goes to the review list with its best `limit` suggestions.
// The links are written through the recipe module's LinkStoredIngredients; a recipe it refuses
// is told, and its lines go to the review list.
CollectionLinks LinkCollection(TDataModuleRecipes& recipes, FoodSuggester& suggester, bool dryRun,
                               int limit = 3);

} // namespace cookvale
