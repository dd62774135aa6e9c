// SPDX-License-Identifier: MIT
#include "registry/folders.h"

#include "store.h"

namespace registry {

std::string windowsFolder() {
    std::string dir = detail::envOr("WINDIR", detail::xdgDataHome() + "/windows");
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string tempFolder() {
    std::string dir = detail::envOr("TMP", detail::envOr("TEMP", detail::envOr("TMPDIR", "/tmp")));
    if (dir.back() != '/') dir += '/';
    return dir;
}

} // namespace registry
