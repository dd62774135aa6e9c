// SPDX-License-Identifier: MIT
// MealMaster as the program that named it writes it: one ingredient column, quantities as
// fractions, directions indented by two blanks and wrapped.
#include "interchange/recipe_sources.h"

#include "text.h"

#include <array>
#include <cmath>
#include <utility>

namespace cookvale {

namespace {

// The unit each stored spelling goes back to; others stay with the name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kCodeOf{{
    {"per serving", "x"}, {"small", "sm"}, {"medium", "md"}, {"large", "lg"}, {"can", "cn"},
    {"package", "pk"},    {"pinch", "pn"}, {"drop", "dr"},   {"dash", "ds"},  {"carton", "ct"},
    {"bunch", "bn"},      {"slice", "sl"}, {"each", "ea"},   {"tsp", "ts"},   {"tbsp", "tb"},
    {"fl oz", "fl"},      {"cup", "c"},    {"pt", "pt"},     {"qt", "qt"},    {"gal", "ga"},
    {"oz", "oz"},         {"lb", "lb"},    {"ml", "ml"},     {"cc", "cb"},    {"cl", "cl"},
    {"dl", "dl"},         {"l", "l"},      {"mg", "mg"},     {"cg", "cg"},    {"dg", "dg"},
    {"g", "g"},           {"kg", "kg"},    {"", ""},
}};

const std::string_view* codeOf(std::string_view unit) {
    for (const auto& [u, code] : kCodeOf)
        if (u == unit) return &code;
    return nullptr;
}

// "1 1/2", "1/3", "2"; a value no kitchen fraction meets keeps up to three decimals. Seven
// characters at most, the width of the field.
std::string quantityText(float q) {
    if (!(q > 0.0f) || !std::isfinite(q)) return {};
    const double v = q;
    const double whole = std::floor(v + 1e-6);
    const double part = v - whole;
    std::string s;
    if (part < 1e-3) {
        s = text::general(whole, 7);
    } else {
        for (int d : {2, 3, 4, 8, 16}) {
            const double n = std::round(part * d);
            if (n > 0 && n < d && std::fabs(part - n / d) < 2e-3) {
                s = (whole > 0 ? text::general(whole, 7) + " " : std::string()) +
                    text::general(n, 3) + "/" + std::to_string(d);
                break;
            }
        }
        if (s.empty()) s = text::general(v, 4);
    }
    if (s.size() > 7) s = text::general(v, 3);
    return s.size() > 7 ? std::string() : s;
}

// The UTF-8 characters of s (a character is never cut).
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Words of text in lines of at most width characters (a longer word gets a line of its own).
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        if (end == i) break;
        std::string_view word = text.substr(i, end - i);
        if (!line.empty() && characters(line) + 1 + characters(word) > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        i = end;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return s;
}

} // namespace

std::string WriteMealMaster(const RecipeT& recipe) {
    std::string out;
    auto line = [&](std::string_view s) {
        out += s;
        out += "\r\n";
    };
    line("MMMMM----- Recipe via Meal-Master (tm) v8.05");
    line("");
    line("      Title: " + oneLine(recipe.name));
    std::string categories;
    for (const auto& t : recipe.types) {
        std::string name = oneLine(t.name);
        for (char& c : name)
            if (c == ',') c = ';'; // a comma would split the type in two
        categories += (categories.empty() ? "" : ", ") + name;
    }
    line(" Categories: " + (categories.empty() ? std::string("None") : categories));
    line("      Yield: " + (recipe.serves > 0 ? std::to_string(recipe.serves) + " servings"
                                              : std::string("1 servings")));
    line("");
    for (const auto& ing : recipe.ingredients) {
        std::string qty = quantityText(ing.quantity);
        std::string name = oneLine(ing.name);
        const std::string_view* code = codeOf(ing.unit);
        if (!code) {
            // A unit the format has no code for stays in front of the name.
            name = oneLine(ing.unit) + (name.empty() ? "" : " " + name);
            code = codeOf("");
        }
        if (name.empty()) name = "-";
        // The name field holds 28 characters; the rest goes on lines of their own, after the
        // "-" that marks them.
        std::vector<std::string> parts = wrap(name, 27);
        if (parts.empty()) parts.push_back(name);
        std::string first = std::string(7 - qty.size(), ' ') + qty + " " + std::string(*code) +
                            std::string(2 - code->size(), ' ') + " " + parts[0];
        // A name line must not read as a continuation.
        if (qty.empty() && code->empty() && parts[0].front() == '-') first.insert(11, "(") += ")";
        line(first);
        for (std::size_t k = 1; k < parts.size(); ++k) line("           -" + parts[k]);
    }
    line("");
    for (const auto& p : recipe.procedure) {
        std::string text = oneLine(p);
        const auto lines = wrap(text, 76);
        if (lines.empty()) continue;
        for (const auto& l : lines)
            // A wrapped line of its own starting with ":" would break there when read.
            line("  " + (l.front() == ':' ? " " + l : l));
        line("");
    }
    line("MMMMM");
    line("");
    return out;
}

} // namespace cookvale
