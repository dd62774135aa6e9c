// SPDX-License-Identifier: MIT
// The keyboard's state at this moment, in the form Windows programs read it.
#pragma once

#include <cstdint>

namespace sys {

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;

// 0x8000 while either key of the kind is held down, else 0. Only VK_SHIFT and VK_CONTROL are
// known; other keys and a session without an X display read 0. Thread: any one thread at a time.
std::uint16_t GetAsyncKeyState(int virtualKey);

} // namespace sys
