// SPDX-License-Identifier: MIT
#include "interchange/ingredient_line.h"

#include "text.h"

#include <array>
#include <cctype>
#include <utility>

namespace cookvale {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (isBlank(s.front()) || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::size_t skipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && isBlank(s[i])) ++i;
    return i;
}

// The vulgar fraction characters, as UTF-8.
constexpr std::array<std::pair<std::string_view, double>, 15> kVulgar{{
    {"\xC2\xBD", 0.5},
    {"\xC2\xBC", 0.25},
    {"\xC2\xBE", 0.75},
    {"\xE2\x85\x93", 1.0 / 3},
    {"\xE2\x85\x94", 2.0 / 3},
    {"\xE2\x85\x95", 0.2},
    {"\xE2\x85\x96", 0.4},
    {"\xE2\x85\x97", 0.6},
    {"\xE2\x85\x98", 0.8},
    {"\xE2\x85\x99", 1.0 / 6},
    {"\xE2\x85\x9A", 5.0 / 6},
    {"\xE2\x85\x9B", 0.125},
    {"\xE2\x85\x9C", 0.375},
    {"\xE2\x85\x9D", 0.625},
    {"\xE2\x85\x9E", 0.875},
}};

std::optional<double> vulgarAt(std::string_view s, std::size_t i, std::size_t& len) {
    for (const auto& [text, value] : kVulgar)
        if (s.substr(i).starts_with(text)) {
            len = text.size();
            return value;
        }
    return std::nullopt;
}

// Digits with an optional decimal point (or comma followed by digits, as many countries write).
std::optional<double> decimalAt(std::string_view s, std::size_t i, std::size_t& len) {
    std::size_t j = i;
    double v = 0;
    while (j < s.size() && isDigit(s[j])) v = v * 10 + (s[j++] - '0');
    bool digits = j > i;
    if (j + 1 < s.size() && (s[j] == '.' || s[j] == ',') && isDigit(s[j + 1])) {
        ++j;
        double scale = 0.1;
        while (j < s.size() && isDigit(s[j])) {
            v += (s[j++] - '0') * scale;
            scale /= 10;
        }
        digits = true;
    }
    if (!digits) return std::nullopt;
    len = j - i;
    return v;
}

// One number: "3", "1.5", "1/2", "½", "1½", "1 1/2", "1-1/2", "1 ½", "1⁄2".
std::optional<double> numberAt(std::string_view s, std::size_t i, std::size_t& end) {
    std::size_t len = 0;
    if (auto f = vulgarAt(s, i, len)) {
        end = i + len;
        return f;
    }
    auto whole = decimalAt(s, i, len);
    if (!whole) return std::nullopt;
    std::size_t j = i + len;
    auto fractionAt = [&](std::size_t k, std::size_t& after) -> std::optional<double> {
        std::size_t n = 0, d = 0;
        auto num = decimalAt(s, k, n);
        if (!num) return std::nullopt;
        std::size_t slash = k + n;
        std::size_t slashLen = 0;
        if (slash < s.size() && s[slash] == '/')
            slashLen = 1;
        else if (s.substr(slash).starts_with("\xE2\x81\x84"))
            slashLen = 3;
        if (!slashLen) return std::nullopt;
        auto den = decimalAt(s, slash + slashLen, d);
        if (!den || *den == 0) return std::nullopt;
        after = slash + slashLen + d;
        return *num / *den;
    };
    std::size_t after = 0;
    // The number itself may be a fraction.
    if (auto f = fractionAt(i, after)) {
        end = after;
        return f;
    }
    // A whole number followed by a fraction: "1 1/2", "1-1/2", "1½", "1 ½".
    std::size_t k = j;
    if (k < s.size() && (isBlank(s[k]) || s[k] == '-')) k = skipBlanks(s, k + 1);
    if (auto f = vulgarAt(s, k == j ? j : k, len)) {
        end = (k == j ? j : k) + len;
        return *whole + *f;
    }
    if (k != j)
        if (auto f = fractionAt(k, after)) {
            end = after;
            return *whole + *f;
        }
    end = j;
    return whole;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct UnitSpelling {
    std::string_view canonical;
    std::array<std::string_view, 8> spellings;
};

// Compared ignoring case, apart from the single letters below.
const std::array<UnitSpelling, 26> kUnits{{
    {"cup", {"c", "cup", "cups"}},
    {"tbsp", {"tbsp", "tbsps", "tbs", "tbl", "tblsp", "tb", "tablespoon", "tablespoons"}},
    {"tsp", {"tsp", "tsps", "ts", "teaspoon", "teaspoons"}},
    {"oz", {"oz", "ounce", "ounces"}},
    {"fl oz", {"fl", "floz"}},
    {"lb", {"lb", "lbs", "pound", "pounds"}},
    {"g", {"g", "gr", "gram", "grams", "gramme", "grammes"}},
    {"kg", {"kg", "kgs", "kilogram", "kilograms"}},
    {"mg", {"mg", "milligram", "milligrams"}},
    {"ml", {"ml", "milliliter", "milliliters", "millilitre", "millilitres"}},
    {"cl", {"cl", "centiliter", "centilitre"}},
    {"dl", {"dl", "deciliter", "decilitre"}},
    {"l", {"l", "liter", "liters", "litre", "litres"}},
    {"pt", {"pt", "pint", "pints"}},
    {"qt", {"qt", "quart", "quarts"}},
    {"gal", {"gal", "ga", "gallon", "gallons"}},
    {"pinch", {"pinch", "pinches", "pn"}},
    {"dash", {"dash", "dashes", "ds"}},
    {"drop", {"drop", "drops", "dr"}},
    {"can", {"can", "cans", "cn", "tin", "tins"}},
    {"package", {"package", "packages", "pkg", "pkgs", "pk", "packet", "packets"}},
    {"clove", {"clove", "cloves"}},
    {"slice", {"slice", "slices", "sl"}},
    {"stick", {"stick", "sticks"}},
    {"bunch", {"bunch", "bunches", "bn"}},
    {"carton", {"carton", "cartons", "ct"}},
}};

} // namespace

