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

// The name temporaries of path start with when how.tempPrefix is empty.
std::string temporaryPrefix(const std::string& path);

} // namespace platform
