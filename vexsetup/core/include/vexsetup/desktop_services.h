// SPDX-License-Identifier: MIT
// The setup's real contact with the Linux desktop: the connection test, page requests (libcurl),
// opening pages and files (xdg-open), starting programs, and the running product's window (X11).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vexsetup/setup.h"

namespace vexsetup {

// True when /proc/net/route lists a route that is up on an interface other than loopback.
bool IsConnected();
// The same test on the text of a route table in /proc/net/route's layout.
bool HasRouteBesidesLoopback(std::string_view routeTable);

// An HTTP GET that asks every cache for a fresh copy, with the system's proxy settings (the
// usual proxy environment variables). Throws DownloadError ("Cannot open URL <address>") when
// the page cannot be fetched; an answer with an error status still returns its body.
class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
std::string DownloadHTML(const std::string& url);

// Starts argv[0] (looked up in PATH) detached from this process; false when it could not be
// started. Never waits for the program.
bool StartDetached(const std::vector<std::string>& argv);

// Opens an address or file with the desktop's default application.
bool OpenMakerPage(const std::string& url);

// A top-level window, from the window manager's client list, whose title is exactly title.
// Nothing without an X display or without a window manager that keeps the list.
std::optional<WindowId> FindTopLevelWindow(const std::string& title);
// Asks the window manager to close the window (_NET_CLOSE_WINDOW); false without a display.
bool CloseTopLevelWindow(WindowId window);

class SystemDesktop : public Desktop {
public:
    void OpenPage(const std::string& url) override;
    void RequestPage(const std::string& url) override;
    bool Connected() override;
    std::optional<WindowId> FindRunningProduct() override;
    void PostCloseRequest(WindowId window) override;
    bool Start(const std::vector<std::string>& argv) override;
    // "gio set PATH metadata::trusted true" where gio is installed; nothing otherwise.
    void TrustLauncher(const std::string& path) override;
};

} // namespace vexsetup
