// SPDX-License-Identifier: MIT
#include "commands.h"

#include "data_location.h"

#include "datafolder/datafolder.h"

#include <array>
#include <iostream>

namespace cli {

std::filesystem::path Invocation::dataFolder() const {
    return dataOption ? *dataOption : defaultDataFolder();
}

std::span<const Command> commandTable() {
    static const std::array<Command, 22> commands = {{
        {"make-data", "DIR [--usda SRC_DIR]", &makeData},
        {"tables", "", &tables},
        {"foods", "[--group NAME | --search KEYWORD [--remember] | --advanced NAME]", &listFoods},
        {"food", "NDB_No [--measure N] [--amount X]", &showFood},
        {"recipes",
         "[--cuisine NAME | --type NAME | --search KEYWORD [--remember] | --advanced NAME]",
         &listRecipes},
        {"recipe", "R_ID", &showRecipeCommand},
        {"calc", "R_ID", &calculate},
        {"link", "R_ID POSITION NDB_No (--measure N --amount X | --grams G) [--remember]",
         &linkIngredient},
        {"unlink", "R_ID POSITION", &unlinkIngredient},
        {"suggest", "LINE | NAME [--quantity Q] [--unit U] [--limit N]", &suggestFoods},
        {"autolink", "(R_ID | --all) [--dry-run]", &autolink},
        {"choices", "", &listChoices},
        {"forget", "WORDING", &forgetChoice},
        {"breakdown", "R_ID [--nutrient Nutr_No]...", &breakdown},
        {"delete-recipe", "R_ID [--yes]", &deleteRecipe},
        {"delete-food", "NDB_No [--yes]", &deleteFood},
        {"export-rpf", "R_ID FILE", &exportRpf},
        {"import-rpf", "FILE [--yes]", &importRpf},
        {"import",
         "FILE... [--yes | --skip-duplicates] [--encoding auto|cp437|windows-1252]  (RPF, "
         "MealMaster, MasterCook .mxp/.mx2, .html/.htm pages, .json)",
         &importFiles},
        {"export-mm", "FILE (R_ID... | --all)", &exportMealMaster},
        {"render-html", "R_ID TEMPLATE OUT", &renderHtml},
        {"render-pdf", "R_ID TEMPLATE OUT.pdf", &renderPdf},
    }};
    return commands;
}

int makeData(const Invocation& inv) {
    std::optional<std::filesystem::path> folder, usda;
    for (std::size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        if (a == "--usda") {
            if (usda || i + 1 >= inv.args.size())
                throw UsageError("make-data: --usda needs one SRC_DIR");
            usda = inv.args[++i];
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("make-data: unknown option " + a);
        } else if (folder) {
            throw UsageError("make-data: one DIR only");
        } else {
            folder = a;
        }
    }
    if (!folder) throw UsageError("make-data: DIR is missing");
    if (!usda) {
        datafolder::createEmpty(*folder);
        return 0;
    }
    auto report = datafolder::createFromSr28(*folder, *usda);
    for (const auto& line : report.shortenedTexts) std::cout << line << '\n';
    return 0;
}

int tables(const Invocation& inv) {
    if (!inv.args.empty()) throw UsageError("tables: takes no arguments");
    for (const auto& t : datafolder::listTables(inv.dataFolder()))
        std::cout << t.name << '\t' << t.rows << '\n';
    return 0;
}

} // namespace cli
