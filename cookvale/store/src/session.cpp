// SPDX-License-Identifier: MIT
#include "store/session.h"

namespace cookvale {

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
