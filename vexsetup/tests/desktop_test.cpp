// SPDX-License-Identifier: MIT
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support.h"
#include "vexsetup/desktop_services.h"
#include "vexsetup/files.h"
#include "vexsetup/launchers.h"

// After GoogleTest: Xlib defines macros (None, Bool, Status) that its headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vexsetup::testing {
namespace {

// ---- connection state ----

const char* const kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
    const char* name;
    std::string rows;
    bool connected;
};

class Routes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routes, OnlyAnUpRouteBesidesLoopbackCounts) {
    EXPECT_EQ(HasRouteBesidesLoopback(kHeader + GetParam().rows), GetParam().connected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Routes,
    ::testing::Values(
        RouteCase{"none", "", false},
        RouteCase{"loopback_only", "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n",
                  false},
        RouteCase{"default_route", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                  true},
        RouteCase{"local_net",
                  "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"
                  "wlan0\t0002A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n",
                  true},
        RouteCase{"route_down", "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
                  false},
        RouteCase{"damaged_row", "eth0\n", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Connection, EmptyTableAndNoHeader) {
    EXPECT_FALSE(HasRouteBesidesLoopback(""));
    // The first line is always the header, whatever it holds.
    EXPECT_FALSE(HasRouteBesidesLoopback("eth0\t00000000\t0102A8C0\t0003\n"));
}

// ---- page requests, on a loopback server ----

class LoopbackServer {
public:
    explicit LoopbackServer(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string request; // read once the client has its answer

private:
    void Serve() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        ::send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
        ::close(c);
    }
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class Download : public ::testing::Test {
protected:
    void SetUp() override {
        // Loopback never goes through a proxy, whatever the machine has configured.
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        ::setenv("no_proxy", "127.0.0.1", 1);
    }
};

TEST_F(Download, ReturnsTheWholeBodyOfAFreshCopy) {
    std::string body(5000, 'x');
    body += "<end>";
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_EQ(DownloadHTML(server.Url("/php/disp0201.php?oc=21&ead=a@b.de")), body);
    EXPECT_EQ(server.request.rfind("GET /php/disp0201.php?oc=21&ead=a@b.de HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(server.request.find("User-Agent: DownloadHTML\r\n"), std::string::npos);
    EXPECT_NE(server.request.find("Cache-Control: no-cache\r\n"), std::string::npos);
    EXPECT_NE(server.request.find("Pragma: no-cache\r\n"), std::string::npos);
}

TEST_F(Download, AnErrorPageStillReturnsItsBody) {
    LoopbackServer server(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone");
    EXPECT_EQ(DownloadHTML(server.Url("/x")), "gone");
}

TEST_F(Download, UnreachableAddressRaisesCannotOpen) {
    std::string url;
    {
        LoopbackServer closed("");
        url = closed.Url("/x");
    }
    try {
        DownloadHTML(url);
        FAIL();
    } catch (const DownloadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open URL " + url);
    }
    EXPECT_THROW(DownloadHTML("not an address"), DownloadError);
    EXPECT_THROW(DownloadHTML("file:///etc/passwd"), DownloadError);
}

// ---- programs and shortcuts ----

class DesktopLayer : public Sandbox {};

TEST_F(DesktopLayer, StartDetachedRunsTheProgramWithoutWaiting) {
    fs::path marker = root / "started";
    auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        StartDetached({"sh", "-c", "echo \"$0\" > \"$1\"; sleep 2", "a b", marker.string()}));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    for (int i = 0; i < 200 && ReadFile(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(marker), "a b\n");
    EXPECT_FALSE(StartDetached({(root / "no-such-program").string()}));
    EXPECT_FALSE(StartDetached({}));
}

TEST_F(DesktopLayer, LauncherReplacesAFileOrLinkOfItsName) {
    fs::path file = root / "Vexclean.desktop";
    WriteLauncher(file.string(), ProgramLauncher("Vexclean", "/opt/a"), false);
    EXPECT_EQ(ReadDesktopEntry(file)["Exec"], "/opt/a");
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0644));
    fs::remove(file);
    fs::create_symlink("/opt/elsewhere", file);
    WriteLauncher(file.string(), ProgramLauncher("Vexclean", "/opt/b"), true);
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(ReadDesktopEntry(file)["Exec"], "/opt/b");
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0755));
    EXPECT_THROW(
        WriteLauncher((root / "missing/x.desktop").string(), ProgramLauncher("x", "/opt/a"), false),
        LauncherError);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()),
              4); // no leftovers
}

TEST_F(DesktopLayer, NormalAttributesAddOwnerWrite) {
    fs::path f = root / "ro.txt";
    WriteFile(f, "x");
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(SetNormalAttributes(f.string()));
    EXPECT_EQ(fs::status(f).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(SetNormalAttributes((root / "absent").string()));
}

// ---- the running product's window, on a private X server ----

class RunningProductWindow : public Sandbox {
protected:
    pid_t server = -1;
    std::string display;

    void SetUp() override {
        Sandbox::SetUp();
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        server = ::fork();
        if (server == 0) {
            ::close(fds[0]);
            int log = ::open((root / "xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 2);
            std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                    "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its number and then a newline; the pipe stays open until both are read,
        // or the server dies on a broken pipe.
        std::string number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadFile(root / "xvfb.log");
        display = ":" + number;
    }
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        Sandbox::TearDown();
    }
};

TEST_F(RunningProductWindow, FindsTheProductInTheClientListAndAsksTheWindowManagerToCloseIt) {
    Display* wm = XOpenDisplay(display.c_str());
    ASSERT_NE(wm, nullptr) << "cannot open display " << display << ": "
                           << ReadFile(root / "xvfb.log");
    Window rootWindow = DefaultRootWindow(wm);
    // This connection plays the window manager: it keeps the client list and receives the requests.
    XSelectInput(wm, rootWindow, SubstructureRedirectMask);
    auto makeWindow = [&](const std::string& title, bool utf8) {
        Window w = XCreateSimpleWindow(wm, rootWindow, 0, 0, 10, 10, 0, 0, 0);
        if (utf8)
            XChangeProperty(wm, w, XInternAtom(wm, "_NET_WM_NAME", False),
                            XInternAtom(wm, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        else
            XStoreName(wm, w, title.c_str());
        return w;
    };
    Window other = makeWindow("Quillon Vexclean (tm) - old", true);
    Window product = makeWindow(kProductWindowTitle, false);
    Window list[] = {other, 0x7fffff, product}; // the middle one is already gone
    Atom clientList = XInternAtom(wm, "_NET_CLIENT_LIST", False);
    XSync(wm, False);

    Set("DISPLAY", display);
    EXPECT_EQ(FindTopLevelWindow(kProductWindowTitle), std::nullopt); // no client list yet
    XChangeProperty(wm, rootWindow, clientList, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), 3);
    XSync(wm, False);
    EXPECT_EQ(FindTopLevelWindow(kProductWindowTitle), std::optional<WindowId>(product));
    EXPECT_EQ(FindTopLevelWindow("Quillon Vexclean (tm) - old"), std::optional<WindowId>(other));
    EXPECT_EQ(FindTopLevelWindow("Quillon"), std::nullopt);

    ASSERT_TRUE(CloseTopLevelWindow(product));
    Atom closeAtom = XInternAtom(wm, "_NET_CLOSE_WINDOW", False);
    bool received = false;
    for (int i = 0; i < 100 && !received; ++i) {
        while (XPending(wm)) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == ClientMessage && e.xclient.message_type == closeAtom &&
                e.xclient.window == product)
                received = true;
        }
        if (!received) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(received);
    XCloseDisplay(wm);
}

TEST_F(DesktopLayer, WithoutADisplayThereIsNoRunningProduct) {
    EXPECT_EQ(FindTopLevelWindow(kProductWindowTitle), std::nullopt);
    EXPECT_FALSE(CloseTopLevelWindow(1));
}

} // namespace
} // namespace vexsetup::testing
