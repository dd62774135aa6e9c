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

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The first row whose field equals text ignoring case, pending rows included, else the first
// that is the same category by name; -1 when none.
int findNoCase(db::Cursor& c, const char* field, const std::string& text) {
    for (int i = 0; i < c.recordCount(); ++i)
        if (equalsNoCase(c.valueAt(i, field).asText(), text)) return i;
    for (int i = 0; i < c.recordCount(); ++i)
        if (SameCategoryName(c.valueAt(i, field).asText(), text)) return i;
    return -1;
}

// Without blanks around it and without one final "s" (of a word longer than two letters).
std::string categoryStem(const std::string& name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::string t = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    if (t.size() > 2 && (t.back() == 's' || t.back() == 'S')) t.pop_back();
    return t;
}

// The key of the row whose name field matches, appending a row of that name when none does.
db::Value findOrAdd(db::Cursor& c, const char* nameField, const char* keyField,
                    const std::string& name) {
    int row = findNoCase(c, nameField, name);
    if (row >= 0) return c.valueAt(row, keyField);
    c.append();
    c.setValue(nameField, name);
    c.post();
    return c.value(keyField);
}

} // namespace

bool SameCategoryName(const std::string& a, const std::string& b) {
    const std::string x = categoryStem(a);
    return !x.empty() && equalsNoCase(x, categoryStem(b));
}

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
    TDataModuleFoods& foods = r.foods();
    db::Database& database = r.database();
    // Everything the import adds is one edit: written in one transaction, or not at all. The
    // recipe row is written last, as a save writes it, so its name index joins the
    // transaction only at the end. The type links go through the new recipe's own links, as a
    // save's do: the list of every link is then not read, nor searched at each import.
    auto& links = r.tblRecipeDesAndTypesAddEditOnly;
    EditUnit unit(database, {&r.tblRecipeCuisine, &r.tblRecipeTypes, &foods.tblNutrDef, &links,
                             &r.tblRecipeIngredients, &r.tblRecipeNutr, &r.tblRecipeDesc});
    int id = 0;
    try {
        // One transaction also holds the key of every new row, the write and the reads back
        // after it: outside one, each of those reads locks and unlocks the file on its own,
        // some two hundred times an import, which costs more than the write itself.
        db::Transaction t(database.connection());
        // A file without a cuisine links none rather than inventing a nameless one.
        db::Value cuisine;
        if (recipe.cuisine.find_first_not_of(' ') != std::string::npos)
            cuisine = findOrAdd(r.tblRecipeCuisine, "Cuisine", "Cuisine_ID", recipe.cuisine);
        for (auto& type : recipe.types)
            type.id = static_cast<std::int32_t>(
                findOrAdd(r.tblRecipeTypes, "Recipe Type", "RTYPE_ID", type.name).asInt());

        auto& defs = foods.tblNutrDef;
        const int known = defs.recordCount();
        const std::int64_t largest = database.largestValue("NUTR_DEF", "Nutr_No");
        int added = 0;
        for (auto& n : recipe.nutrients) {
            int match = -1;
            for (int i = 0; i < known && match < 0; ++i)
                if (defs.valueAt(i, "NutrDesc").asText() == n.description &&
                    defs.valueAt(i, "Units").asText() == n.units)
                    match = i;
            if (match >= 0) {
                n.number = static_cast<std::int32_t>(defs.valueAt(match, "Nutr_No").asInt());
                continue;
            }
            n.number = static_cast<std::int32_t>(largest + ++added);
            defs.append();
            defs.setValue("Nutr_No", n.number);
            defs.setValue("NutrDesc", n.description);
            defs.setValue("Units", n.units);
            defs.post();
        }

        id = r.NewRecipeID();
        std::string procedures;
        for (std::size_t i = 0; i < recipe.procedure.size(); ++i)
            procedures += (i ? "\n" : "") + recipe.procedure[i];
        auto& desc = r.tblRecipeDesc;
        desc.append();
        desc.setValue("R_ID", id);
        desc.setValue("Recipe Name", recipe.name);
        desc.setValue("Cuisine_ID", cuisine);
        desc.setValue("Number of Serves", recipe.serves);
        desc.setValue("Preperation Time", recipe.prepTime);
        desc.setValue("Cooking Time", recipe.cookTime);
        desc.setValue("Procedures", procedures);
        desc.setValue("Author", recipe.author);
        desc.setValue("Source", recipe.source);
        desc.setValue("Web Page Name", recipe.webName);
        desc.setValue("Web Page Link", recipe.webLink);
        desc.post();

        for (const auto& type : recipe.types) {
            links.append();
            links.setValue("R_ID", id);
            links.setValue("RTYPE_ID", type.id);
            links.post();
        }
        for (const auto& ing : recipe.ingredients) {
            r.tblRecipeIngredients.append();
            r.tblRecipeIngredients.setValue("Ingredient Name", ing.name);
            r.tblRecipeIngredients.setValue("R_ID", id);
            r.tblRecipeIngredients.setValue("Quantity", static_cast<double>(ing.quantity));
            r.tblRecipeIngredients.setValue("Unit", ing.unit);
            r.tblRecipeIngredients.post();
        }
        for (const auto& n : recipe.nutrients) {
            r.tblRecipeNutr.append();
            r.tblRecipeNutr.setValue("R_ID", id);
            r.tblRecipeNutr.setValue("Nutr_No", n.number);
            r.tblRecipeNutr.setValue("Nutr_Val", static_cast<double>(n.value));
            r.tblRecipeNutr.post();
        }
        unit.commit();
        r.refreshRecipeDetails();
        // New nutrient definitions must reach the lookups that name the totals; without any,
        // the lookup keeps its rows rather than reading every definition again.
        if (added > 0) r.qryNutrDef_Lookup.refresh();
        t.commit();
    } catch (...) {
        // The transaction is gone: the edited cursors read their tables again as their change
        // sets go, and the views refreshed inside it must not keep rows it had written.
        unit.abandon();
        r.refreshRecipeDetails();
        r.qryNutrDef_Lookup.refresh();
        throw;
    }
    return id;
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
    int id = AddImportedRecipe(recipes, recipe);
    prompt.tell("New Recipe has been added.");
    return id;
}

} // namespace cookvale
