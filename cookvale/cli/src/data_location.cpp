// SPDX-License-Identifier: MIT
#include "data_location.h"

#include <stdexcept>

namespace cli {

std::filesystem::path defaultDataFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("Cannot find the program's folder: " + ec.message());
    return exe.parent_path() / "Data";
}

} // namespace cli
