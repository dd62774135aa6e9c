// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a template must render, never crash or hang. The recipe
// has every kind of value, including markup that must come out escaped.
#include "interchange/html_template.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cookvale::HtmlRecipe recipe = [] {
        cookvale::HtmlRecipe r;
        r.name = "Tarte <script>alert(1)</script>";
        r.cuisine = "French & \"Co\"";
        r.serves = 4;
        r.prepTime = 5;
        r.cookTime = 1e300;
        r.procedures = "Mix.\r\n\r\nBake.\rServe.\n";
        r.types = {"Dessert", "Breakfast", ""};
        r.ingredients = {{2.5, "cup", "flour"}, {std::nullopt, "", "<b>salt</b>"}};
        r.nutrients = {{"Energy", 1250.5, 312.625, "kcal"}, {"Protein", -0.0, std::nullopt, "g"}};
        return r;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    auto lines = cookvale::RenderTemplate(in, recipe);
    for (const auto& l : lines)
        if (l.find("<script>") != std::string::npos &&
            std::string(reinterpret_cast<const char*>(data), size).find("<script>") ==
                std::string::npos)
            std::abort(); // a recipe value reached the page unescaped
    return 0;
}
