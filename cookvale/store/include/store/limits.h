// SPDX-License-Identifier: MIT
// What a value of the food and recipe data may be. The boxes check what is typed here and the
// operations check what they are asked to store, so a value is refused with the same words on
// every road and is never stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cookvale {

struct ValueLimit {
    bool positive = false; // greater than 0; otherwise 0 or more
    double most = 0.0;
};

// A food's nutrient value per 100 g, by the nutrient's unit: all of it for a weight; the energy
// of pure fat, with room to spare, for energy; a loose bound otherwise.
ValueLimit foodNutrientLimit(std::string_view units);
// A household measure: its amount of units, and its weight in grams (a measure that weighs
// nothing would make every amount of it weigh nothing).
inline constexpr ValueLimit kMeasureAmountLimit{true, 10'000.0};
inline constexpr ValueLimit kMeasureGramsLimit{true, 100'000.0};
// A recipe's total of one nutrient, typed by hand.
inline constexpr ValueLimit kRecipeNutrientLimit{false, 1e7};

// The names the values go by, in the boxes' messages and in the operations' refusals.
inline constexpr const char* kNutrientValueName = "The nutrient value";
inline constexpr const char* kMeasureAmountName = "The Amount";
inline constexpr const char* kMeasureGramsName = "The weight in grams";

bool withinLimit(double v, const ValueLimit& limit);
// The number a typed text holds (one decimal number, blanks around it allowed) when it is
// within the limit; none otherwise.
std::optional<double> readWithin(std::string_view text, const ValueLimit& limit);
// The refusal of a value outside the limit:
// "The Amount must be a number greater than 0 and at most 10000, not "0"".
std::string limitRefusal(std::string_view what, std::string_view given, const ValueLimit& limit);
std::string limitRefusal(std::string_view what, double given, const ValueLimit& limit);

} // namespace cookvale
