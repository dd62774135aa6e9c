// SPDX-License-Identifier: MIT
#include "interchange/html.h"

#include "atomic_file.h"

#include "store/completeness.h"
#include "store/nutritioncheck.h"

#include <fstream>

namespace cookvale {

namespace {

std::optional<double> optionalNumber(const db::Value& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.asDouble());
}

} // namespace

HtmlRecipe DisplayedRecipe(TDataModuleRecipes& r) {
    HtmlRecipe h;
    auto& q = r.qryRecipeDescDisplay;
    if (!q.isOpen() || q.isEmpty()) return h;
    h.name = q.value("Recipe Name").asText();
    h.cuisine = q.value("CuisineDesc").asText();
    h.author = q.value("Author").asText();
    h.source = q.value("Source").asText();
    h.webName = q.value("Web Page Name").asText();
    h.webLink = q.value("Web Page Link").asText();
    h.serves = optionalNumber(q.value("Number of Serves"));
    h.prepTime = optionalNumber(q.value("Preperation Time"));
    h.cookTime = optionalNumber(q.value("Cooking Time"));
    h.procedures = q.value("Procedures").asText();
    auto& types = r.tblRecipeDesAndTypesDisplay;
    for (int i = 0; i < types.recordCount(); ++i)
        h.types.push_back(types.valueAt(i, "TypeDesc").asText());
    auto& g = r.tblRecipeIngredientsDisplay;
    for (int i = 0; i < g.recordCount(); ++i)
        h.ingredients.push_back({optionalNumber(g.valueAt(i, "Quantity")),
                                 g.valueAt(i, "Unit").asText(),
                                 g.valueAt(i, "Ingredient Name").asText()});
    auto& n = r.tblRecipeNutrDisplay;
    const auto check = CheckRecipeNutrition(r.database().connection(), q.value("R_ID").asInt());
    h.completeness = check.completenessText();
    h.linkedShare = RecipeLinkedShare(r.database().connection(), q.value("R_ID").asInt()).text();
    for (int i = 0; i < n.recordCount(); ++i) {
        const double total = n.valueAt(i, "Nutr_Val").asDouble();
        h.nutrients.push_back({n.valueAt(i, "NutrDesc").asText(), total,
                               optionalNumber(n.valueAt(i, "Serve_Val")),
                               n.valueAt(i, "Units").asText(), check.per100g(total),
                               static_cast<int>(n.valueAt(i, "Nutr_No").asInt())});
    }
    return h;
}

std::string TemplateProblemMessage(TemplateProblem problem,
                                   const std::filesystem::path& templatePath) {
    switch (problem) {
    case TemplateProblem::None:
        break;
    case TemplateProblem::Unreadable:
        return "Can't read the template: " + templatePath.string();
    case TemplateProblem::NoBody:
        return "The template has no line with \"<body\": " + templatePath.string();
    }
    return {};
}

bool RenderRecipeHTML(TDataModuleRecipes& recipes, const std::filesystem::path& templatePath,
                      const std::filesystem::path& outputPath, TemplateProblem* problem) {
    // A folder opens as a stream on some systems and reads as empty: it is no template either.
    std::ifstream templ;
    std::error_code ec;
    if (!std::filesystem::is_directory(templatePath, ec))
        templ.open(templatePath, std::ios::binary);
    bool hasBody = false;
    std::string page;
    for (const auto& line : RenderTemplate(templ, DisplayedRecipe(recipes), &hasBody)) {
        page += line;
        page += '\n';
    }
    if (problem) {
        if (!templ.is_open() || templ.bad())
            *problem = TemplateProblem::Unreadable;
        else
            *problem = hasBody ? TemplateProblem::None : TemplateProblem::NoBody;
    }
    return writeFileAtomically(outputPath, page);
}

} // namespace cookvale
