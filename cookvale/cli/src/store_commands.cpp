// SPDX-License-Identifier: MIT
// Commands that work through the two data modules, as the program's windows do.
#include "commands.h"

#include "store_access.h"

#include "db/cursor.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/nutritioncheck.h"
#include "store/session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace cli {

namespace {

using Store = StoreAccess;

// Parses "ID [--flag] [--opt VALUE]..." for the commands below.
struct Args {
    std::string id;
    bool yes = false;
    std::optional<std::string> measure, amount;
};

Args parse(const Invocation& inv, const char* command, bool takesId, bool takesYes,
           bool takesMeasure) {
    Args a;
    bool haveId = false;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& s = inv.args[i];
        auto value = [&](std::optional<std::string>& slot) {
            if (i + 1 >= inv.args.size())
                throw UsageError(std::string(command) + ": " + s + " needs a value");
            slot = inv.args[++i];
        };
        if (takesYes && s == "--yes")
            a.yes = true;
        else if (takesMeasure && s == "--measure")
            value(a.measure);
        else if (takesMeasure && s == "--amount")
            value(a.amount);
        else if (!s.empty() && s[0] == '-' && s.size() > 1 &&
                 !std::isdigit(static_cast<unsigned char>(s[1])))
            throw UsageError(std::string(command) + ": unknown option " + s);
        else if (takesId && !haveId) {
            a.id = s;
            haveId = true;
        } else
            throw UsageError(std::string(command) + ": unexpected argument " + s);
    }
    if (takesId && !haveId) throw UsageError(std::string(command) + ": an identifier is missing");
    return a;
}

