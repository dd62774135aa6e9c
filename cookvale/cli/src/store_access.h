// SPDX-License-Identifier: MIT
// Both data modules opened as the program opens them, with messages on stderr and
// questions answered by a flag.
#pragma once

#include "arguments.h"
#include "commands.h"
#include "data_location.h"
#include "output.h"

#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/session.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>
#include <memory>

namespace cli {

// --json, taken by every listing command.
inline const Option kJsonOption{"--json"};

inline Format formatOf(const Arguments& args) {
    return args.has(kJsonOption.name) ? Format::Json : Format::Text;
}

class StreamPrompt : public cookvale::UserPrompt {
public:
    // ask: put questions to the user when the tool runs on a terminal, instead of answering yes.
    explicit StreamPrompt(bool yes, bool ask = false)
        : yes_(yes), ask_(ask && ::isatty(0) && ::isatty(2)) {}
    void tell(const std::string& text) override {
        std::cerr << text << '\n';
        ++told;
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        if (ask_) {
            std::cerr << caption << ": " << text << " [y/N] " << std::flush;
            std::string answer;
            std::getline(std::cin, answer);
            const bool yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
            if (!yes) ++declined;
            return yes;
        }
        std::cerr << caption << ": " << text << (yes_ ? " Yes" : " No") << '\n';
        if (!yes_) ++declined;
        return yes_;
    }
    int told = 0;
    int declined = 0;

private:
    bool yes_;
    bool ask_;
};

struct StoreAccess {
    // A command on foods alone opens the foods module alone: the recipes module reads every
    // food and measure again for its lookups, which such a command never shows.
    enum class Modules { Both, FoodsOnly };

    StoreAccess(const Invocation& inv, bool yes, Modules modules = Modules::Both, bool ask = false)
        : prompt(yes, ask) {
        if (inv.dataOption) {
            session->addAlias(cookvale::kDatabaseAlias, "STANDARD",
                              {"PATH=" + inv.dataOption->string()});
        } else {
            session->loadAliasFile(cookvale::userAliasFile());
        }
        foods = std::make_unique<cookvale::TDataModuleFoods>(*session, programFolder().string(),
                                                             prompt);
        if (modules == Modules::Both)
            recipes = std::make_unique<cookvale::TDataModuleRecipes>(*foods);
    }
    // The tool ends right after its command: handing the rows' memory back block by block
    // would cost more than the command's own work, so the process leaves that to the system.
    // Every write is committed by then.
    ~StoreAccess() {
        (void)recipes.release();
        (void)foods.release();
        (void)session.release();
    }
    StreamPrompt prompt;
    std::unique_ptr<db::Session> session = std::make_unique<db::Session>(cookvale::makeSession());
    std::unique_ptr<cookvale::TDataModuleFoods> foods;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes;
};

// Makes the stored recipe current in tblRecipeDesc (its ingredients follow it); says so when
// there is none.
inline bool locateRecipe(StoreAccess& s, std::int64_t id) {
    if (s.recipes->tblRecipeDesc.locate("R_ID", db::Value(id))) return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

// Lists all recipes and makes the one with that R_ID the displayed recipe (its fields, types,
// ingredients and totals follow it); says so when there is none.
inline bool displayRecipe(StoreAccess& s, std::int64_t id) {
    s.recipes->ShowAllRecipes();
    if (s.recipes->qryRecipeDescDisplay.locate("R_ID", db::Value(id))) return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

} // namespace cli
