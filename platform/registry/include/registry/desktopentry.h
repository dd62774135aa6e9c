// SPDX-License-Identifier: MIT
// Writing values of freedesktop desktop entries (.desktop files): the Run key's autostart
// mirror writes them, and so do programs that make launchers.
#pragma once

#include <string>

namespace registry {

// A string value with the format's escapes (\\, \n, \t, \r).
std::string desktopEntryString(const std::string& s);

// One argument of an Exec line: quoted when it holds a reserved character, % doubled so that
// it never starts a field code. The line as a whole still goes through desktopEntryString.
std::string desktopExecArgument(const std::string& a);

} // namespace registry
