// SPDX-License-Identifier: MIT
#pragma once

#include "db/session.h"

#include <string>

namespace cookvale {

// The alias through which both data modules reach the data folder.
inline constexpr const char* kDatabaseAlias = "CK_DB_REL2";

// A session over cookvale's data folders: each holds its database as cookvale.db.
db::Session makeSession();
// The user's alias file: $XDG_CONFIG_HOME/cookvale/aliases.ini (default ~/.config/...).
std::string userAliasFile();

// Makes sure the alias exists (an existing one is kept, its path included) and returns
// the database it points at. programFolder is the folder of the running program.
db::Database& attachDatabase(db::Session& session, const std::string& programFolder);

// The folder the alias would point at when the session does not know it yet.
std::string defaultDataFolder(const std::string& programFolder);

} // namespace cookvale
