// SPDX-License-Identifier: MIT
#pragma once

#include "db/database.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace db {

// Database aliases (name -> folder) and the databases opened through them.
class Session {
public:
    struct Alias {
        std::string driver;
        std::vector<std::string> params; // "NAME=value"
        std::string param(const std::string& name) const;
    };

    // databaseFile: the file each alias's folder holds the database in.
    explicit Session(std::string databaseFile) : databaseFile_(std::move(databaseFile)) {}
    // Loads the aliases of an ini file: one section per alias, PATH= its folder.
    // A missing file adds nothing; a line that is not a section, key=value, comment or blank
    // is an error naming the file and line.
    void loadAliasFile(const std::string& path);
    // A program's alias file: $XDG_CONFIG_HOME/PROGRAM/aliases.ini (default ~/.config/...).
    static std::string userAliasFile(const std::string& program);

    bool hasAlias(const std::string& name) const;
    // Adds an alias for the life of this session; an alias of that name already known is kept.
    void addAlias(const std::string& name, const std::string& driver,
                  std::vector<std::string> params);
    const Alias& alias(const std::string& name) const;
    std::string aliasPath(const std::string& name) const;

    // The database of the folder an alias points at: the session's database file in it.
    // Opened once.
    Database& database(const std::string& aliasName);

private:
    std::string databaseFile_;
    std::map<std::string, Alias> aliases_;
    std::map<std::string, std::unique_ptr<Database>> open_;
};

} // namespace db
