// SPDX-License-Identifier: MIT
#include "store/session.h"

#include "datafolder/datafolder.h"

namespace cookvale {

db::Session makeSession() {
    return db::Session(std::string(datafolder::kDatabaseFileName));
}

std::string userAliasFile() {
    return db::Session::userAliasFile("cookvale");
}

std::string defaultDataFolder(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "Data";
}

db::Database& attachDatabase(db::Session& session, const std::string& programFolder) {
    session.addAlias(
        kDatabaseAlias, "STANDARD",
        {"PATH=" + defaultDataFolder(programFolder), "ENABLE BCD=FALSE", "DEFAULT DRIVER=PARADOX"});
    return session.database(kDatabaseAlias);
}

} // namespace cookvale
