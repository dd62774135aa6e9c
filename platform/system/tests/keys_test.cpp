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
    void SetUp() override {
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
        // The server may write its number and the newline apart: read up to the newline, or it
        // dies on a broken pipe when the read end closes early.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        const std::string display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        // Under load the server may take a moment to accept clients after it has named its display.
        for (int attempt = 0; attempt < 40 && own_ == nullptr; ++attempt) {
            own_ = XOpenDisplay(display.c_str());
            if (own_ == nullptr) usleep(50000);
        }
        ASSERT_NE(own_, nullptr) << "cannot connect to " << display;
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (xtst == nullptr) GTEST_SKIP() << "libXtst.so.6 is not installed";
        fakeKey_ = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
        ASSERT_NE(fakeKey_, nullptr);
    }

    void TearDown() override {
        if (own_ != nullptr) XCloseDisplay(own_);
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    void press(KeySym sym, bool down) {
        fakeKey_(own_, XKeysymToKeycode(own_, sym), down ? 1 : 0, 0);
        XSync(own_, False);
    }

    pid_t xvfb_ = 0;
    Display* own_ = nullptr;
    FakeKey fakeKey_ = nullptr;
};

TEST_F(KeysOnXvfb, ReadsEitherKeyOfEachKind) {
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

} // namespace
