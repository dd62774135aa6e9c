// SPDX-License-Identifier: MIT
// The template language of the HTML export, over plain values. No database here.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace cookvale {

// The values of one recipe as the HTML export shows them; null numbers are empty optionals.
struct HtmlRecipe {
    std::string name, cuisine, author, source, webName, webLink;
    std::optional<double> serves, prepTime, cookTime;
    std::string procedures; // the memo, lines separated by line breaks
    struct Ingredient {
        std::optional<double> quantity;
        std::string unit, name;
    };
    struct Nutrient {
        std::string name;
        double total = 0.0;
        std::optional<double> perServe;
        std::string units;
        std::optional<double> per100g = {}; // of the dish's linked weight
        int number = 0;                     // Nutr_No, for its daily value
    };
    std::vector<std::string> types;
    std::vector<Ingredient> ingredients;
    std::vector<Nutrient> nutrients; // only those to be shown
    // "3 of 9 ingredients are not linked; totals are incomplete", or empty.
    std::string completeness = {};
    // What the totals cover: "Totals of 5 of 7 ingredients (82% of the weight)", "Totals of all
    // 7 ingredients", or empty without ingredients.
    std::string linkedShare = {};
};

// The daily value of a nutrient for food labels (adults and children of 4 years and over), in
// the nutrient's own units; none for a nutrient without one.
std::optional<double> DailyValue(int nutrientNumber);

// The address the footer links to.
inline constexpr const char* kProductPage = "https://cookvale.example.org/";

// The output lines (without line breaks) of a recipe rendered through a template. A stream
// that cannot be read renders as a template without a body. hasBody, when given, tells
// whether the template had its body line (else the page holds the template error).
std::vector<std::string> RenderTemplate(std::istream& templ, const HtmlRecipe& recipe,
                                        bool* hasBody = nullptr);

} // namespace cookvale
