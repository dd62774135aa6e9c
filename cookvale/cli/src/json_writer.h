// SPDX-License-Identifier: MIT
// The JSON the listing commands write (--json): compact, one line, with the stable keys
// docs/cookvale.md lists.
#pragma once

#include "db/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cli {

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

    // What a report writes: an object whose body lists its fields, each a key and a value of
    // any kind above (an empty optional is null); an array of one object per item.
    template <class Body>
    JsonWriter& object(Body&& body) {
        beginObject();
        body();
        return endObject();
    }
    template <class Body>
    JsonWriter& map(Body&& body) {
        beginMap();
        body();
        return endObject();
    }
    template <class Items, class Fields>
    JsonWriter& objects(const Items& items, Fields&& fields) {
        beginArray();
        for (const auto& item : items) object([&] { fields(item); });
        return endArray();
    }
    template <class T>
    JsonWriter& field(std::string_view name, const T& v, Precision p = Precision::Double) {
        key(name);
        return put(v, p);
    }

    // The finished output: one line.
    std::string line() const { return out_ + '\n'; }

private:
    template <class T>
    JsonWriter& put(const T& v, Precision p) {
        if constexpr (IsOptional<T>::value)
            return v ? put(*v, p) : null();
        else if constexpr (std::is_same_v<T, bool>)
            return boolean(v);
        else if constexpr (std::is_integral_v<T>)
            return integer(v);
        else if constexpr (std::is_floating_point_v<T>)
            return number(v, p);
        else if constexpr (std::is_same_v<T, db::Value>)
            return value(v, p);
        else
            return text(v);
    }
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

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

} // namespace cli
