// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace cli {

// The data folder used when no --data is given: the folder "Data" beside the executable.
std::filesystem::path defaultDataFolder();

} // namespace cli
