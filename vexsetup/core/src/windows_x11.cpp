// SPDX-License-Identifier: MIT
// The running product's window, found through the window manager's client list.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "vexsetup/desktop_services.h"

namespace vexsetup {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using UniqueDisplay = std::unique_ptr<Display, DisplayCloser>;

// A listed window may close while we read its title; its BadWindow error must not end the setup.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

struct ErrorHandlerScope {
    decltype(XSetErrorHandler(nullptr)) previous = XSetErrorHandler(IgnoreErrors);
    ~ErrorHandlerScope() { XSetErrorHandler(previous); }
};

UniqueDisplay OpenDisplay() {
    return UniqueDisplay(XOpenDisplay(nullptr));
}

// The bytes of a property of the given type, or nothing.
std::optional<std::string> Property(Display* d, Window w, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 1 << 20, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success)
        return std::nullopt;
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    if (actualType != type || !data) return std::nullopt;
    std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    return std::string(reinterpret_cast<char*>(data), count * unit);
}

std::string Title(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (auto name = Property(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8)) return *name;
    if (auto name = Property(d, w, XA_WM_NAME, XA_STRING)) return *name;
    return {};
}

} // namespace

std::optional<WindowId> FindTopLevelWindow(const std::string& title) {
    UniqueDisplay d = OpenDisplay();
    if (!d) return std::nullopt;
    ErrorHandlerScope errors;
    Window root = DefaultRootWindow(d.get());
    auto list = Property(d.get(), root, XInternAtom(d.get(), "_NET_CLIENT_LIST", False), XA_WINDOW);
    std::optional<WindowId> found;
    if (list) {
        // Format-32 properties arrive as an array of long, whatever the word size.
        std::vector<unsigned long> windows(list->size() / sizeof(unsigned long));
        std::memcpy(windows.data(), list->data(), windows.size() * sizeof(unsigned long));
        std::size_t count = windows.size();
        for (std::size_t i = 0; i < count && !found; ++i)
            if (Title(d.get(), windows[i]) == title) found = windows[i];
    }
    XSync(d.get(), False);
    return found;
}

bool CloseTopLevelWindow(WindowId window) {
    UniqueDisplay d = OpenDisplay();
    if (!d) return false;
    ErrorHandlerScope errors;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d.get(), "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 1; // source: an application
    Status sent = XSendEvent(d.get(), DefaultRootWindow(d.get()), False,
                             SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(d.get(), False);
    return sent != 0;
}

} // namespace vexsetup
