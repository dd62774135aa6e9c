// SPDX-License-Identifier: MIT
// Foods suggested for an ingredient line: ranked by how well their description matches the
// ingredient's name, each with the measure (or gram conversion) its quantity and unit call for.
#pragma once

#include "db/sqlite.h"
#include "store/Databaserecipes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cookvale {

struct IngredientLine {
    std::string name;
    double quantity = 0.0; // 0 counts as 1
    std::string unit;      // "" for a count ("2 eggs")
};

struct FoodSuggestion {
    std::int64_t food = 0; // NDB_No
    std::string description;
    double score = 0.0; // higher is better; only comparable within one answer
    // How the quantity becomes grams: through a measure of the food (weightId, measure text
    // as the food lists it), or by the unit's definition (inGrams). No grams: the unit could
    // not be matched and the user must choose a measure.
    std::optional<int> weightId;
    std::string measure;
    bool inGrams = false;
    std::optional<double> grams;
    // The best suggestion is sure ("link all" takes only those) when the food has every word the
    // name gives, its head word where a food names itself, its grams are known, and the
    // runner-up is clearly worse or the same food in other words.
    bool confident = false;
    // In a few words the user can check: "cup -> 125 g by the food's own measure".
    std::string why;

    // The link this suggestion makes for the line it was made for; none without grams.
    std::optional<IngredientLink> link(const IngredientLine& line) const;
    // "2 cup = 250 g", "500 g", or "2 ? (choose a measure)" when the grams are unknown.
    std::string amountText(const IngredientLine& line) const;
};

class ChoiceMemory;

// How many ingredient lines "link all" linked and left; its message to the user.
struct AutolinkCount {
    int linked = 0;
    int left = 0;
    std::string message(bool dryRun = false) const;
};

// Reads FOOD_DES, WEIGHT and the word index of the descriptions through one connection; keeps
// its statements prepared between calls.
class FoodSuggester {
public:
    explicit FoodSuggester(db::Connection& conn);
    ~FoodSuggester();
    FoodSuggester(const FoodSuggester&) = delete;
    FoodSuggester& operator=(const FoodSuggester&) = delete;

    // The best `limit` foods, best first. A name with no usable word gives none. A choice
    // the user made for the same wording comes first.
    std::vector<FoodSuggestion> suggest(const IngredientLine& line, int limit = 5);
    // The user's remembered choices to consult first; none by default. Not owned.
    void useMemory(ChoiceMemory* memory) { memory_ = memory; }
    // Tells that the writes through the connection since the last suggestion left the food
    // tables alone (links written between suggestions), so rankings made before stay good.
    // Without it any write is taken to have changed the foods.
    void keepRankings();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ChoiceMemory* memory_ = nullptr;
};

// Makes sure the word index exists in a data folder made before it was added (built once
// from FOOD_DES); a no-op otherwise.
void ensureFoodWordIndex(db::Connection& conn);

// The typical weight of one piece of a food where its own measures have none ("clove" of
// garlic, "" for a count with no size named); shipped as data with the source of each figure.
struct TypicalWeight {
    double grams = 0;
    std::string source;
};
std::optional<TypicalWeight> typicalWeight(std::int64_t food, const std::string& unit);

// Grams in one unit of a mass unit ("g", "oz", "lb", ...); none for any other unit.
std::optional<double> gramsPerMassUnit(const std::string& unit);
// Millilitres in one unit of a volume unit ("cup", "tbsp", "ml", ...); none for any other.
std::optional<double> millilitresPerVolumeUnit(const std::string& unit);

// An amount as a cook writes it: a whole number and a common fraction ("¼", "1 ½", "⅔"),
// else a decimal of at most two places without trailing zeros ("0.15", "2.5").
std::string CookAmount(double amount);

} // namespace cookvale
