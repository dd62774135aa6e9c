// SPDX-License-Identifier: MIT
// A file replaced all at once: readers, and a crash, see the old content or the new, never part.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

struct AtomicWrite {
    mode_t mode = 0644;
    // The new file is named tempPrefix + six random characters, beside the target (a writer that
    // dies leaves it behind under that name, for the next one to remove). Empty: "." + the
    // target's name + ".".
    std::string tempPrefix;
    bool durable = true; // the new file and its folder synced to disk before returning
};

// Writes text to a new file beside path and renames it over path only when it is complete, so
// that a failure leaves the previous file (or no file) as it was, and removes the new file.
// Returns 0, or the errno of the step that failed.
int writeFileAtomically(const std::string& path, std::string_view text,
                        const AtomicWrite& how = {});

// writeFileAtomically in two steps, for a caller that replaces several files together and wants
// every new file complete before the first is put in place. prepareFile writes the new file
// beside path (synced when how.durable) and names it in *temp; commitFile renames it over path
// (and syncs the folder when durable). Each returns 0 or the errno of the step that failed, and
// on failure removes the new file. A prepared file not wanted after all is simply unlinked.
int prepareFile(const std::string& path, std::string_view text, const AtomicWrite& how,
                std::string* temp);
int commitFile(const std::string& temp, const std::string& path, bool durable);

// The name temporaries of path start with when how.tempPrefix is empty.
std::string temporaryPrefix(const std::string& path);

} // namespace platform
