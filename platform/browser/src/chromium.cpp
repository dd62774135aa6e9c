// SPDX-License-Identifier: MIT
#include "browser/chromium.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QWebSocket>

#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace browser {

namespace {

struct Target {
    QString type;
    QString url;
    QString openerId;
    QString sessionId;
    bool registerAsBrowser = false;
};

QByteArray message(int id, const QString& method, const QJsonObject& params,
                   const QString& sessionId)
{
    QJsonObject m{{QStringLiteral("id"), id}, {QStringLiteral("method"), method},
                  {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty())
        m.insert(QStringLiteral("sessionId"), sessionId);
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

}  // namespace

struct Chromium::Impl {
    Location where;
    std::chrono::milliseconds timeout;

    // Shared between the socket thread and the owner's thread.
    std::mutex mutex;
    std::condition_variable stateChanged;
    bool isConnected = false;
    bool isConnecting = false;
    int autoAttachId = -1;
    QHash<QString, Target> targets;
    QSet<QString> pending;  // new windows waiting for a decision
    QSet<QString> closing;  // stopped or quit, not yet reported gone
    std::map<int, std::promise<QJsonObject>> waiting;
    std::atomic<int> nextId{1};

    // Owner's thread only.
    NewWindowHandler handler;
    std::array<QString, kSinkSlots> sinks;
    QObject ownerContext;  // lives on the owner's thread; decisions are queued to it

    // Socket thread.
    QThread thread;
    QObject* worker = nullptr;
    QWebSocket* socket = nullptr;
    std::map<int, QByteArray> followUps;  // sent when the answer to the key has come

    // --- socket thread -------------------------------------------------------------------

    void startConnecting()
    {
        const std::optional<std::string> url = resolve(where, static_cast<int>(timeout.count()));
        if (!url) {
            std::lock_guard lock(mutex);
            isConnecting = false;
            stateChanged.notify_all();
            return;
        }
        if (!socket) {
            socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, worker);
            socket->setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
            QObject::connect(socket, &QWebSocket::connected, worker, [this] { onOpened(); });
            QObject::connect(socket, &QWebSocket::disconnected, worker, [this] { onClosed(); });
            QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), worker, [this] {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    onClosed();
            });
            QObject::connect(socket, &QWebSocket::textMessageReceived, worker,
                             [this](const QString& text) { onMessage(text.toUtf8()); });
        }
        socket->open(QUrl(QString::fromStdString(*url)));
    }

    void onOpened()
    {
        // Discovery keeps addresses current between enumerations; auto-attach holds every new
        // window paused until it is decided on.
        send(message(nextId++, QStringLiteral("Target.setDiscoverTargets"),
                     {{QStringLiteral("discover"), true}}, {}));
        const int id = nextId++;
        {
            std::lock_guard lock(mutex);
            autoAttachId = id;
        }
        send(message(id, QStringLiteral("Target.setAutoAttach"),
                     {{QStringLiteral("autoAttach"), true},
                      {QStringLiteral("waitForDebuggerOnStart"), true},
                      {QStringLiteral("flatten"), true}},
                     {}));
    }

    void onClosed()
    {
        followUps.clear();
        std::lock_guard lock(mutex);
        isConnected = false;
        isConnecting = false;
        autoAttachId = -1;
        targets.clear();
        pending.clear();
        closing.clear();
        for (auto& [id, promise] : waiting)
            promise.set_exception(std::make_exception_ptr(Error("the browser went away")));
        waiting.clear();
        stateChanged.notify_all();
    }

    void send(const QByteArray& text)
    {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            socket->sendTextMessage(QString::fromUtf8(text));
            return;
        }
        const int id = QJsonDocument::fromJson(text).object().value(QStringLiteral("id")).toInt();
        std::lock_guard lock(mutex);
        if (auto it = waiting.find(id); it != waiting.end()) {
            it->second.set_exception(std::make_exception_ptr(Error("no browser connected")));
            waiting.erase(it);
        }
    }

    // Caller holds the mutex.
    void upsert(const QJsonObject& info)
    {
        Target& t = targets[info.value(QStringLiteral("targetId")).toString()];
        t.type = info.value(QStringLiteral("type")).toString();
        t.url = info.value(QStringLiteral("url")).toString();
        t.openerId = info.value(QStringLiteral("openerId")).toString();
    }

    void onMessage(const QByteArray& text)
    {
        const QJsonObject m = QJsonDocument::fromJson(text).object();
        if (m.contains(QStringLiteral("id"))) {
            onAnswer(m);
            return;
        }
        if (m.contains(QStringLiteral("sessionId")))
            return;  // events of attached pages are not asked for
        const QString method = m.value(QStringLiteral("method")).toString();
        const QJsonObject p = m.value(QStringLiteral("params")).toObject();
        if (method == QLatin1String("Target.targetCreated")
            || method == QLatin1String("Target.targetInfoChanged")) {
            std::lock_guard lock(mutex);
            upsert(p.value(QStringLiteral("targetInfo")).toObject());
        } else if (method == QLatin1String("Target.targetDestroyed")) {
            const QString id = p.value(QStringLiteral("targetId")).toString();
            std::lock_guard lock(mutex);
            targets.remove(id);
            pending.remove(id);
            closing.remove(id);
        } else if (method == QLatin1String("Target.attachedToTarget")) {
            onAttached(p);
        }
    }

    void onAnswer(const QJsonObject& m)
    {
        const int id = m.value(QStringLiteral("id")).toInt();
        if (auto next = followUps.find(id); next != followUps.end()) {
            const QByteArray text = next->second;
            followUps.erase(next);
            send(text);
        }
        const QJsonObject result = m.value(QStringLiteral("result")).toObject();
        std::lock_guard lock(mutex);
        // Known windows are updated here, in the order the browser reported things, so a window
        // reported gone before this answer is not brought back by it.
        const QJsonArray infos = result.value(QStringLiteral("targetInfos")).toArray();
        for (const QJsonValue& info : infos)
            upsert(info.toObject());
        if (id == autoAttachId) {
            autoAttachId = -1;
            isConnecting = false;
            isConnected = !m.contains(QStringLiteral("error"));
            stateChanged.notify_all();
        }
        auto it = waiting.find(id);
        if (it == waiting.end())
            return;
        if (m.contains(QStringLiteral("error"))) {
            const QString what =
                m.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
            it->second.set_exception(std::make_exception_ptr(Error(what.toStdString())));
        } else {
            it->second.set_value(result);
        }
        waiting.erase(it);
    }

    void onAttached(const QJsonObject& p)
    {
        const QJsonObject info = p.value(QStringLiteral("targetInfo")).toObject();
        const QString targetId = info.value(QStringLiteral("targetId")).toString();
        const QString sessionId = p.value(QStringLiteral("sessionId")).toString();
        const QString openerId = info.value(QStringLiteral("openerId")).toString();
        const bool paused = p.value(QStringLiteral("waitingForDebugger")).toBool();
        {
            std::lock_guard lock(mutex);
            upsert(info);
            targets[targetId].sessionId = sessionId;
            if (paused && !openerId.isEmpty())
                pending.insert(targetId);
        }
        if (!paused)
            return;
        if (openerId.isEmpty()) {
            resume(sessionId);
            return;
        }
        QMetaObject::invokeMethod(
            &ownerContext, [this, targetId, openerId, sessionId] { decide(targetId, openerId, sessionId); },
            Qt::QueuedConnection);
    }

    void resume(const QString& sessionId)
    {
        send(message(nextId++, QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, sessionId));
    }

    // A held window shares its opener's renderer, and closing it while it is held leaves the
    // opener's page frozen for good. So it is let go first, but with its requests held (its page
    // never arrives) and its script switched off, and it is closed once the browser has let it
    // go: not a line of its script runs.
    void stop(const QString& targetId, const QString& sessionId)
    {
        send(message(nextId++, QStringLiteral("Fetch.enable"),
                     {{QStringLiteral("patterns"),
                       QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")}}}}},
                     sessionId));
        send(message(nextId++, QStringLiteral("Emulation.setScriptExecutionDisabled"),
                     {{QStringLiteral("value"), true}}, sessionId));
        const int released = nextId++;
        followUps.emplace(released, message(nextId++, QStringLiteral("Target.closeTarget"),
                                            {{QStringLiteral("targetId"), targetId}}, {}));
        send(message(released, QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, sessionId));
    }

    // --- owner's thread ------------------------------------------------------------------

    void post(const QByteArray& text)
    {
        QMetaObject::invokeMethod(worker, [this, text] { send(text); }, Qt::QueuedConnection);
    }

    void decide(const QString& targetId, const QString& openerId, const QString& sessionId)
    {
        bool cancel = false;
        for (int slot = 1; slot <= kSinkSlots; ++slot) {
            if (sinks[slot - 1] != openerId)
                continue;
            if (handler) {
                try {
                    cancel = handler(slot);
                } catch (const std::exception&) {
                    cancel = false;  // an undecided window opens; the sweep still sees it
                }
            }
            break;
        }
        std::lock_guard lock(mutex);
        pending.remove(targetId);
        if (cancel) {
            closing.insert(targetId);
            QMetaObject::invokeMethod(worker, [this, targetId, sessionId] { stop(targetId, sessionId); },
                                      Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(worker, [this, sessionId] { resume(sessionId); },
                                      Qt::QueuedConnection);
        }
    }

    void triggerConnect()
    {
        {
            std::lock_guard lock(mutex);
            if (isConnected || isConnecting)
                return;
            isConnecting = true;
        }
        QMetaObject::invokeMethod(worker, [this] { startConnecting(); }, Qt::QueuedConnection);
    }

    Target lookup(const WindowId& w)
    {
        std::lock_guard lock(mutex);
        auto it = targets.constFind(QString::fromStdString(w));
        if (it == targets.cend())
            throw Error("the window " + w + " has gone away");
        return *it;
    }
};

Chromium::Chromium(Location where, std::chrono::milliseconds timeout)
    : d_(std::make_unique<Impl>())
{
    d_->where = std::move(where);
    d_->timeout = timeout;
    d_->worker = new QObject;
    d_->worker->moveToThread(&d_->thread);
    d_->thread.setObjectName(QStringLiteral("devtools"));
    d_->thread.start();
}

Chromium::~Chromium()
{
    Impl* d = d_.get();
    QMetaObject::invokeMethod(
        d->worker,
        [d] {
            delete d->worker;  // takes the socket with it
            d->worker = nullptr;
            d->socket = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
    std::lock_guard lock(d->mutex);
    for (auto& [id, promise] : d->waiting)
        promise.set_exception(std::make_exception_ptr(Error("closed")));
    d->waiting.clear();
}

bool Chromium::connected() const
{
    std::lock_guard lock(d_->mutex);
    return d_->isConnected;
}

bool Chromium::connectNow()
{
    d_->triggerConnect();
    std::unique_lock lock(d_->mutex);
    d_->stateChanged.wait_for(lock, d_->timeout, [this] { return !d_->isConnecting; });
    return d_->isConnected;
}

QJsonObject Chromium::command(const QString& method, const QJsonObject& params,
                              const QString& sessionId)
{
    const int id = d_->nextId++;
    std::future<QJsonObject> answer;
    {
        std::lock_guard lock(d_->mutex);
        if (!d_->isConnected)
            throw Error("no browser connected");
        answer = d_->waiting[id].get_future();
    }
    d_->post(message(id, method, params, sessionId));
    if (answer.wait_for(d_->timeout) != std::future_status::ready) {
        std::lock_guard lock(d_->mutex);
        d_->waiting.erase(id);
        throw Error("the browser did not answer " + method.toStdString());
    }
    return answer.get();
}

std::vector<WindowId> Chromium::enumerate()
{
    if (!connected()) {
        d_->triggerConnect();
        return {};
    }
    const QJsonArray infos = command(QStringLiteral("Target.getTargets"))
                                 .value(QStringLiteral("targetInfos"))
                                 .toArray();
    std::vector<WindowId> ids;
    ids.reserve(static_cast<std::size_t>(infos.size()));
    std::lock_guard lock(d_->mutex);
    for (const QJsonValue& info : infos) {
        const QString id = info.toObject().value(QStringLiteral("targetId")).toString();
        if (!d_->pending.contains(id) && !d_->closing.contains(id) && d_->targets.contains(id))
            ids.push_back(id.toStdString());
    }
    return ids;
}

bool Chromium::isHtmlDocument(const WindowId& w)
{
    return d_->lookup(w).type == QLatin1String("page");
}

bool Chromium::hasOpener(const WindowId& w)
{
    return !d_->lookup(w).openerId.isEmpty();
}

std::string Chromium::locationUrl(const WindowId& w)
{
    return d_->lookup(w).url.toStdString();
}

std::string Chromium::parentName(const WindowId& w)
{
    d_->lookup(w);
    return kParentName;
}

bool Chromium::registerAsBrowser(const WindowId& w)
{
    return d_->lookup(w).registerAsBrowser;
}

void Chromium::setRegisterAsBrowser(const WindowId& w, bool value)
{
    std::lock_guard lock(d_->mutex);
    auto it = d_->targets.find(QString::fromStdString(w));
    if (it == d_->targets.end())
        throw Error("the window " + w + " has gone away");
    it->registerAsBrowser = value;
}

void Chromium::quit(const WindowId& w)
{
    const QString id = QString::fromStdString(w);
    command(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), id}});
    std::lock_guard lock(d_->mutex);
    if (d_->targets.contains(id))
        d_->closing.insert(id);
}

void Chromium::setNewWindowHandler(NewWindowHandler handler)
{
    d_->handler = std::move(handler);
}

void Chromium::connectSink(int slot, const WindowId& w)
{
    if (slot < 1 || slot > kSinkSlots)
        throw Error("no sink slot " + std::to_string(slot));
    d_->sinks[static_cast<std::size_t>(slot - 1)] = QString::fromStdString(w);
}

void Chromium::clearSinks()
{
    d_->sinks.fill(QString());
}

}  // namespace browser
