// SPDX-License-Identifier: MIT
// How the listing commands' reports are written: the tab-separated text the tool has always
// printed, or JSON (--json) with the stable keys docs/cookvale.md lists.
#pragma once

#include "reports.h"

#include <string>

namespace cli {

enum class Format { Text, Json };

std::string toText(const FoodList& r);
std::string toText(const RecipeList& r);
std::string toText(const FoodReport& r);
std::string toText(const RecipeReport& r);
std::string toText(const SuggestReport& r);
std::string toText(const BreakdownReport& r);

std::string toJson(const FoodList& r);
std::string toJson(const RecipeList& r);
std::string toJson(const FoodReport& r);
std::string toJson(const RecipeReport& r);
std::string toJson(const SuggestReport& r);
std::string toJson(const BreakdownReport& r);

// Writes a finished output to stdout in one piece. Whether it could be written is checked once
// for every command when the command is done (main.cpp).
int writeOutput(const std::string& output);

template <class Report>
int emit(Format format, const Report& report) {
    return writeOutput(format == Format::Json ? toJson(report) : toText(report));
}

} // namespace cli
