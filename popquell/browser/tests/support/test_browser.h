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

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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
    // Starts Chromium with a fresh user-data folder and a DevTools port the system picks.
    HeadlessChromium();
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

} // namespace testsupport