std::optional<double> ParseQuantity(std::string_view text, std::size_t* used) {
    std::size_t end = 0;
    auto v = numberAt(text, 0, end);
    if (!v) return std::nullopt;
    // Of a range the first number counts; the rest is taken so that it stays out of the unit.
    std::size_t k = skipBlanks(text, end);
    std::size_t sep = 0;
    if (k < text.size() && text[k] == '-')
        sep = 1;
    else if (text.substr(k).starts_with("\xE2\x80\x93"))
        sep = 3; // en dash
    else if (text.substr(k).starts_with("to "))
        sep = 2;
    if (sep) {
        std::size_t rangeEnd = 0;
        if (numberAt(text, skipBlanks(text, k + sep), rangeEnd)) end = rangeEnd;
    }
    if (used) *used = end;
    return v;
}

std::optional<std::string> CanonicalUnit(std::string_view word) {
    if (!word.empty() && word.back() == '.') word.remove_suffix(1);
    if (word.empty()) return std::nullopt;
    if (word == "T") return "tbsp";
    if (word == "t") return "tsp";
    for (const auto& u : kUnits)
        for (std::string_view s : u.spellings)
            if (!s.empty() && equalsNoCase(s, word)) return std::string(u.canonical);
    return std::nullopt;
}

IngredientT ParseIngredientLine(std::string_view line) {
    IngredientT ing;
    line = trim(line);
    std::size_t used = 0;
    auto quantity = ParseQuantity(line, &used);
    if (!quantity) {
        ing.name = std::string(line);
        return ing;
    }
    ing.quantity = text::toSingle(*quantity);
    std::string_view rest = line.substr(used);
    // "200g": a unit written against its number.
    std::string size;
    rest = trim(rest);
    if (!rest.empty() && rest.front() == '(') {
        std::size_t close = rest.find(')');
        if (close != std::string_view::npos) {
            size = std::string(rest.substr(0, close + 1));
            rest = trim(rest.substr(close + 1));
        }
    }
    std::size_t wordEnd = 0;
    while (wordEnd < rest.size() && !isBlank(rest[wordEnd]) && rest[wordEnd] != ',') ++wordEnd;
    std::string_view word = rest.substr(0, wordEnd);
    if (auto unit = CanonicalUnit(word)) {
        ing.unit = *unit;
        rest = trim(rest.substr(wordEnd));
        // "1 fl oz", "2 fl. oz."
        if (ing.unit == "fl oz") {
            std::size_t e = 0;
            while (e < rest.size() && !isBlank(rest[e])) ++e;
            if (CanonicalUnit(rest.substr(0, e)) == std::optional<std::string>("oz"))
                rest = trim(rest.substr(e));
        }
        if (rest.starts_with("of ")) rest = trim(rest.substr(3));
    }
    ing.name = std::string(rest);
    if (!size.empty()) ing.name += (ing.name.empty() ? "" : " ") + size;
    return ing;
}

} // namespace cookvale
