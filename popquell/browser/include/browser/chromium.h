// SPDX-License-Identifier: MIT
// The browser windows of a running Chromium, watched through its DevTools WebSocket.
//
// The socket lives on a thread of its own, so the browser's events are taken in the moment they
// arrive; decisions on new windows are handed to the thread that created this object and run
// there from its event loop. That thread must therefore run a Qt event loop. The calls of the
// Windows interface are made on that thread; a call that needs the browser waits for its answer
// (at most the timeout given) without running the event loop, so nothing re-enters.
// BROWSER_DEVTOOLS_TRACE set in the environment prints the DevTools traffic on stderr.
#pragma once

#include "browser/endpoint.h"
#include "browser/windows.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>

namespace browser {

class Chromium final : public Windows {
public:
    explicit Chromium(Location where,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    ~Chromium() override;
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    // Talks to the browser through a pipe instead of the location's socket: the ends of the two
    // pipes of a browser started with --remote-debugging-pipe (see launch.h), which this object
    // then owns and closes. Connects at once; when the browser ends, the layer waits for the
    // next pipe.
    void usePipe(int readFd, int writeFd);

    // True while attached to a browser that has taken the new-window interception.
    bool connected() const;
    // Starts connecting when not connected and waits for it, at most the timeout.
    bool connectNow();

    // One DevTools command; its result, or Error with the browser's message. An empty session
    // addresses the browser itself.
    QJsonObject command(const QString& method, const QJsonObject& params = {},
                        const QString& sessionId = {});

    std::vector<WindowId> enumerate() override;
    bool isHtmlDocument(const WindowId& w) override;
    bool hasOpener(const WindowId& w) override;
    std::string locationUrl(const WindowId& w) override;
    std::string parentName(const WindowId& w) override;
    bool registerAsBrowser(const WindowId& w) override;
    void setRegisterAsBrowser(const WindowId& w, bool value) override;
    void quit(const WindowId& w) override;
    std::optional<Modifiers> recentInput(const WindowId& w) override;
    std::optional<Modifiers> openingInput(const WindowId& w) override;

    void setNewWindowHandler(NewWindowHandler handler) override;
    void setRefusal(bool enabled, AllowedPages allowedPages) override;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace browser
