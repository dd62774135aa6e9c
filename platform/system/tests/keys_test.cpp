// SPDX-License-Identifier: MIT
// The key state on a virtual X server, with keys pressed through the XTEST extension.
#include "system/keys.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

class KeysOnXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        const ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        ASSERT_GT(n, 0) << "Xvfb did not start";
        const std::string display = ":" + std::string(number, static_cast<std::size_t>(n - 1));
        setenv("DISPLAY", display.c_str(), 1);
        own_ = XOpenDisplay(display.c_str());
        ASSERT_NE(own_, nullptr);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (xtst == nullptr)
            GTEST_SKIP() << "libXtst.so.6 is not installed";
        fakeKey_ = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
        ASSERT_NE(fakeKey_, nullptr);
    }

    void TearDown() override
    {
        if (own_ != nullptr)
            XCloseDisplay(own_);
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    void press(KeySym sym, bool down)
    {
        fakeKey_(own_, XKeysymToKeycode(own_, sym), down ? 1 : 0, 0);
        XSync(own_, False);
    }

    pid_t xvfb_ = 0;
    Display* own_ = nullptr;
    FakeKey fakeKey_ = nullptr;
};

TEST_F(KeysOnXvfb, ReadsEitherKeyOfEachKind)
{
    EXPECT_EQ(sys::GetAsyncKeyState(sys::VK_CONTROL), 0);
    EXPECT_EQ(sys::GetAsyncKeyState(sys::VK_SHIFT), 0);

    const struct {
        KeySym sym;
        int held;
        int other;
    } cases[] = {{XK_Control_L, sys::VK_CONTROL, sys::VK_SHIFT},
                 {XK_Control_R, sys::VK_CONTROL, sys::VK_SHIFT},
                 {XK_Shift_L, sys::VK_SHIFT, sys::VK_CONTROL},
                 {XK_Shift_R, sys::VK_SHIFT, sys::VK_CONTROL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        press(c.sym, true);
        EXPECT_EQ(sys::GetAsyncKeyState(c.held), 0x8000);
        EXPECT_EQ(sys::GetAsyncKeyState(c.other), 0);
        EXPECT_EQ(sys::GetAsyncKeyState(0x41), 0) << "only Ctrl and Shift are known";
        press(c.sym, false);
        EXPECT_EQ(sys::GetAsyncKeyState(c.held), 0);
    }
}

}  // namespace
