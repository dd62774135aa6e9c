// SPDX-License-Identifier: MIT
#include "system/keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace sys {

namespace {

// One connection for the life of the process; opened on first use, never when there is no
// display (then nothing is ever held).
Display* display() {
    static Display* const d = XOpenDisplay(nullptr);
    return d;
}

bool down(Display* d, const char keys[32], KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

} // namespace

std::uint16_t GetAsyncKeyState(int virtualKey) {
    KeySym left = 0;
    KeySym right = 0;
    if (virtualKey == VK_SHIFT) {
        left = XK_Shift_L;
        right = XK_Shift_R;
    } else if (virtualKey == VK_CONTROL) {
        left = XK_Control_L;
        right = XK_Control_R;
    } else {
        return 0;
    }
    Display* d = display();
    if (d == nullptr) return 0;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    return down(d, keys, left) || down(d, keys, right) ? 0x8000 : 0;
}

} // namespace sys
