// SPDX-License-Identifier: MIT
// Food suggestions for an ingredient line, and linking a recipe's ingredients by them.
#include "commands.h"

#include "store_access.h"

#include "interchange/ingredient_line.h"
#include "store/autolink.h"
#include "store/suggest.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace cli {

int suggestFoods(const Invocation& inv) {
    const Arguments a =
        readArguments(inv.args, {.command = "suggest",
                                 .options = {{"--quantity", Option::Kind::Value},
                                             {"--unit", Option::Kind::Value},
                                             {"--limit", Option::Kind::Value},
                                             kJsonOption},
                                 .positional = {"LINE"},
                                 .required = 1,
                                 .tooMany = "one NAME only (quote a name of several words)"});
    const std::string& name = a.positional()[0];
    const auto quantity = a.value("--quantity"), unit = a.value("--unit"),
               limit = a.value("--limit");
    // A whole line ("2 cups all-purpose flour") is read as an import reads it; with --quantity
    // or --unit the text is the name alone.
    cookvale::IngredientLine line;
    // With --quantity or --unit the text is taken as the name alone; a missing quantity is 1 and a
    // missing unit empty, e.g. "milk --quantity 2 --unit cups" gives 2, "cups", "milk".
    if (quantity || unit) {
        line = {name, quantity ? amount(*quantity, "Quantity") : 1.0, unit.value_or("")};
        // amount accepts 0, so a zero quantity is refused here rather than suggesting foods for
        // nothing.
        if (line.quantity <= 0) throw UsageError("suggest: --quantity must be above 0");
    } else {
        const auto read = cookvale::ParseIngredientLine(name);
        line = {read.name, read.quantity, read.unit};
    }
    // Five foods unless --limit says otherwise; 0 is refused here.
    const int n = limit ? smallNumber(*limit, "--limit") : 5;
    if (n < 1) throw UsageError("suggest: --limit must be 1 or more");

    StoreAccess s(inv, false);
    // A choice the user made for this wording comes first, as it does when linking.
    cookvale::RememberingSuggester remembering(s.foods->database().connection());
    auto found = remembering.suggester().suggest(line, n);
    // No match is exit code 1 with the line's name on stderr and nothing on stdout, even with
    // --json.
    if (found.empty()) {
        std::cerr << "No food matches \"" << line.name << "\"\n";
        return 1;
    }
    // The line is recorded as read, unit included: "cups" stays "cups" though the food's measure
    // is "cup".
    SuggestReport report{line.quantity, line.unit, line.name, {}};
    for (const auto& f : found)
        report.foods.push_back(
            {f.food, f.description, f.amountText(line), f.measure, f.why, f.grams, f.confident});
    return emit(formatOf(a), report);
}

namespace {

// Joins quantity, unit and name with single spaces, dropping a quantity of 0 or less and an empty
// unit; %g writes the shortest form, so {milk, 2, cup} reads "2 cup milk" and 0.5 reads "0.5".
std::string lineText(const cookvale::IngredientLine& line) {
    std::string q;
    if (line.quantity > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", line.quantity);
        q = std::string(buf) + " ";
    }
    return q + (line.unit.empty() ? std::string() : line.unit + " ") + line.name;
}

// Every recipe at once: the sure lines linked, the rest listed with their best foods and why.
int autolinkAll(const Invocation& inv, bool dryRun) {
    StoreAccess s(inv, false);
    cookvale::RememberingSuggester remembering(s.foods->database().connection());
    // LinkCollection goes over every recipe with dryRun passed through; its review list holds the
    // lines it left unlinked.
    const auto result = cookvale::LinkCollection(*s.recipes, remembering.suggester(), dryRun);
    for (const auto& r : result.review) {
        // One line a reviewed ingredient: recipe, position and the line as read, then each
        // suggestion numbered from 1, or "no food found".
        std::cout << r.recipe << '\t' << r.position << '\t' << lineText(r.line);
        if (r.suggestions.empty()) std::cout << "\tno food found";
        int n = 0;
        for (const auto& f : r.suggestions)
            std::cout << '\t' << ++n << ") " << f.food << ' ' << f.description << " \u2014 "
                      << f.amountText(r.line) << " (" << f.why << ')';
        std::cout << '\n';
    }
    // The summary counts lines and recipes changed, "recipe" singular only for exactly one.
    std::cout << result.count.message(dryRun) << " (" << result.recipes
              << (result.recipes == 1 ? " recipe" : " recipes") << " changed)\n";
    return 0;
}

} // namespace

