// SPDX-License-Identifier: MIT
// The single file operations of the install. None of them throws; each says whether it worked.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace vexsetup {

// Installed programs may be run by everyone; documents only read. Neither keeps a setuid, setgid
// or world-write bit that a file in the temporary folder may have had.
inline constexpr mode_t kProgramMode = 0755;
inline constexpr mode_t kDocumentMode = 0644;
// The mode a product file is installed with, by its name ("*.exe" are programs).
mode_t InstalledMode(const std::string& name);

// "Normal attributes": the owner may write the file (clears a read-only state).
bool SetNormalAttributes(const std::string& path);

// Told of each piece of a file copied (its size in bytes); false stops the copy (ECANCELED).
// It is also where a window repaints and takes a Cancel click during a long copy.
using CopiedPiece = std::function<bool(std::size_t bytes)>;

// The partial copies are named ".vexsetup-XXXXXX" beside their target.
inline constexpr const char* kPartialCopyPrefix = ".vexsetup-";

// Replaces target with a copy of source with the given mode: the copy is written beside target
// and renamed over it, so a failed copy leaves the old target as it was. 0 when done, else the
// errno of the step that failed.
int CopyFileOver(const std::string& source, const std::string& target, mode_t mode,
                 const CopiedPiece& piece = {});

// Deletes the partial copies a killed run left in folder (files named like ours only).
void RemovePartialCopies(const std::string& folder);

// Replaces target with a file holding text, with the given mode, written beside it and renamed
// over it like CopyFileOver. 0 when done, else the errno of the step that failed.
int WriteFileOver(const std::string& target, const std::string& text, mode_t mode);

// Puts one product file in place: normal attributes on target, then source copied over it.
// A missing source leaves target as it was (an earlier install's copy is kept). The source is not
// deleted here: the caller does that once every file is in place. 0 when done, else the errno.
int CopyProductFile(const std::string& source, const std::string& target, mode_t mode,
                    const CopiedPiece& piece = {});

// Deletes a file or link, silently.
void DeleteFileQuietly(const std::string& path);

} // namespace vexsetup
