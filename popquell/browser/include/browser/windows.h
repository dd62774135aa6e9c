// SPDX-License-Identifier: MIT
// The browser's open windows as a watcher outside the browser sees them, and the new-window
// event of the windows it watches. The popup filter is written against this interface so that
// tests can replace the browser with a scripted one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace browser {

using WindowId = std::string;

// A browser call that failed: the window went away, the browser did not answer, ...
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sink slots are numbered 1 to kSinkSlots. They are the program's record of the first pages of a
// sweep; every page is watched alike, however many are open.
inline constexpr int kSinkSlots = 7;

// Addresses of pages that may open new windows, looked up in logarithmic time. A set handed to
// the layer is never changed afterwards (a changed list is a new set), so the layer's own thread
// may read it.
using AddressSet = std::multiset<std::string, std::less<>>;
using AllowedPages = std::shared_ptr<const AddressSet>;

// The application name every page window of the watched browser reports as its parent's name.
inline constexpr const char* kParentName = "Microsoft Internet Explorer";

// Ctrl and Shift as a page saw them on the user's input (a click or a key).
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
};

class Windows {
public:
    virtual ~Windows() = default;

    // Every open window, in the browser's order; empty when no browser is reachable (the next
    // call tries again). A window whose opening still waits for a sink's decision is left out.
    // A window's address is empty until its first navigation has told it.
    virtual std::vector<WindowId> enumerate() = 0;

    // The per-window operations throw Error when the window has gone away.
    virtual bool isHtmlDocument(const WindowId& w) = 0; // shows a web page
    virtual bool hasOpener(const WindowId& w) = 0;      // was opened by another page
    virtual std::string locationUrl(const WindowId& w) = 0;
    virtual std::string parentName(const WindowId& w) = 0;
    virtual bool registerAsBrowser(const WindowId& w) = 0;
    virtual void setRegisterAsBrowser(const WindowId& w, bool value) = 0;
    virtual void quit(const WindowId& w) = 0;

    // The keys held on the user's last input in the page w, as the page itself reported it, when
    // that input was within the last moment; nothing when the page reported none (then only the
    // keyboard's own state can tell).
    virtual std::optional<Modifiers> recentInput(const WindowId& /*w*/) { return std::nullopt; }
    // For a window opened by another page: the keys of the opener's input that opened it.
    virtual std::optional<Modifiers> openingInput(const WindowId& /*w*/) { return std::nullopt; }

    // When a page asks for a new window, the handler is called with that page (for a frame: the
    // page it is part of) before the new window runs; returning true (Cancel) stops the new
    // window. Every page is asked for, from its first script on. The handler runs on the thread
    // that owns this object, never inside another call of this interface.
    using NewWindowHandler = std::function<bool(const WindowId& page)>;
    virtual void setNewWindowHandler(NewWindowHandler handler) = 0;
    // The program's sink slots; a layer that watches every page alike needs not keep them.
    virtual void connectSink(int /*slot*/, const WindowId& /*w*/) {}
    virtual void clearSinks() {}

    // Lets every page refuse a new window itself, in the moment it asks for it, so that a window
    // the handler would stop never comes to exist (the page gets what a refused window.open
    // gives: null). While enabled, a page refuses a window asked for with neither Ctrl nor Shift
    // on its last input, unless its own address is in allowedPages (compared exactly); the
    // handler is then called for it as for any other new window, and a window it lets through
    // after all (the state changed meanwhile) opens then. While not enabled, pages ask as
    // before. Called whenever the state may have changed; only what changed reaches the browser.
    // A refusing page that asked for a window on its user's input and, in the same action,
    // sends itself to another site is kept where it is, and the handler is called for it as for
    // a window it asked for.
    virtual void setRefusal(bool /*enabled*/, AllowedPages /*allowedPages*/) {}
};

} // namespace browser
