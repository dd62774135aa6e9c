// SPDX-License-Identifier: MIT
// Both data modules opened as the program opens them, with messages on stderr and
// questions answered by a flag.
#pragma once

#include "commands.h"
#include "data_location.h"

#include "store/Databasefoods.h"
#include "store/Databaserecipes.h"
#include "store/session.h"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace cli {

inline long wholeNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') throw UsageError(std::string(what) + " must be a whole number: " + text);
    return v;
}

inline double number(const std::string& text, const char* what) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') throw UsageError(std::string(what) + " must be a number: " + text);
    return v;
}

class StreamPrompt : public cookvale::UserPrompt {
public:
    explicit StreamPrompt(bool yes) : yes_(yes) {}
    void tell(const std::string& text) override {
        std::cerr << text << '\n';
        ++told;
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        std::cerr << caption << ": " << text << (yes_ ? " Yes" : " No") << '\n';
        if (!yes_) ++declined;
        return yes_;
    }
    int told = 0;
    int declined = 0;

private:
    bool yes_;
};

struct StoreAccess {
    StoreAccess(const Invocation& inv, bool yes) : prompt(yes) {
        if (inv.dataOption) {
            session.addAlias(cookvale::kDatabaseAlias, "STANDARD", {"PATH=" + inv.dataOption->string()});
        } else {
            session.loadAliasFile(db::Session::userAliasFile());
        }
        foods = std::make_unique<cookvale::TDataModuleFoods>(session, programFolder().string(), prompt);
        recipes = std::make_unique<cookvale::TDataModuleRecipes>(*foods);
    }
    StreamPrompt prompt;
    db::Session session;
    std::unique_ptr<cookvale::TDataModuleFoods> foods;
    std::unique_ptr<cookvale::TDataModuleRecipes> recipes;
};

// Makes the stored recipe current in tblRecipeDesc (its ingredients follow it); says so when
// there is none.
inline bool locateRecipe(StoreAccess& s, long id) {
    if (s.recipes->tblRecipeDesc.locate("R_ID", db::Value(static_cast<std::int64_t>(id)))) return true;
    std::cerr << "No recipe with R_ID " << id << '\n';
    return false;
}

} // namespace cli
