// SPDX-License-Identifier: MIT
// The commands of cookvale-cli. Add one by writing its function and a line in commandTable().
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// Thrown by a command whose arguments are wrong: exit code 2 and the usage text.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Invocation {
    std::optional<std::filesystem::path> dataOption; // --data DIR
    std::vector<std::string> args;                   // after the command name

    // The folder to work on: --data, else the default folder.
    std::filesystem::path dataFolder() const;
};

// Returns the exit code: 0 done, 1 refused or failed (message on stderr). Errors may also be
// thrown; main() reports them with exit code 1.
using CommandFunction = int (*)(const Invocation&);

struct Command {
    const char* name;
    const char* synopsis; // arguments, for the usage text
    CommandFunction run;
};

std::span<const Command> commandTable();

int makeData(const Invocation& inv);
int tables(const Invocation& inv);
int listFoods(const Invocation& inv);
int showFood(const Invocation& inv);
int listRecipes(const Invocation& inv);
int showRecipeCommand(const Invocation& inv);
int calculate(const Invocation& inv);
int deleteRecipe(const Invocation& inv);
int deleteFood(const Invocation& inv);
int exportRpf(const Invocation& inv);
int importRpf(const Invocation& inv);
int importFiles(const Invocation& inv);
int exportMealMaster(const Invocation& inv);
int renderHtml(const Invocation& inv);
int renderPdf(const Invocation& inv);
int linkIngredient(const Invocation& inv);
int unlinkIngredient(const Invocation& inv);
int suggestFoods(const Invocation& inv);
int autolink(const Invocation& inv);
int listChoices(const Invocation& inv);
int forgetChoice(const Invocation& inv);
int breakdown(const Invocation& inv);

} // namespace cli
