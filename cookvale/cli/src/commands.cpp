// SPDX-License-Identifier: MIT
#include "commands.h"

#include "arguments.h"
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
        {"foods", "[--group NAME | --search KEYWORD [--remember] | --advanced NAME] [--json]",
         &listFoods},
        {"food", "NDB_No [--measure N] [--amount X] [--json]", &showFood},
        {"recipes",
         "[--cuisine NAME | --type NAME | --search KEYWORD [--remember] | --advanced NAME] "
         "[--json]",
         &listRecipes},
        {"recipe", "R_ID [--json]", &showRecipeCommand},
        {"calc", "R_ID [--json]", &calculate},
        {"link", "R_ID POSITION NDB_No (--measure N --amount X | --grams G) [--remember]",
         &linkIngredient},
        {"unlink", "R_ID POSITION", &unlinkIngredient},
        {"suggest", "LINE | NAME [--quantity Q] [--unit U] [--limit N] [--json]", &suggestFoods},
        {"autolink", "(R_ID | --all) [--dry-run]", &autolink},
        {"choices", "", &listChoices},
        {"forget", "WORDING", &forgetChoice},
        {"breakdown", "R_ID [--nutrient Nutr_No]... [--json]", &breakdown},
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
    const Arguments a =
        readArguments(inv.args, {.command = "make-data",
                                 .options = {{"--usda", Option::Kind::Value, "one SRC_DIR"}},
                                 .positional = {"DIR"},
                                 .required = 1,
                                 .tooMany = "one DIR only"});
    const std::filesystem::path folder = a.positional()[0];
    const auto usda = a.value("--usda");
    if (!usda) {
        datafolder::createEmpty(folder);
        return 0;
    }
    auto report = datafolder::createFromSr28(folder, *usda);
    for (const auto& line : report.shortenedTexts) std::cout << line << '\n';
    return 0;
}

int tables(const Invocation& inv) {
    readArguments(inv.args, {.command = "tables", .tooMany = "takes no arguments"});
    for (const auto& t : datafolder::listTables(inv.dataFolder()))
        std::cout << t.name << '\t' << t.rows << '\n';
    return 0;
}

} // namespace cli
