// SPDX-License-Identifier: MIT
// How the listing commands' reports are written: the tab-separated text the tool has always
// printed, or JSON (--json) with the stable keys docs/cookvale.md lists.
#pragma once

#include "reports.h"

#include "db/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cli {

enum class Format { Text, Json };

// How many digits a number holds: a recipe's nutrient totals are summed and stored in single
// precision, so every digit a double would add to them is noise.
enum class Precision { Double, Single };

// Compact JSON, written as it is built. Texts are escaped (quotes, backslashes, control
// characters) and kept valid UTF-8: a byte that starts no UTF-8 character becomes U+FFFD.
// A number that is not finite is written as null, since JSON has no such number, and its key is
// listed in the object's "out_of_range" array (written last, only when there is one) so a
// script can tell a figure the data overflows from one the database does not have. A map's
// keys are data (nutrient numbers): its entries are listed on the enclosing object as
// "MAP_KEY/KEY".
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& beginMap();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& text(std::string_view v);
    // The shortest text that reads back as the same number in its precision. A value too large
    // for single precision is written as the double it is.
    JsonWriter& number(double v, Precision p = Precision::Double);
    JsonWriter& integer(std::int64_t v);
    JsonWriter& boolean(bool v);
    JsonWriter& null();
    JsonWriter& value(const db::Value& v, Precision p = Precision::Double);
    template <class T>
    JsonWriter& optional(const std::optional<T>& v, Precision p = Precision::Double) {
        if (!v) return null();
        if constexpr (std::is_same_v<T, double>)
            return number(*v, p);
        else if constexpr (std::is_same_v<T, std::string>)
            return text(*v);
        else
            return integer(*v);
    }
    const std::string& str() const { return out_; }

private:
    struct Level {
        bool first = true; // nothing written in it yet
        bool map = false;
        std::string key; // the key it was written under, if any
        std::vector<std::string> outOfRange;
    };
    void separate();
    JsonWriter& open(char bracket, bool map);
    std::string out_;
    std::vector<Level> levels_; // the open objects and arrays
    std::string lastKey_;
    bool afterKey_ = false;
};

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

// What the text output shows for a figure the data overflows (or that is no number at all).
inline constexpr const char* kOutOfRange = "out of range";

// Writes a finished output to stdout in one piece. Whether it could be written is checked once
// for every command when the command is done (main.cpp).
int writeOutput(const std::string& output);

template <class Report>
int emit(Format format, const Report& report) {
    return writeOutput(format == Format::Json ? toJson(report) : toText(report));
}

} // namespace cli
