// SPDX-License-Identifier: MIT
// Commands that work through the two data modules, as the program's windows do.
#include "commands.h"

#include "store_access.h"

#include "store/autolink.h"

#include "db/cursor.h"
#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/nutritioncheck.h"
#include "store/session.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

using Store = StoreAccess;

// A command that takes one identifier (and the options given).
ArgumentSpec oneId(const char* command, const char* id, std::vector<Option> options = {}) {
    // The identifier is the only positional and the one required; options default to none, and the
    // ones passed in are moved into the spec.
    return {.command = command, .options = std::move(options), .positional = {id}, .required = 1};
}

// Value and display text come from the same row and field, so a Cell's JSON value and its text
// never describe different records.
Cell cellAt(const db::Cursor& c, int row, const char* field) {
    return {c.valueAt(row, field), c.displayTextAt(row, field)};
}

// The displayed recipe as data: its fields, types, ingredients and nutrient totals.
RecipeReport recipeReport(cookvale::TDataModuleRecipes& r) {
    // Reads whichever record qryRecipeDescDisplay is positioned on, so callers make the recipe
    // current first (displayRecipe); the types, ingredient and nutrient tables follow that record
    // and are read whole.
    RecipeReport out;
    auto& q = r.qryRecipeDescDisplay;
    for (const auto& f : q.fields())
        out.fields.push_back({f.name, {q.value(f.name), q.displayText(f.name)}});
    auto& types = r.tblRecipeDesAndTypesDisplay;
    for (int i = 0; i < types.recordCount(); ++i)
        out.types.push_back(types.valueAt(i, "TypeDesc").asText());
    auto& ing = r.tblRecipeIngredientsDisplay;
    for (int i = 0; i < ing.recordCount(); ++i) {
        // A null NDB_No marks an unlinked line; it decides both the food id below and whether a 0
        // g weight is dropped.
        const db::Value food = ing.valueAt(i, "NDB_No");
        // The wizard's save keeps 0 g for an unlinked line: no weight, shown as none, as an
        // imported or unlinked line shows it (a weight the line kept is shown).
        const bool noWeight = food.isNull() && ing.valueAt(i, "WeightInGram").asDouble() == 0;
        // A linked line keeps its weight cell even at 0 g; only an unlinked line at 0 g gets the
        // empty Cell, so it carries neither value nor text.
        out.ingredients.push_back(
            {cellAt(ing, i, "Quantity"), noWeight ? Cell{} : cellAt(ing, i, "WeightInGram"),
             ing.displayTextAt(i, "Unit"), ing.displayTextAt(i, "Ingredient Name"),
             ing.displayTextAt(i, "NDB_FoodDesc"),
             food.isNull() ? std::nullopt : std::optional<std::int64_t>(food.asInt())});
    }
    // The counts come from a query by the displayed R_ID, not from the loaded table; for the
    // fixture's one linked cup of milk they are 1 ingredient, 0 unlinked and 244 linked grams.
    const auto check =
        cookvale::CheckRecipeNutrition(r.database().connection(), q.value("R_ID").asInt());
    out.ingredientCount = check.ingredients;
    out.unlinked = check.unlinked;
    out.linkedGrams = check.linkedGrams;
    if (!check.complete()) out.completenessText = check.completenessText();
    auto& n = r.tblRecipeNutrDisplay;
    for (int i = 0; i < n.recordCount(); ++i)
        out.nutrients.push_back({n.valueAt(i, "Nutr_No").asInt(), n.displayTextAt(i, "NutrDesc"),
                                 n.displayTextAt(i, "Units"), cellAt(n, i, "Nutr_Val"),
                                 cellAt(n, i, "Serve_Val"),
                                 check.per100g(n.valueAt(i, "Nutr_Val").asDouble())});
    return out;
}

// link and unlink show the recipe as it is now stored, as text.
int printRecipe(cookvale::TDataModuleRecipes& r) {
    // Always text, whatever the command: link and unlink accept no --json.
    return writeOutput(toText(recipeReport(r)));
}

// The list options of foods and recipes: one of them at most; --remember goes with --search
// and adds the keyword to the window's search history. Batch work leaves a user's history
// alone unless asked.
struct ListOption {
    std::string name, value;
    bool remember = false;
};

// Walks the names in their listed order and keeps the one with a value; a second one throws, so
// "recipes --type Drink --cuisine Home" is refused whichever was typed first. Returns nullopt when
// none is given.
std::optional<ListOption> listOption(const Arguments& a, const char* command,
                                     std::initializer_list<const char*> names) {
    std::optional<ListOption> chosen;
    for (const char* n : names) {
        auto v = a.value(n);
        if (!v) continue;
        if (chosen)
            throw UsageError(std::string(command) + ": one list option with its value at most");
        chosen = ListOption{n, *v, a.has("--remember")};
    }
    // Checked after the loop, so --remember alone, or with --group, --cuisine, --type or
    // --advanced, is refused too.
    if (a.has("--remember") && (!chosen || chosen->name != "--search"))
        throw UsageError(std::string(command) + ": --remember goes with --search only");
    return chosen;
}

