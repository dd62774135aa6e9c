// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace cookvale {

// Writes content to a temporary file beside path and renames it over path, so an existing
// file keeps its old content until the new one is complete. False on any failure, and then
// no temporary file is left behind.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace cookvale
