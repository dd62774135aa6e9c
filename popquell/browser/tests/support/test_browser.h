// SPDX-License-Identifier: MIT
// Test helpers: a headless Chromium of the test's own, a loopback page server, and waiting on
// the event loop.
#pragma once

#include "browser/chromium.h"

#include <QByteArray>
#include <QString>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The process's QCoreApplication, made on first use (gtest's main makes none).
void ensureApplication();

// Runs the event loop until done() or the timeout; returns done().
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Runs the event loop for the given time.
void spin(std::chrono::milliseconds time);

// Brings the page to front and waits until it has drawn two frames: input reaches a page only
// then, and the first frames can take a while on a busy machine. False when it never drew.
bool bringToFront(browser::Chromium& layer, const QString& targetId, const QString& session);

class HeadlessChromium {
public:
    // Starts Chromium with a fresh user-data folder and a DevTools port the system picks; its
    // own popup blocker off unless asked for.
    explicit HeadlessChromium(bool ownPopupBlocker = false);
    ~HeadlessChromium();
    bool started() const { return !webSocketUrl_.empty(); }
    const std::string& webSocketUrl() const { return webSocketUrl_; }
    int port() const { return port_; }
    QString profileDir() const { return profile_.path(); }
    QString failure() const { return failure_; }

private:
    QTemporaryDir profile_;
    QProcess process_;
    std::string webSocketUrl_;
    int port_ = 0;
    QString failure_;
};

// Serves fixed pages on 127.0.0.1 and counts every request by path (query dropped).
class PageServer {
public:
    PageServer();
    void page(const QByteArray& path, const QByteArray& html) { pages_.insert(path, html); }
    // Answers requests for the path only after the given time.
    void delay(const QByteArray& path, int ms) { delays_.insert(path, ms); }
    QString url(const QByteArray& path) const;
    int hits(const QByteArray& path) const { return hits_.value(path); }

private:
    std::unique_ptr<QTcpServer> server_;
    QHash<QByteArray, QByteArray> pages_;
    QHash<QByteArray, int> hits_;
    QHash<QByteArray, int> delays_;
};

// A test against the suite's own headless Chromium (started once for all tests of a suite), with
// a page server and a layer connected to the browser. Each test leaves the browser with none of
// its server's pages.
class BrowserTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new layer in place of the current one (the old one goes first).
    void reconnect();
    // Opens a tab straight at the address, as a link handed to the browser does.
    std::string open(const QString& url);
    std::string openPath(const QByteArray& path) { return open(server_.url(path)); }
    // The page windows opened by the given window.
    std::vector<std::string> openedBy(const std::string& opener);
    // The windows showing a page, and those whose address holds the text.
    int pagesOpen();
    int pagesAt(const QString& part);
    // A session of this test's own on the window, and whether the watch script runs in it.
    QString attach(const std::string& target);
    bool watched(const QString& session);
    // A click at (x, y) with the browser's input modifiers (2 Ctrl, 8 Shift), given from another
    // thread: the click is answered only once the window it opens is decided on, which may
    // happen on this thread's event loop. The error, if the browser gave one.
    std::string click(const QString& session, int x, int y, int modifiers,
                      const std::function<bool()>& until);

    static HeadlessChromium* chromium_;
    PageServer server_;
    std::unique_ptr<browser::Chromium> layer_;
};

} // namespace testsupport
