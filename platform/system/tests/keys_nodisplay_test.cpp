// SPDX-License-Identifier: MIT
#include "system/keys.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GetAsyncKeyState, WithoutADisplayNothingIsHeld) {
    unsetenv("DISPLAY");
    EXPECT_EQ(sys::GetAsyncKeyState(sys::VK_CONTROL), 0);
    EXPECT_EQ(sys::GetAsyncKeyState(sys::VK_SHIFT), 0);
}