std::string twoDecimals(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string fmt(const db::Cursor& c, int row, const char* field) {
    return c.displayTextAt(row, field);
}

void printRecipe(cookvale::TDataModuleRecipes& r) {
    auto& q = r.qryRecipeDescDisplay;
    for (const auto& f : q.fields()) std::cout << f.name << '\t' << q.displayText(f.name) << '\n';
    std::cout << "Types";
    auto& types = r.tblRecipeDesAndTypesDisplay;
    for (int i = 0; i < types.recordCount(); ++i)
        std::cout << '\t' << types.valueAt(i, "TypeDesc").asText();
    std::cout << "\nIngredients\n";
    auto& ing = r.tblRecipeIngredientsDisplay;
    for (int i = 0; i < ing.recordCount(); ++i)
        std::cout << fmt(ing, i, "Quantity") << '\t' << fmt(ing, i, "Unit") << '\t'
                  << fmt(ing, i, "Ingredient Name") << '\t' << fmt(ing, i, "NDB_FoodDesc") << '\t'
                  << fmt(ing, i, "WeightInGram") << '\n';
    const auto check =
        cookvale::CheckRecipeNutrition(r.database().connection(), q.value("R_ID").asInt());
    if (!check.complete()) std::cout << check.completenessText() << '\n';
    std::cout << "Nutrients\n";
    auto& n = r.tblRecipeNutrDisplay;
    for (int i = 0; i < n.recordCount(); ++i) {
        const auto per100 = check.per100g(n.valueAt(i, "Nutr_Val").asDouble());
        std::cout << fmt(n, i, "NutrDesc") << '\t' << fmt(n, i, "Nutr_Val") << '\t'
                  << fmt(n, i, "Serve_Val") << '\t' << fmt(n, i, "Units") << '\t'
                  << (per100 ? twoDecimals(*per100) : std::string()) << '\n';
    }
}

// Lists all recipes and makes the one with that R_ID the displayed recipe.
bool showRecipe(Store& s, long id) {
    s.recipes->ShowAllRecipes();
    if (s.recipes->qryRecipeDescDisplay.locate("R_ID", db::Value(static_cast<std::int64_t>(id))))
        return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

} // namespace

// One list option of the foods and recipes commands: --NAME VALUE, at most one; --search may
// be followed by --remember, which adds the keyword to the window's search history. Batch work
// leaves a user's history alone unless asked.
struct ListOption {
    std::string name, value;
    bool remember = false;
};

std::optional<ListOption> listOption(const Invocation& inv, const char* command,
                                     std::initializer_list<const char*> names) {
    if (inv.args.empty()) return std::nullopt;
    std::vector<std::string> args = inv.args;
    bool remember = args.size() == 3 && args[2] == "--remember";
    if (remember) args.pop_back();
    if (args.size() != 2)
        throw UsageError(std::string(command) + ": one list option with its value at most");
    for (const char* n : names) {
        if (args[0] != n) continue;
        if (remember && args[0] != "--search")
            throw UsageError(std::string(command) + ": --remember goes with --search only");
        return ListOption{args[0], args[1], remember};
    }
    throw UsageError(std::string(command) + ": unknown option " + args[0]);
}

// Runs a --search or --advanced option on either side's searches; false for any other option.
bool runSearchOption(cookvale::SearchStore& searches, const ListOption& option) {
    if (option.name == "--search") {
        if (option.remember) searches.AddSimpleSearchKeyword(option.value);
        searches.RunSimpleSearch(option.value);
    } else if (option.name == "--advanced") {
        searches.RunAdvancedSearch(option.value);
    } else {
        return false;
    }
    return true;
}

int listFoods(const Invocation& inv) {
    auto option = listOption(inv, "foods", {"--group", "--search", "--advanced"});
    Store s(inv, false, Store::Modules::FoodsOnly);
    auto& f = *s.foods;
    // Without an option the list stays as the module opens it: every food.
    if (option && !runSearchOption(f, *option)) f.ShowFoodsOfGroup(option->value);
    auto& q = f.qryFoodDescDisplay;
    // Every food can be thousands of lines: they are read in one pass, kept nowhere, and
    // written in one piece, not line by line.
    const int number = q.fieldIndex("NDB_No"), name = q.fieldIndex("Desc");
    std::string out;
    q.forEachRow([&](const db::Statement& row) {
        out.append(row.getTextView(number))
            .append(1, '\t')
            .append(row.getTextView(name))
            .append(1, '\n');
    });
    std::cout << out;
    return 0;
}

int showFood(const Invocation& inv) {
    Args a = parse(inv, "food", true, false, true);
    long id = wholeNumber(a.id, "NDB_No");
    // Measures are numbered from 1, as the food's measure list prints them.
    int measure = a.measure ? static_cast<int>(wholeNumber(*a.measure, "--measure")) - 1 : 0;
    const double quantity = a.amount ? amount(*a.amount, "Quantity") : 1.0;
    Store s(inv, false, Store::Modules::FoodsOnly);
    if (!s.foods->ShowFood(id)) {
        std::cerr << "No food with NDB_No " << id << '\n';
        return 1;
    }
    const auto& measures = s.foods->GetFoodMeasures();
    if (a.measure && (measure < 0 || measure >= static_cast<int>(measures.size()))) {
        std::cerr << "No measure number " << *a.measure << " for this food\n";
        return 1;
    }
    if (!measures.empty()) s.foods->SelectMeasure(measure, quantity);
    for (const auto& m : measures)
        std::cout << m.Description << '\t' << db::formatNumber("#.##", m.GramsPerUnit) << '\n';
    auto& n = s.foods->tblNutrDataDisplay;
    n.refresh();
    for (int i = 0; i < n.recordCount(); ++i)
        std::cout << fmt(n, i, "NutrDesc") << '\t' << n.valueAt(i, "Nutr_Val").asText() << '\t'
                  << fmt(n, i, "ValPerMeasure") << '\t' << fmt(n, i, "Units") << '\n';
    return 0;
}

int listRecipes(const Invocation& inv) {
    auto option = listOption(inv, "recipes", {"--cuisine", "--type", "--search", "--advanced"});
    Store s(inv, false);
    auto& r = *s.recipes;
    // A saved search of no such name leaves the list as it is: every recipe.
    if (!option || option->name == "--advanced") r.ShowAllRecipes();
    if (option && !runSearchOption(r, *option)) {
        if (option->name == "--cuisine")
            r.ShowRecipesOfCuisine(option->value);
        else
            r.ShowRecipesOfType(option->value);
    }
    auto& q = r.qryRecipeDescDisplay;
    for (int i = 0; i < q.recordCount(); ++i)
        std::cout << q.valueAt(i, "R_ID").asText() << '\t' << q.valueAt(i, "Recipe Name").asText()
                  << '\n';
    return 0;
}

int showRecipeCommand(const Invocation& inv) {
    Args a = parse(inv, "recipe", true, false, false);
    long id = wholeNumber(a.id, "R_ID");
    Store s(inv, false);
    if (!showRecipe(s, id)) return 1;
    printRecipe(*s.recipes);
    return 0;
}

int calculate(const Invocation& inv) {
    Args a = parse(inv, "calc", true, false, false);
    long id = wholeNumber(a.id, "R_ID");
    Store s(inv, false);
    if (!s.recipes->CalculateRecipe(id)) return 1;
    if (!showRecipe(s, id)) return 1;
    printRecipe(*s.recipes);
    return 0;
}

int deleteRecipe(const Invocation& inv) {
    Args a = parse(inv, "delete-recipe", true, true, false);
    long id = wholeNumber(a.id, "R_ID");
    Store s(inv, a.yes);
    return s.recipes->DeleteRecipe(id) ? 0 : 1;
}

int deleteFood(const Invocation& inv) {
    Args a = parse(inv, "delete-food", true, true, false);
    long id = wholeNumber(a.id, "NDB_No");
    // Recipes that use the food are told of and unlinked: both modules are needed.
    Store s(inv, a.yes);
    return s.foods->DeleteFood(id) ? 0 : 1;
}

int linkIngredient(const Invocation& inv) {
    std::vector<std::string> positional;
    std::optional<std::string> measureText, amountText, gramsText;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& s = inv.args[i];
        auto value = [&](std::optional<std::string>& slot) {
            if (slot || i + 1 >= inv.args.size())
                throw UsageError("link: " + s + " needs one value");
            slot = inv.args[++i];
        };
        if (s == "--measure")
            value(measureText);
        else if (s == "--amount")
            value(amountText);
        else if (s == "--grams")
            value(gramsText);
        else if (s.size() > 1 && s[0] == '-' && !std::isdigit(static_cast<unsigned char>(s[1])))
            throw UsageError("link: unknown option " + s);
        else
            positional.push_back(s);
    }
    if (positional.size() != 3) throw UsageError("link: R_ID POSITION NDB_No are needed");
    const bool byMeasure = measureText || amountText;
    if (byMeasure == gramsText.has_value())
        throw UsageError("link: either --measure N --amount X or --grams G");
    if (byMeasure && !(measureText && amountText))
        throw UsageError("link: --measure and --amount go together");
    const long id = wholeNumber(positional[0], "R_ID");
    const long position = wholeNumber(positional[1], "POSITION");
    const long food = wholeNumber(positional[2], "NDB_No");
    const double quantity =
        byMeasure ? amount(*amountText, "Quantity") : amount(*gramsText, "Grams");
    const long measure = byMeasure ? wholeNumber(*measureText, "--measure") : 0;

    Store s(inv, false);
    const auto link = byMeasure
                          ? s.recipes->MeasureLink(food, static_cast<int>(measure - 1), quantity)
                          : s.recipes->GramsLink(food, quantity);
    if (!link || !s.recipes->LinkStoredIngredient(id, static_cast<int>(position), link)) return 1;
    if (!showRecipe(s, id)) return 1;
    printRecipe(*s.recipes);
    return 0;
}

int unlinkIngredient(const Invocation& inv) {
    if (inv.args.size() != 2) throw UsageError("unlink: R_ID POSITION are needed");
    const long id = wholeNumber(inv.args[0], "R_ID");
    const long position = wholeNumber(inv.args[1], "POSITION");
    Store s(inv, false);
    if (!s.recipes->LinkStoredIngredient(id, static_cast<int>(position), std::nullopt)) return 1;
    if (!showRecipe(s, id)) return 1;
    printRecipe(*s.recipes);
    return 0;
}

} // namespace cli