ArgumentSpec listSpec(const char* command, std::initializer_list<const char*> names) {
    // Every list command takes the --remember and --json flags plus its own value options; which
    // of them may be combined is left to listOption.
    ArgumentSpec spec{.command = command, .options = {{"--remember"}, kJsonOption}};
    for (const char* n : names) spec.options.push_back({n, Option::Kind::Value});
    return spec;
}

// Runs a --search or --advanced option on either side's searches; false for any other option.
bool runSearchOption(cookvale::SearchStore& searches, const ListOption& option) {
    if (option.name == "--search") {
        // The keyword enters the history before the search runs, and only when --remember was
        // given.
        if (option.remember) searches.AddSimpleSearchKeyword(option.value);
        searches.RunSimpleSearch(option.value);
    } else if (option.name == "--advanced") {
        searches.RunAdvancedSearch(option.value);
    } else {
        return false;
    }
    return true;
}

} // namespace

int listFoods(const Invocation& inv) {
    const auto names = {"--group", "--search", "--advanced"};
    const Arguments a = readArguments(inv.args, listSpec("foods", names));
    const auto option = listOption(a, "foods", names);
    // yes is false: any question the foods module asks is answered No on stderr and counted as
    // declined.
    Store s(inv, false, Store::Modules::FoodsOnly);
    auto& f = *s.foods;
    // Without an option the list stays as the module opens it: every food.
    if (option && !runSearchOption(f, *option)) f.ShowFoodsOfGroup(option->value);
    auto& q = f.qryFoodDescDisplay;
    // Every food can be thousands of lines: they are read in one pass, not row by row through
    // the cursor.
    const int number = q.fieldIndex("NDB_No"), name = q.fieldIndex("Desc");
    // Nothing is read yet: the lambda captures q and the indexes by reference, and rows are read
    // only when emit's writer calls it, before s is destroyed at the return.
    const FoodList list{[&](const ListRowVisitor& visit) {
        q.forEachRow(
            [&](const db::Statement& row) { visit(row.getInt(number), row.getTextView(name)); });
    }};
    return emit(formatOf(a), list);
}

int showFood(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, oneId("food", "NDB_No",
                                                      {{"--measure", Option::Kind::Value},
                                                       {"--amount", Option::Kind::Value},
                                                       kJsonOption}));
    const std::int64_t id = wholeNumber(a.positional()[0], "NDB_No");
    const auto measureText = a.value("--measure");
    // Measures are numbered from 1, as the food's measure list prints them.
    const int measure = measureText ? smallNumber(*measureText, "--measure") : 1;
    const auto amountText = a.value("--amount");
    // amount refuses values it cannot take: "--amount nan" exits 2 with "Quantity must be a number
    // from 0 to 1e+06".
    const double quantity = amountText ? amount(*amountText, "Quantity") : 1.0;
    Store s(inv, false, Store::Modules::FoodsOnly);
    if (!s.foods->ShowFood(id)) {
        std::cerr << "No food with NDB_No " << id << '\n';
        return 1;
    }
    const auto& measures = s.foods->GetFoodMeasures();
    // Only a given --measure is checked: a food with two measures refuses "--measure 3", while a
    // food with none and no --measure passes and gets no measure below.
    if (measureText && (measure < 1 || measure > static_cast<int>(measures.size()))) {
        std::cerr << "No measure number " << *measureText << " for this food\n";
        return 1;
    }
    FoodReport report;
    report.food = id;
    report.name = s.foods->qryFoodDescDisplay.value("Desc").asText();
    report.amount = quantity;
    if (!measures.empty()) {
        // SelectMeasure takes a 0-based index, so "--measure 2" selects index 1; with no measures
        // nothing is selected and report.measure stays empty.
        s.foods->SelectMeasure(measure - 1, quantity);
        report.measure = measure;
    }
    report.grams = s.foods->CurrentGrams();
    for (const auto& m : measures) report.measures.push_back({m.Description, m.GramsPerUnit});
    auto& n = s.foods->tblNutrDataDisplay;
    // Refreshed after SelectMeasure, so ValPerMeasure is read for the measure and amount just
    // chosen: 3.3 g per 100 g at 45 g is 1.485, shown as 1.49.
    n.refresh();
    for (int i = 0; i < n.recordCount(); ++i) {
        // The per-100 g cell's text is the raw value as text ("3.3"), while the per-measure cell
        // takes the table's display text.
        const db::Value per100g = n.valueAt(i, "Nutr_Val");
        report.nutrients.push_back({n.valueAt(i, "Nutr_No").asInt(),
                                    n.displayTextAt(i, "NutrDesc"),
                                    n.displayTextAt(i, "Units"),
                                    {per100g, per100g.asText()},
                                    cellAt(n, i, "ValPerMeasure")});
    }
    return emit(formatOf(a), report);
}

