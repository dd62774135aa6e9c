// SPDX-License-Identifier: MIT
#include "data_location.h"

#include "db/session.h"
#include "store/session.h"

#include <stdexcept>

namespace cli {

std::filesystem::path programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("Cannot find the program's folder: " + ec.message());
    return exe.parent_path();
}

std::filesystem::path defaultDataFolder() {
    // The user's alias, when there is one, wins over the folder beside the program.
    db::Session session = cookvale::makeSession();
    session.loadAliasFile(cookvale::userAliasFile());
    if (session.hasAlias(cookvale::kDatabaseAlias))
        return session.aliasPath(cookvale::kDatabaseAlias);
    return cookvale::defaultDataFolder(programFolder().string());
}

} // namespace cli
