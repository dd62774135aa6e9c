// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace cli {

// The folder of the running program.
std::filesystem::path programFolder();

// The data folder used when no --data is given: the user's CK_DB_REL2 alias if it has one,
// else the folder "Data" beside the executable.
std::filesystem::path defaultDataFolder();

} // namespace cli
