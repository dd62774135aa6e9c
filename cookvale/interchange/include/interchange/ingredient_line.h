// SPDX-License-Identifier: MIT
// Ingredient lines as recipes write them ("1 1/2 c flour", "½ cup sugar", "200g butter") split
// into quantity, unit and name. No database here.
#pragma once

#include "interchange/recipe_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace cookvale {

// The leading quantity of text: whole and decimal numbers, fractions ("1/2", "1 1/2", "1-1/2"),
// vulgar fractions ("½", "1½", "1 ½"); of a range ("2-3", "2 to 3") the first number. used is
// set to the bytes taken, range included. Nothing when text does not start with a number.
std::optional<double> ParseQuantity(std::string_view text, std::size_t* used = nullptr);

// The unit a word names, in the one spelling imports store ("c", "cups" -> "cup"; "T", "tbs" ->
// "tbsp"; "t" -> "tsp"); nothing when the word is no unit. Single letters are case-sensitive.
std::optional<std::string> CanonicalUnit(std::string_view word);

// Quantity, unit and name of one line. A line without a leading number has quantity 0 and no
// unit and keeps all its text as the name ("salt to taste"). A size in brackets after the
// number ("1 (14 oz) can tomatoes") goes to the end of the name; preparation notes stay in it.
IngredientT ParseIngredientLine(std::string_view line);

} // namespace cookvale
