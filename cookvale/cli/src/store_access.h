// SPDX-License-Identifier: MIT
// Both data modules opened as the program opens them, with messages on stderr and
// questions answered by a flag.
#pragma once

#include "commands.h"
#include "data_location.h"

#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/numbers.h"
#include "store/session.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>
#include <memory>

namespace cli {

inline long wholeNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        throw UsageError(std::string(what) + " must be a whole number: " + text);
    return v;
}

// An amount given on the command line, read and refused as every window reads and refuses it.
inline double amount(const std::string& text, const char* what) {
    const cookvale::AmountReading read = cookvale::readAmount(what, text);
    if (!read.value) throw UsageError(read.refusal);
    return *read.value;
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
            session->loadAliasFile(db::Session::userAliasFile());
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
    std::unique_ptr<db::Session> session = std::make_unique<db::Session>();
    std::unique_ptr<cookvale::TDataModuleFoods> foods;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes;
};

// Makes the stored recipe current in tblRecipeDesc (its ingredients follow it); says so when
// there is none.
inline bool locateRecipe(StoreAccess& s, long id) {
    if (s.recipes->tblRecipeDesc.locate("R_ID", db::Value(static_cast<std::int64_t>(id))))
        return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

} // namespace cli
