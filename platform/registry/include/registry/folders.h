// SPDX-License-Identifier: MIT
// The system folders that Windows programs ask for, answered from the Linux environment.
#pragma once

#include <string>

namespace registry {

// The Windows folder: $WINDIR if set, else ${XDG_DATA_HOME:-$HOME/.local/share}/windows.
// No trailing separator (like GetWindowsDirectory). The folder is not created.
std::string windowsFolder();

// The temporary folder: the first of $TMP, $TEMP, $TMPDIR that is set and not empty, else /tmp.
// Always ends with '/' (like GetTempPath).
std::string tempFolder();

} // namespace registry