int listRecipes(const Invocation& inv) {
    const auto names = {"--cuisine", "--type", "--search", "--advanced"};
    const Arguments a = readArguments(inv.args, listSpec("recipes", names));
    const auto option = listOption(a, "recipes", names);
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
    // Unlike the foods list, recipes are read row by row through the cursor; the lambda reads q,
    // so it must run before s is destroyed, as emit does.
    const RecipeList list{[&](const ListRowVisitor& visit) {
        for (int i = 0; i < q.recordCount(); ++i)
            visit(q.valueAt(i, "R_ID").asInt(), q.valueAt(i, "Recipe Name").asText());
    }};
    return emit(formatOf(a), list);
}

int showRecipeCommand(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, oneId("recipe", "R_ID", {kJsonOption}));
    const std::int64_t id = wholeNumber(a.positional()[0], "R_ID");
    Store s(inv, false);
    // Lists every recipe and positions the display query on this one before the report reads it;
    // exit 1 when there is none.
    if (!displayRecipe(s, id)) return 1;
    return emit(formatOf(a), recipeReport(*s.recipes));
}

int calculate(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, oneId("calc", "R_ID", {kJsonOption}));
    const std::int64_t id = wholeNumber(a.positional()[0], "R_ID");
    Store s(inv, false);
    // Totals are calculated and stored first; the display is opened afterwards so the report reads
    // the recipe from that later listing.
    if (!s.recipes->CalculateRecipe(id)) return 1;
    if (!displayRecipe(s, id)) return 1;
    return emit(formatOf(a), recipeReport(*s.recipes));
}

int deleteRecipe(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, oneId("delete-recipe", "R_ID", {{"--yes"}}));
    const std::int64_t id = wholeNumber(a.positional()[0], "R_ID");
    // --yes answers the module's questions Yes; without it each is answered No, and DeleteRecipe's
    // result alone decides exit 0 or 1.
    Store s(inv, a.has("--yes"));
    return s.recipes->DeleteRecipe(id) ? 0 : 1;
}

int deleteFood(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, oneId("delete-food", "NDB_No", {{"--yes"}}));
    const std::int64_t id = wholeNumber(a.positional()[0], "NDB_No");
    // Recipes that use the food are told of and unlinked: both modules are needed.
    Store s(inv, a.has("--yes"));
    return s.foods->DeleteFood(id) ? 0 : 1;
}

int linkIngredient(const Invocation& inv) {
    const Arguments a = readArguments(inv.args, {.command = "link",
                                                 .options = {{"--measure", Option::Kind::Value},
                                                             {"--amount", Option::Kind::Value},
                                                             {"--grams", Option::Kind::Value},
                                                             {"--remember"}},
                                                 .positional = {"R_ID", "POSITION", "NDB_No"},
                                                 .required = 3});
    const auto measureText = a.value("--measure"), amountText = a.value("--amount"),
               gramsText = a.value("--grams");
    const bool remember = a.has("--remember");
    const auto& positional = a.positional();
    const bool byMeasure = measureText || amountText;
    // Exactly one mode: "--grams 5 --amount 2" and a link with neither are both refused here.
    if (byMeasure == gramsText.has_value())
        throw UsageError("link: either --measure N --amount X or --grams G");
    // --measure without --amount, or the reverse, is refused before any number is parsed.
    if (byMeasure && !(measureText && amountText))
        throw UsageError("link: --measure and --amount go together");
    const std::int64_t id = wholeNumber(positional[0], "R_ID");
    const int position = smallNumber(positional[1], "POSITION");
    const std::int64_t food = wholeNumber(positional[2], "NDB_No");
    const double quantity =
        byMeasure ? amount(*amountText, "Quantity") : amount(*gramsText, "Grams");
    const int measure = byMeasure ? smallNumber(*measureText, "--measure") : 0;

    Store s(inv, false);
    // The measure is passed 0-based, as in showFood; an empty link stops the command before
    // anything is stored, since the || short-circuits.
    const auto link = byMeasure ? s.recipes->MeasureLink(food, measure - 1, quantity)
                                : s.recipes->GramsLink(food, quantity);
    if (!link || !s.recipes->LinkStoredIngredient(id, position, link)) return 1;
    if (!displayRecipe(s, id)) return 1;
    if (remember) {
        // This wording of the line goes to this food and measure from now on, in every recipe.
        auto& conn = s.foods->database().connection();
        // The wording is read back from the stored line; when it cannot be, nothing is remembered
        // and the command still prints and succeeds.
        if (const auto line = cookvale::StoredIngredientLine(conn, id, position))
            cookvale::ChoiceMemory(conn).remember(*line, *link);
    }
    return printRecipe(*s.recipes);
}

int unlinkIngredient(const Invocation& inv) {
    const Arguments a = readArguments(
        inv.args, {.command = "unlink", .positional = {"R_ID", "POSITION"}, .required = 2});
    const std::int64_t id = wholeNumber(a.positional()[0], "R_ID");
    const int position = smallNumber(a.positional()[1], "POSITION");
    Store s(inv, false);
    // nullopt as the link clears the line's food.
    if (!s.recipes->LinkStoredIngredient(id, position, std::nullopt)) return 1;
    if (!displayRecipe(s, id)) return 1;
    return printRecipe(*s.recipes);
}

} // namespace cli
