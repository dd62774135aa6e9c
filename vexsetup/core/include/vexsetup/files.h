// SPDX-License-Identifier: MIT
// The single file operations of the install. None of them throws; each says whether it worked.
#pragma once

#include <string>

namespace vexsetup {

// "Normal attributes": the owner may write the file (clears a read-only state).
bool SetNormalAttributes(const std::string& path);

// Replaces target with a copy of source: the copy is written beside target and renamed over it,
// so a failed copy leaves the old target as it was. The copy keeps source's permission bits.
bool CopyFileOver(const std::string& source, const std::string& target);

// Moves one product file into place: normal attributes on target; then, when source is missing,
// target is removed (the package no longer ships it); otherwise source is copied over target and
// deleted only once the copy is complete. False when source is present but could not be copied.
bool MoveProductFile(const std::string& source, const std::string& target);

// A shortcut: a symbolic link named link pointing at target; an existing file of that name is
// replaced. Throws std::filesystem::filesystem_error when the link cannot be made.
void CreateShortcut(const std::string& link, const std::string& target);

// Deletes a file or link, silently.
void DeleteFileQuietly(const std::string& path);

}  // namespace vexsetup
