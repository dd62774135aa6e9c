// SPDX-License-Identifier: MIT
#include "interchange/rpf.h"

#include "atomic_file.h"
#include "text.h"

#include "db/database.h"
#include "db/sqlite.h"
#include "store/Databasefoods.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace cookvale {

namespace {

// A line break inside a value would end its line early and let the rest be read as lines of
// their own, so single-line values carry blanks in their place.
std::string oneLine(std::string s) {
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return s;
}

std::string numberOrNothing(const db::Value& v) {
    return v.isNull() ? std::string() : text::general(v.asDouble(), 6);
}

// Turns the preference filter off while the export reads every total, and back on after.
class AllNutrients {
public:
    explicit AllNutrients(db::Cursor& c) : c_(c), was_(c.filtered()) {
        c_.disableControls();
        c_.setFiltered(false);
    }
    ~AllNutrients() {
        c_.setFiltered(was_);
        c_.enableControls();
    }
    AllNutrients(const AllNutrients&) = delete;
    AllNutrients& operator=(const AllNutrients&) = delete;

private:
    db::Cursor& c_;
    bool was_;
};

std::string fileText(TDataModuleRecipes& r) {
    auto& q = r.qryRecipeDescDisplay;
    const bool shown = q.isOpen() && !q.isEmpty();
    auto field = [&](const char* name) {
        return shown ? oneLine(q.value(name).asText()) : std::string();
    };
    auto number = [&](const char* name) {
        return shown ? numberOrNothing(q.value(name)) : std::string();
    };

    std::ostringstream out;
    auto line = [&](const std::string& s) { out << s << "\r\n"; };
    line("RPFVERSION=1.0");
    line("; --- Recipe Information ---");
    line("RECIPENAME=" + field("Recipe Name"));
    line("RECIPECUISINE=" + field("CuisineDesc"));
    if (shown) {
        auto& types = r.tblRecipeDesAndTypesDisplay;
        for (int i = 0; i < types.recordCount(); ++i)
            line("RECIPETYPE" + std::to_string(i + 1) + "=" +
                 oneLine(types.valueAt(i, "TypeDesc").asText()));
    }
    line("NUMBEROFSERVES=" + number("Number of Serves"));
    line("PREPTIME=" + number("Preperation Time"));
    line("COOKTIME=" + number("Cooking Time"));
    if (shown) {
        auto lines = text::splitLines(q.value("Procedures").asText());
        for (std::size_t i = 0; i < lines.size(); ++i)
            line("PROCEDURE" + std::to_string(i + 1) + "=" + lines[i]);
    }
    line("AUTHOR=" + field("Author"));
    line("SOURCE=" + field("Source"));
    line("WEBNAME=" + field("Web Page Name"));
    line("WEBLINK=" + field("Web Page Link"));
    line("");
    line(";-------------------------------;");
    line("RECIPE NUTRIENTS START");
    if (shown) {
        auto& n = r.tblRecipeNutrDisplay;
        AllNutrients all(n);
        for (int i = 0; i < n.recordCount(); ++i)
            line(oneLine(n.valueAt(i, "NutrDesc").asText()) + "=" +
                 text::general(n.valueAt(i, "Nutr_Val").asDouble(), 6) + " " +
                 oneLine(n.valueAt(i, "Units").asText()));
    }
    line("RECIPE NUTRIENTS END");
    line("");
    line("");
    line(";--- ingredient List ---");
    if (shown) {
        auto& g = r.tblRecipeIngredientsDisplay;
        for (int i = 0; i < g.recordCount(); ++i) {
            line("INGREDIENT" + std::to_string(i + 1));
            line("{");
            line("NAME=" + oneLine(g.valueAt(i, "Ingredient Name").asText()));
            line("QUANTITY=" + text::general(g.valueAt(i, "Quantity").asDouble(), 6));
            line("UNIT=" + oneLine(g.valueAt(i, "Unit").asText()));
            line("}");
        }
    }
    return out.str();
}

} // namespace

bool ExportRecipe(TDataModuleRecipes& recipes, const std::filesystem::path& path) {
    return writeFileAtomically(path, fileText(recipes));
}

bool FindDuplicateRecipe(TDataModuleRecipes& recipes, const RecipeT& recipe) {
    auto& conn = recipes.database().connection();
    // NOCASE folds ASCII letters only, as the name comparison of the check does; the name
    // index answers it without reading every recipe.
    db::Statement named(conn, R"(SELECT R_ID FROM Recipe_Des WHERE "Recipe Name" = ? COLLATE NOCASE
                                 ORDER BY R_ID LIMIT 1)");
    named.bind(1, db::Value(recipe.name));
    if (!named.step()) return false;
    db::Value id = named.get(0);
    db::Statement stored(conn, R"(SELECT "Ingredient Name", Quantity, Unit FROM Recipe_Ingredients
                                  WHERE R_ID = ? ORDER BY R_ING_ID)");
    stored.bind(1, id);
    bool any = false;
    while (stored.step()) {
        any = true;
        const std::string name = stored.getText(0);
        const double quantity = stored.getDouble(1);
        const std::string unit = stored.getText(2);
        for (const auto& ing : recipe.ingredients)
            if (ing.name == name || static_cast<double>(ing.quantity) == quantity ||
                ing.unit == unit)
                return true;
    }
    return !any || recipe.ingredients.empty();
}

int AddImportedRecipe(TDataModuleRecipes& r, RecipeT& recipe) {
    RecipeData data;
    data.name = recipe.name;
    data.cuisine = recipe.cuisine;
    for (const auto& t : recipe.types) data.types.push_back({t.name, 0});
    data.serves = recipe.serves;
    data.prepTime = recipe.prepTime;
    data.cookTime = recipe.cookTime;
    for (std::size_t i = 0; i < recipe.procedure.size(); ++i)
        data.procedures += (i ? "\n" : "") + recipe.procedure[i];
    data.author = recipe.author;
    data.source = recipe.source;
    data.webName = recipe.webName;
    data.webLink = recipe.webLink;
    for (const auto& ing : recipe.ingredients)
        data.ingredients.push_back({ing.name, static_cast<double>(ing.quantity), ing.unit});
    for (const auto& n : recipe.nutrients)
        data.nutrients.push_back({n.description, n.units, static_cast<double>(n.value), 0});
    const std::int64_t id = r.AddRecipe(data);
    for (std::size_t i = 0; i < recipe.types.size(); ++i)
        recipe.types[i].id = static_cast<std::int32_t>(data.types[i].id);
    for (std::size_t i = 0; i < recipe.nutrients.size(); ++i)
        recipe.nutrients[i].number = static_cast<std::int32_t>(data.nutrients[i].number);
    return static_cast<int>(id);
}

std::optional<int> ImportRecipe(TDataModuleRecipes& recipes, const std::filesystem::path& path) {
    UserPrompt& prompt = recipes.foods().prompt();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        prompt.tell("Can't open the file: " + path.string());
        return std::nullopt;
    }
    RecipeT recipe;
    if (!ReadRecipeFile(in, recipe, prompt)) return std::nullopt;
    if (FindDuplicateRecipe(recipes, recipe) &&
        !prompt.askYesNo("Information", "Recipe with the same name and ingredient already exist\n"
                                        "click Yes to add anyway or No to cancel"))
        return std::nullopt;
    int id = 0;
    try {
        id = AddImportedRecipe(recipes, recipe);
    } catch (const RefusedValue& refused) {
        prompt.tell(refused.what());
        return std::nullopt;
    }
    prompt.tell("New Recipe has been added.");
    return id;
}

} // namespace cookvale