int autolink(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, {.command = "autolink",
                                                 .options = {{"--dry-run"}, {"--all"}},
                                                 .positional = {"R_ID"},
                                                 .tooMany = "one R_ID only"});
    const bool dryRun = a.has("--dry-run"), all = a.has("--all");
    const std::optional<std::string> id =
        a.positional().empty() ? std::nullopt : std::optional(a.positional()[0]);
    // R_ID and --all exclude each other and one of them is required; the checks run in that order,
    // so both given is reported before a missing R_ID.
    if (all && id) throw UsageError("autolink: R_ID or --all, not both");
    if (all) return autolinkAll(inv, dryRun);
    if (!id) throw UsageError("autolink: R_ID is missing");
    const std::int64_t recipe = wholeNumber(*id, "R_ID");

    StoreAccess s(inv, false);
    auto& r = *s.recipes;
    // Positions tblRecipeDesc on the recipe so tblRecipeIngredients holds its lines.
    if (!locateRecipe(s, recipe)) return 1;
    cookvale::RememberingSuggester remembering(s.foods->database().connection());
    auto& suggester = remembering.suggester();
    cookvale::AutolinkCount count;
    auto& ing = r.tblRecipeIngredients;
    for (int row = 0; row < ing.recordCount(); ++row) {
        // Lines already linked are left as they are and not counted.
        if (!ing.valueAt(row, "NDB_No").isNull()) continue;
        cookvale::IngredientLine line{ing.valueAt(row, "Ingredient Name").asText(),
                                      ing.valueAt(row, "Quantity").asDouble(),
                                      ing.valueAt(row, "Unit").asText()};
        // Only the best food is asked for; it is linked only when the suggester is confident of
        // it.
        auto best = suggester.suggest(line, 1);
        // Positions are numbered from 1, as LinkStoredIngredient and the link command take them.
        std::cout << row + 1 << '\t' << line.name << '\t';
        if (best.empty() || !best.front().confident) {
            // A missing or unsure best match is counted as left and printed with its guess, never
            // linked.
            ++count.left;
            std::cout << (best.empty() ? std::string("no food found")
                                       : "not sure: " + best.front().description + " \u2014 " +
                                             best.front().amountText(line))
                      << '\n';
            continue;
        }
        const auto& f = best.front();
        std::cout << f.food << '\t' << f.description << " \u2014 " << f.amountText(line) << '\n';
        // A dry run prints and counts the link without storing it; a failed store stops with exit
        // 1 before the summary.
        if (!dryRun && !r.LinkStoredIngredient(recipe, row + 1, f.link(line))) return 1;
        ++count.linked;
    }
    std::cout << count.message(dryRun) << '\n';
    return 0;
}

int listChoices(const Invocation& inv) {
    readArguments(inv.args, {.command = "choices", .tooMany = "no arguments"});
    StoreAccess s(inv, false);
    cookvale::ChoiceMemory memory(s.foods->database().connection());
    for (const auto& c : memory.all()) {
        char grams[32];
        // %g keeps the weight short: 244 is written "244", not "244.000000".
        std::snprintf(grams, sizeof grams, "%g", c.gramsPerUnit);
        std::cout << c.wording << '\t' << c.food << '\t' << c.description << '\t'
                  << (c.inGrams ? std::string("in grams")
                                : "measure " + std::to_string(c.weightId.value_or(0)))
                  << '\t' << grams << " g each\n";
    }
    return 0;
}

int forgetChoice(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, {.command = "forget",
                                                 .positional = {"WORDING"},
                                                 .required = 1,
                                                 .tooMany = "one WORDING (as choices lists it)"});
    const std::string& wording = a.positional()[0];
    StoreAccess s(inv, false);
    cookvale::ChoiceMemory memory(s.foods->database().connection());
    // The wording must match as choices lists it; none is exit code 1.
    if (!memory.forget(wording)) {
        std::cerr << "No remembered choice for \"" << wording << "\"\n";
        return 1;
    }
    return 0;
}

} // namespace cli
