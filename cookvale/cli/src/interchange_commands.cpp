// SPDX-License-Identifier: MIT
// RPF export and import and the HTML export, as the main window's buttons run them.
#include "commands.h"
#include "store_access.h"

#include "interchange/html.h"
#include "interchange/rpf.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace cli {

namespace {

// The positional arguments of a command, and --yes where it takes one.
std::vector<std::string> positional(const Invocation& inv, const char* command, std::size_t count,
                                    bool* yes = nullptr) {
    std::vector<std::string> out;
    for (const auto& a : inv.args) {
        if (yes && a == "--yes") *yes = true;
        else if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])))
            throw UsageError(std::string(command) + ": unknown option " + a);
        else out.push_back(a);
    }
    if (out.size() != count)
        throw UsageError(std::string(command) + ": takes " + std::to_string(count) + " argument(s)");
    return out;
}

long recipeId(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') throw UsageError("R_ID must be a whole number: " + text);
    return v;
}

// Lists all recipes and makes the one with that R_ID the displayed recipe.
bool display(StoreAccess& s, long id) {
    s.recipes->ShowAllRecipes();
    if (s.recipes->qryRecipeDescDisplay.locate("R_ID", db::Value(static_cast<std::int64_t>(id)))) return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

} // namespace

int exportRpf(const Invocation& inv) {
    auto args = positional(inv, "export-rpf", 2);
    long id = recipeId(args[0]);
    StoreAccess s(inv, false);
    if (!display(s, id)) return 1;
    if (!cookvale::ExportRecipe(*s.recipes, args[1])) {
        std::cerr << "Can't write the file: " << args[1] << '\n';
        return 1;
    }
    return 0;
}

int importRpf(const Invocation& inv) {
    bool yes = false;
    auto args = positional(inv, "import-rpf", 1, &yes);
    StoreAccess s(inv, yes);
    std::optional<int> id = cookvale::ImportRecipe(*s.recipes, args[0]);
    if (!id) return 1;
    std::cout << *id << '\n';
    return 0;
}

int renderHtml(const Invocation& inv) {
    auto args = positional(inv, "render-html", 3);
    long id = recipeId(args[0]);
    StoreAccess s(inv, false);
    if (!display(s, id)) return 1;
    if (!cookvale::RenderRecipeHTML(*s.recipes, args[1], args[2])) {
        std::cerr << "Can't write the file: " << args[2] << '\n';
        return 1;
    }
    // The page then says "ERROR in the Template File", as the program shows it; a script
    // also learns it from the exit code.
    if (!std::filesystem::is_regular_file(args[1])) {
        std::cerr << "Can't read the template: " << args[1] << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
