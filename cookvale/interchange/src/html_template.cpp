// SPDX-License-Identifier: MIT
#include "interchange/html_template.h"

#include "text.h"

#include <functional>
#include <string_view>

namespace cookvale {

namespace {

using text::escapeHtml;
using text::startsWith;

// Template lines are taken whole, whatever their length: cutting one would split a tag.
bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string orBrackets(const std::optional<double>& v,
                       const std::function<std::string(double)>& f) {
    return v ? f(*v) : std::string("[ ]");
}

std::string generalText(double v) {
    return text::general(v, 15);
}

std::optional<double> knownTime(const std::optional<double>& minutes) {
    if (minutes && *minutes < 0) return std::nullopt;
    return minutes;
}

// The single-value token a line starts with, replaced by its value; nullopt when it is none.
std::optional<std::string> tokenValue(std::string_view line, const HtmlRecipe& r) {
    if (startsWith(line, "#RECIPENAME")) return escapeHtml(r.name);
    if (startsWith(line, "#NUMBEROFSERVES")) return orBrackets(r.serves, generalText);
    // Both times as the numbers they are (5, 2.5), alike; a negative time is the files' mark
    // of an unknown one and shows as a missing value.
    if (startsWith(line, "#PREPTIME")) return orBrackets(knownTime(r.prepTime), generalText);
    if (startsWith(line, "#COOKTIME")) return orBrackets(knownTime(r.cookTime), generalText);
    if (startsWith(line, "#CUISINE")) return escapeHtml(r.cuisine);
    if (startsWith(line, "#AUTHOR")) return escapeHtml(r.author);
    if (startsWith(line, "#SOURCE")) return escapeHtml(r.source);
    if (startsWith(line, "#WEBNAME")) return escapeHtml(r.webName);
    if (startsWith(line, "#WEBLINK")) return escapeHtml(r.webLink);
    if (startsWith(line, "#NUTRITION_COMPLETENESS")) return escapeHtml(r.completeness);
    if (startsWith(line, "#LINKED_SHARE")) return escapeHtml(r.linkedShare);
    return std::nullopt;
}

struct Block {
    const char* start;
    const char* end;
};
constexpr Block kProcedure{"#LIST_PROCEDURE_START", "#LIST_PROCEDURE_END"};
constexpr Block kIngredient{"#LIST_INGREDIENT_START", "#LIST_INGREDIENT_END"};
constexpr Block kNutrient{"#LIST_NUTRIENTS_START", "#LIST_NUTRIENTS_END"};
constexpr Block kTypes{"#LIST_TYPES_START", "#LIST_TYPES_END"};

// Emits the block once per item; element(item, line) gives a line's replacement or nullopt
// when the line is not an element token and is copied.
void emitBlock(
    std::vector<std::string>& out, const std::vector<std::string>& body, std::size_t items,
    const std::function<std::optional<std::string>(std::size_t, std::string_view)>& element,
    const std::function<bool(std::size_t, std::string_view)>& skip = {}) {
    for (std::size_t i = 0; i < items; ++i) {
        for (const auto& line : body) {
            if (skip && skip(i, line)) continue;
            if (auto v = element(i, line))
                out.push_back(std::move(*v));
            else
                out.push_back(line);
        }
    }
}

void footer(std::vector<std::string>& out) {
    out.emplace_back("<HR>");
    out.emplace_back(R"(<FONT SIZE=1 COLOR="#646464"><DIV ALIGN="RIGHT">)");
    out.push_back(std::string(R"(this recipe was produced using: <A HREF=")") + kProductPage +
                  R"(">Cookvale</A>)");
    out.emplace_back("</DIV>");
    out.emplace_back("</FONT>");
}

} // namespace

std::optional<double> DailyValue(int nutrientNumber) {
    // Reference amounts of the food label rules of 2016 (US FDA, 21 CFR 101.9(c)).
    static const std::pair<int, double> kValues[] = {
        {204, 78},  {606, 20},  {601, 300},  {307, 2300}, {205, 275},  {291, 28},
        {203, 50},  {328, 20},  {301, 1300}, {303, 18},   {306, 4700}, {320, 900},
        {401, 90},  {304, 420}, {305, 1250}, {309, 11},   {312, 0.9},  {315, 2.3},
        {317, 55},  {404, 1.2}, {405, 1.3},  {406, 16},   {410, 5},    {415, 1.7},
        {435, 400}, {418, 2.4}, {421, 550},  {323, 15},   {430, 120},
    };
    for (const auto& [number, value] : kValues)
        if (number == nutrientNumber) return value;
    return std::nullopt;
}

std::vector<std::string> RenderTemplate(std::istream& templ, const HtmlRecipe& r, bool* hasBody) {
    std::vector<std::string> out = {"<HTML>", "<HEAD>", "<TITLE>" + escapeHtml(r.name) + "</TITLE>",
                                    R"(<META NAME="generator" CONTENT="Cookvale 1.0">)", "</HEAD>"};
    std::string line;
    bool body = false;
    while (readLine(templ, line)) {
        if (text::lowerAscii(line).find("<body") != std::string::npos) {
            body = true;
            break;
        }
    }
    if (hasBody) *hasBody = body;
    bool footerPlaced = false;
    if (!body) {
        out.insert(out.end(), {"<BODY>", "ERROR in the Template File", "</BODY>"});
    } else {
        const std::vector<std::string> procedure = text::splitLines(r.procedures);
        bool have = true; // line holds the next template line to handle
        while (have) {
            const Block* block = nullptr;
            for (const Block* b : {&kProcedure, &kIngredient, &kNutrient, &kTypes})
                if (startsWith(line, b->start)) block = b;
            if (block) {
                std::string startLine = line;
                std::vector<std::string> lines;
                while ((have = readLine(templ, line)) && !startsWith(line, block->end))
                    lines.push_back(line);
                if (block == &kProcedure) {
                    emitBlock(out, lines, procedure.size(), [&](std::size_t i, std::string_view l) {
                        return startsWith(l, "#PROCEDURE_ELEMENT")
                                   ? std::optional(escapeHtml(procedure[i]))
                                   : std::nullopt;
                    });
                } else if (block == &kIngredient) {
                    emitBlock(out, lines, r.ingredients.size(),
                              [&](std::size_t i, std::string_view l) {
                                  const auto& g = r.ingredients[i];
                                  std::optional<std::string> v;
                                  if (startsWith(l, "#INGREDIENT_QUANTITY"))
                                      v = g.quantity ? generalText(*g.quantity) : std::string();
                                  else if (startsWith(l, "#INGREDIENT_UNIT"))
                                      v = escapeHtml(g.unit);
                                  else if (startsWith(l, "#INGREDIENT_NAME"))
                                      v = escapeHtml(g.name);
                                  return v;
                              });
                } else if (block == &kNutrient) {
                    emitBlock(out, lines, r.nutrients.size(),
                              [&](std::size_t i, std::string_view l) {
                                  const auto& n = r.nutrients[i];
                                  std::optional<std::string> v;
                                  if (startsWith(l, "#NUTRIENT_NAME"))
                                      v = escapeHtml(n.name);
                                  else if (startsWith(l, "#NUTRIENT_VAL_TOTAL"))
                                      v = text::fixed(n.total, 2);
                                  // "%2.f", unlike the total; a missing per-serve value counts as 0.
                                  else if (startsWith(l, "#NUTRIENT_VAL_SERVE"))
                                      v = text::fixed(n.perServe.value_or(0.0), 0, 2);
                                  else if (startsWith(l, "#NUTRIENT_UNIT"))
                                      v = escapeHtml(n.units);
                                  else if (startsWith(l, "#NUTRIENT_VAL_100G"))
                                      v = n.per100g ? text::fixed(*n.per100g, 2) : std::string();
                                  else if (startsWith(l, "#NUTRIENT_DAILY_VALUE")) {
                                      auto dv = DailyValue(n.number);
                                      v = dv && n.perServe
                                              ? text::fixed(*n.perServe * 100.0 / *dv, 0) + "%"
                                              : std::string();
                                  }
                                  return v;
                              });
                } else {
                    std::size_t at = startLine.find("SEPERATOR=");
                    std::string separator;
                    if (at != std::string::npos && at + 10 < startLine.size()) {
                        // One character: in UTF-8 its continuation bytes come with it.
                        std::size_t end = at + 11;
                        while (end < startLine.size() &&
                               (static_cast<unsigned char>(startLine[end]) & 0xC0) == 0x80 &&
                               end - (at + 10) < 4)
                            ++end;
                        separator = startLine.substr(at + 10, end - (at + 10));
                    }
                    const std::size_t count = r.types.size();
                    emitBlock(
                        out, lines, count,
                        [&](std::size_t i, std::string_view l) {
                            std::optional<std::string> v;
                            if (startsWith(l, "#TYPE_ELEMENT"))
                                v = escapeHtml(r.types[i]);
                            else if (startsWith(l, "#SEPERATOR"))
                                v = separator;
                            return v;
                        },
                        [&](std::size_t i, std::string_view l) {
                            return i + 1 == count && !startsWith(l, "#TYPE_ELEMENT") &&
                                   startsWith(l, "#SEPERATOR");
                        });
                }
                // The end line is dropped; carry on after it.
                if (have) have = readLine(templ, line);
                continue;
            }
            if (!line.empty() && line[0] == '#') {
                if (auto v = tokenValue(line, r)) out.push_back(std::move(*v));
            } else {
                if (text::lowerAscii(line).find("/body") != std::string::npos) {
                    footer(out);
                    footerPlaced = true;
                }
                out.push_back(line);
            }
            have = readLine(templ, line);
        }
    }
    if (!footerPlaced) {
        footer(out);
        out.emplace_back("</BODY>");
    }
    out.emplace_back("</HTML>");
    return out;
}

} // namespace cookvale
