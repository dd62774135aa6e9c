// SPDX-License-Identifier: MIT
// Where the watched Chromium listens for DevTools clients.
#pragma once

#include <optional>
#include <string>

namespace browser {

struct Location {
    std::string webSocketUrl; // ws://host:port/devtools/browser/<id>, used as given
    int port = 0;             // a loopback DevTools port; its /json/version names the socket
    std::string profileDir;   // a user-data folder whose DevToolsActivePort file names both
    bool pipeOnly = false;    // none of these: the browser is reached only through a pipe
};

// The profile folder used when none is given: ~/.config/chromium.
std::string defaultProfileDir();

// The WebSocket address of a DevToolsActivePort file's text (first line the port, second the
// browser's path); nothing when the text is not such a file.
std::optional<std::string> parseDevToolsActivePort(const std::string& text);

// The webSocketDebuggerUrl of a /json/version answer's body; nothing when it has none.
std::optional<std::string> parseVersionAnswer(const std::string& body);

// Resolves the location to a WebSocket address: the given URL, else the port's /json/version
// (a loopback HTTP request of at most timeoutMs), else the profile's DevToolsActivePort file
// (the default profile when none is given). Nothing when the browser cannot be found.
std::optional<std::string> resolve(const Location& where, int timeoutMs = 1000);

} // namespace browser
