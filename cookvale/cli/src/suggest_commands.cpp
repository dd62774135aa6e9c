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
    std::optional<std::string> name, quantity, unit, limit;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        auto value = [&](std::optional<std::string>& slot) {
            if (slot || i + 1 >= inv.args.size())
                throw UsageError("suggest: " + a + " needs one value");
            slot = inv.args[++i];
        };
        if (a == "--quantity")
            value(quantity);
        else if (a == "--unit")
            value(unit);
        else if (a == "--limit")
            value(limit);
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("suggest: unknown option " + a);
        else if (name)
            throw UsageError("suggest: one NAME only (quote a name of several words)");
        else
            name = a;
    }
    if (!name) throw UsageError("suggest: LINE is missing");
    // A whole line ("2 cups all-purpose flour") is read as an import reads it; with --quantity
    // or --unit the text is the name alone.
    cookvale::IngredientLine line;
    if (quantity || unit) {
        line = {*name, quantity ? amount(*quantity, "Quantity") : 1.0, unit.value_or("")};
        if (line.quantity <= 0) throw UsageError("suggest: --quantity must be above 0");
    } else {
        const auto read = cookvale::ParseIngredientLine(*name);
        line = {read.name, read.quantity, read.unit};
    }
    const long n = limit ? wholeNumber(*limit, "--limit") : 5;
    if (n < 1) throw UsageError("suggest: --limit must be 1 or more");

    StoreAccess s(inv, false);
    auto& conn = s.foods->database().connection();
    cookvale::ensureFoodWordIndex(conn);
    cookvale::FoodSuggester suggester(conn);
    auto found = suggester.suggest(line, static_cast<int>(n));
    if (found.empty()) {
        std::cerr << "No food matches \"" << line.name << "\"\n";
        return 1;
    }
    for (const auto& f : found)
        std::cout << f.food << '\t' << f.description << '\t' << f.amountText(line) << '\t'
                  << (f.confident ? "sure" : "-") << '\t' << f.why << '\n';
    return 0;
}

namespace {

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
    auto& conn = s.foods->database().connection();
    cookvale::ensureFoodWordIndex(conn);
    cookvale::FoodSuggester suggester(conn);
    cookvale::ChoiceMemory memory(conn);
    suggester.useMemory(&memory);
    const auto result = cookvale::LinkCollection(*s.recipes, suggester, dryRun);
    for (const auto& r : result.review) {
        std::cout << r.recipe << '\t' << r.position << '\t' << lineText(r.line);
        if (r.suggestions.empty()) std::cout << "\tno food found";
        int n = 0;
        for (const auto& f : r.suggestions)
            std::cout << '\t' << ++n << ") " << f.food << ' ' << f.description << " \u2014 "
                      << f.amountText(r.line) << " (" << f.why << ')';
        std::cout << '\n';
    }
    std::cout << result.count.message(dryRun) << " (" << result.recipes
              << (result.recipes == 1 ? " recipe" : " recipes") << " changed)\n";
    return 0;
}

} // namespace

int autolink(const Invocation& inv) {
    std::optional<std::string> id;
    bool dryRun = false, all = false;
    for (const auto& a : inv.args) {
        if (a == "--dry-run")
            dryRun = true;
        else if (a == "--all")
            all = true;
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("autolink: unknown option " + a);
        else if (id)
            throw UsageError("autolink: one R_ID only");
        else
            id = a;
    }
    if (all && id) throw UsageError("autolink: R_ID or --all, not both");
    if (all) return autolinkAll(inv, dryRun);
    if (!id) throw UsageError("autolink: R_ID is missing");
    const long recipe = wholeNumber(*id, "R_ID");

    StoreAccess s(inv, false);
    auto& r = *s.recipes;
    if (!locateRecipe(s, recipe)) return 1;
    auto& conn = s.foods->database().connection();
    cookvale::ensureFoodWordIndex(conn);
    cookvale::FoodSuggester suggester(conn);
    cookvale::ChoiceMemory memory(conn);
    suggester.useMemory(&memory);
    cookvale::AutolinkCount count;
    auto& ing = r.tblRecipeIngredients;
    for (int row = 0; row < ing.recordCount(); ++row) {
        if (!ing.valueAt(row, "NDB_No").isNull()) continue;
        cookvale::IngredientLine line{ing.valueAt(row, "Ingredient Name").asText(),
                                      ing.valueAt(row, "Quantity").asDouble(),
                                      ing.valueAt(row, "Unit").asText()};
        auto best = suggester.suggest(line, 1);
        std::cout << row + 1 << '\t' << line.name << '\t';
        if (best.empty() || !best.front().confident) {
            ++count.left;
            std::cout << (best.empty() ? std::string("no food found")
                                       : "not sure: " + best.front().description + " \u2014 " +
                                             best.front().amountText(line))
                      << '\n';
            continue;
        }
        const auto& f = best.front();
        std::cout << f.food << '\t' << f.description << " \u2014 " << f.amountText(line) << '\n';
        if (!dryRun && !r.LinkStoredIngredient(recipe, row + 1, f.link(line))) return 1;
        ++count.linked;
    }
    std::cout << count.message(dryRun) << '\n';
    return 0;
}

int listChoices(const Invocation& inv) {
    if (!inv.args.empty()) throw UsageError("choices: no arguments");
    StoreAccess s(inv, false);
    cookvale::ChoiceMemory memory(s.foods->database().connection());
    for (const auto& c : memory.all()) {
        char grams[32];
        std::snprintf(grams, sizeof grams, "%g", c.gramsPerUnit);
        std::cout << c.wording << '\t' << c.food << '\t' << c.description << '\t'
                  << (c.inGrams ? std::string("in grams")
                                : "measure " + std::to_string(c.weightId.value_or(0)))
                  << '\t' << grams << " g each\n";
    }
    return 0;
}

int forgetChoice(const Invocation& inv) {
    if (inv.args.size() != 1) throw UsageError("forget: one WORDING (as choices lists it)");
    StoreAccess s(inv, false);
    cookvale::ChoiceMemory memory(s.foods->database().connection());
    if (!memory.forget(inv.args[0])) {
        std::cerr << "No remembered choice for \"" << inv.args[0] << "\"\n";
        return 1;
    }
    return 0;
}

} // namespace cli
