// SPDX-License-Identifier: MIT
#include "interchange/batch_import.h"

#include "interchange/rpf.h"

#include "db/database.h"
#include "db/sqlite.h"
#include "store/Databasefoods.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace cookvale {

namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keeps what the RPF reader tells, to give it as the reason of the refusal.
class KeepMessages : public UserPrompt {
public:
    void tell(const std::string& text) override { told += (told.empty() ? "" : "; ") + text; }
    bool askYesNo(const std::string&, const std::string&) override { return false; }
    std::string told;
};

enum class Format { Rpf, Page, Json, MealMaster };

Format formatOf(const fs::path& path, std::string_view text) {
    const std::string ext = lower(path.extension().string());
    if (ext == ".rpf") return Format::Rpf;
    if (ext == ".html" || ext == ".htm" || ext == ".xhtml") return Format::Page;
    if (ext == ".json" || ext == ".jsonld") return Format::Json;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '['))
        return Format::Json;
    const std::string head = lower(std::string(text.substr(0, 4096)));
    if (head.find("<html") != std::string::npos ||
        head.find("<!doctype html") != std::string::npos ||
        head.find("<script") != std::string::npos)
        return Format::Page;
    if (head.find("rpfversion") != std::string::npos) return Format::Rpf;
    return Format::MealMaster;
}

std::string refusalText(const std::string& file, const RecipeRefusal& r) {
    std::string s = file + ": ";
    if (r.line > 0) s += "line " + std::to_string(r.line) + ": ";
    if (!r.recipe.empty()) s += "\"" + r.recipe + "\": ";
    return s + r.reason;
}

// The cursors an import writes through, read again after a file was rolled back.
void showStoredRows(TDataModuleRecipes& r) {
    for (db::Cursor* c : {static_cast<db::Cursor*>(&r.tblRecipeCuisine),
                          static_cast<db::Cursor*>(&r.tblRecipeTypes),
                          static_cast<db::Cursor*>(&r.foods().tblNutrDef),
                          static_cast<db::Cursor*>(&r.tblRecipeDesc),
                          static_cast<db::Cursor*>(&r.tblRecipeDesAndTypes),
                          static_cast<db::Cursor*>(&r.tblRecipeDesAndTypesAddEditOnly),
                          static_cast<db::Cursor*>(&r.tblRecipeIngredients),
                          static_cast<db::Cursor*>(&r.tblRecipeNutr),
                          static_cast<db::Cursor*>(&r.tblRecipeDesAndTypesDisplay),
                          static_cast<db::Cursor*>(&r.tblRecipeIngredientsDisplay),
                          static_cast<db::Cursor*>(&r.tblRecipeNutrDisplay),
                          static_cast<db::Cursor*>(&r.qryNutrDef_Lookup)})
        if (c->isOpen()) c->refresh();
}

} // namespace

RecipesRead ReadRecipesFromFile(const fs::path& path) {
    RecipesRead out;
    std::ifstream in(path, std::ios::binary);
    std::string raw;
    if (in) raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        out.refused.push_back({0, {}, "can't read the file"});
        return out;
    }
    switch (formatOf(path, raw)) {
    case Format::Rpf: {
        std::istringstream rpf(raw);
        KeepMessages messages;
        RecipeT r;
        if (ReadRecipeFile(rpf, r, messages))
            out.recipes.push_back({std::move(r), 0});
        else
            out.refused.push_back({0, r.name, messages.told});
        return out;
    }
    case Format::Page:
        return ReadRecipePage(DecodeText(raw));
    case Format::Json:
        return ReadRecipeJson(DecodeText(raw));
    case Format::MealMaster:
        return ReadMealMaster(DecodeText(raw));
    }
    return out;
}

std::string ImportSummary::text() const {
    std::string s = std::to_string(imported) + " imported, " + std::to_string(skipped) +
                    " skipped as duplicates, " + std::to_string(refused.size()) + " refused";
    if (refused.size() == 1)
        s += ": " + refused.front();
    else
        for (const auto& r : refused) s += "\n  " + r;
    if (cancelled) s += "\nCancelled: the file under way was not imported.";
    return s;
}

ImportSummary ImportRecipeFiles(TDataModuleRecipes& recipes, const std::vector<fs::path>& files,
                                Duplicates duplicates, const ImportProgress& progress) {
    ImportSummary summary;
    UserPrompt& prompt = recipes.foods().prompt();
    auto go = [&](ImportStep step) { return !progress || progress(step); };
    for (std::size_t f = 0; f < files.size() && !summary.cancelled; ++f) {
        const std::string name = files[f].filename().string();
        if (!go({f, files.size(), 0, 0, name})) {
            summary.cancelled = true;
            break;
        }
        RecipesRead read = ReadRecipesFromFile(files[f]);
        for (const auto& r : read.refused) summary.refused.push_back(refusalText(name, r));
        if (read.recipes.empty()) continue;

        // The whole file or none of it: a failure or a Cancel half-way stores nothing of it.
        int imported = 0, skipped = 0;
        std::vector<int> ids;
        bool stored = false;
        try {
            db::Transaction file(recipes.database().connection());
            for (std::size_t i = 0; i < read.recipes.size(); ++i) {
                RecipeT& recipe = read.recipes[i].recipe;
                if (!go({f, files.size(), i, read.recipes.size(), name})) {
                    summary.cancelled = true;
                    break;
                }
                if (duplicates != Duplicates::Add && FindDuplicateRecipe(recipes, recipe)) {
                    const bool add =
                        duplicates == Duplicates::Ask &&
                        prompt.askYesNo(
                            "Information",
                            "\"" + recipe.name + "\" in " + name +
                                ":\nRecipe with the same name and ingredient already exist\n"
                                "click Yes to add anyway or No to cancel");
                    if (!add) {
                        ++skipped;
                        continue;
                    }
                }
                // A recipe the database refuses (a name too long for its field) goes back to
                // the savepoint of its own store; the file goes on.
                try {
                    ids.push_back(AddImportedRecipe(recipes, recipe));
                    ++imported;
                } catch (const std::exception& e) {
                    summary.refused.push_back(
                        refusalText(name, {read.recipes[i].line, recipe.name, e.what()}));
                }
            }
            if (!summary.cancelled) {
                file.commit();
                stored = true;
            }
        } catch (const std::exception& e) {
            summary.refused.push_back(name + ": " + e.what() +
                                      " (nothing of the file was imported)");
        }
        if (!stored) {
            // Rolled back by now; the cursors still show the rows of the transaction.
            showStoredRows(recipes);
            continue;
        }
        summary.imported += imported;
        summary.skipped += skipped;
        summary.ids.insert(summary.ids.end(), ids.begin(), ids.end());
    }
    return summary;
}

} // namespace cookvale
