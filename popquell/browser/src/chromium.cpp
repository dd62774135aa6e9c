// SPDX-License-Identifier: MIT
#include "browser/chromium.h"
#include "browser/site.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QSocketNotifier>
#include <QWebSocket>

#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace browser {

namespace {

using Clock = std::chrono::steady_clock;

// How long a page's reported input counts as the cause of what it does next.
constexpr auto kInputLasts = std::chrono::milliseconds(1500);
// How long a window a page refused and its sink then let through is awaited as already decided.
constexpr auto kReopenLasts = std::chrono::seconds(3);
// How long a held window waits for the browser to answer what must be in place before it runs.
constexpr auto kHoldLasts = std::chrono::seconds(10);
// How long a stopped window sent to an address is kept open for its request to come and be
// refused. The request comes within tens of milliseconds of the window running on, even on a
// loaded machine, unless the stop called its navigation off before (then none comes).
constexpr auto kRequestComes = std::chrono::seconds(2);

struct Target {
    QString type;
    QString url;
    QString openerId;
    QString sessionId;
    QString pageId;       // for a frame in a renderer of its own: the page it is part of
    bool watched = false; // the watch script is in place (or on its way)
    bool registerAsBrowser = false;
    Clock::time_point created = Clock::now();
    std::optional<Modifiers> input; // the last input the page reported
    Clock::time_point inputAt;
    bool asksForPage = false; // a new window its opener sent to an address on the network
};

// Installed in every page that is let run, and in each of its frames. Each click or key press
// reports the Ctrl and Shift it carried, so the decision on a window opened by that input need
// not ask the keyboard (which a session without an X display cannot read).
// A page the watcher has given a rule refuses, in the moment it asks, a new window the watcher
// would stop (the rule names the one address, if any, at which the page may open windows): it gets null, as from a refused window.open, and the watcher that gave the rule is
// told ("r", a number which __popquellReopen takes to open the window after all, and the
// watcher's name: another watcher of the same browser leaves the report alone). A window thus never
// exists, and nothing can be written or run in it.
// And a new window the page can reach takes no writes into its document until the watcher has
// decided on it: a stopped window never runs what its opener would have written into it; an
// allowed one gets every write, in order.
const QString kInputBinding = QStringLiteral("popquellInput");
const QString kWatchScript = QStringLiteral(R"JS((() => {
  if (window.__popquellWatch) return;
  Object.defineProperty(window, '__popquellWatch', {value: true});
  // The page itself cannot report keys: the report is taken out of its reach.
  const tell = window.popquellInput;
  delete window.popquellInput;
  const say = m => { try { tell(m); } catch (x) {} };
  let keys = '00', keysAt = -Infinity;
  const report = e => {
    keys = (e.ctrlKey ? '1' : '0') + (e.shiftKey ? '1' : '0');
    keysAt = performance.now();
    say(keys);
  };
  for (const t of ['mousedown', 'click', 'auxclick', 'keydown'])
    window.addEventListener(t, report, true);
  let rule = null;
  Object.defineProperty(window, '__popquellRule', {value: r => { rule = r; }});
  const page = () => { try { return window.top.location.href; } catch (x) { return rule.page; } };
  let lettingThrough = false;
  const refuses = () => rule !== null && rule.stop && !lettingThrough
      && !(keys !== '00' && performance.now() - keysAt <= %1)
      && !(rule.open !== null && page() === rule.open);
  const writes = ['open', 'write', 'writeln', 'close'];
  const open = window.open;
  const seen = new WeakSet();
  const waiting = [];
  const refused = new Map();
  let lastRefused = 0;
  Object.defineProperty(window, '__popquellReopen', {value: n => {
    const again = refused.get(n);
    refused.delete(n);
    if (!again) return;
    lettingThrough = true;
    try { again(); } finally { lettingThrough = false; }
  }});
  // again: what opens the window after all.
  const refuse = again => {
    const n = ++lastRefused;
    refused.set(n, again);
    setTimeout(() => refused.delete(n), 5000);
    say('r' + n + ' ' + rule.by);
    return null;
  };
  const settle = (entry, allowed) => {
    if (entry.done) return;
    entry.done = true;
    clearTimeout(entry.timer);
    for (const f of writes) delete entry.doc[f];
    if (allowed)
      for (const [f, args] of entry.calls) { try { entry.doc[f](...args); } catch (x) {} }
  };
  // A page that asks for a window on its user's input and, in the same action, sends itself to
  // another site (a tab-under: the click's real destination in a new tab, the page itself to an
  // advertisement) keeps its address, unless it may open windows: the navigation is refused,
  // and reported ("u") to be counted as a stop.
  // One site as a user means it: the page's site (its registrable domain, as the watcher gave
  // it) and every host under it, "www." or not. A page that has gone elsewhere since its rule
  // came compares the two hosts less a leading "www.".
  const bare = h => { h = h.toLowerCase().replace(/\.$/, ''); return h.startsWith('www.') ? h.slice(4) : h; };
  const under = (h, s) => h === s || h.endsWith('.' + s);
  const sameSite = there => {
    const here = bare(location.hostname);
    there = bare(there);
    return here === there || (!!rule.site && under(here, rule.site) && under(there, rule.site));
  };
  let askedAt = -Infinity;
  const asked = () => { if (performance.now() - keysAt <= %1) askedAt = performance.now(); };
  if (window === window.top && window.navigation)
    window.navigation.addEventListener('navigate', e => {
      if (rule === null || !rule.stop || lettingThrough || performance.now() - askedAt > %1) return;
      if (rule.open !== null && page() === rule.open) return;
      if (!e.cancelable || e.hashChange || e.navigationType === 'reload'
          || e.navigationType === 'traverse') return;
      let to;
      try { to = new URL(e.destination.url); } catch (x) { return; }
      if (to.protocol === 'javascript:' || sameSite(to.hostname)) return;
      e.preventDefault();
      say('u ' + rule.by);
    });
  let current = function (...args) {
    asked();
    if (refuses()) return refuse(() => open.apply(window, args));
    const w = open.apply(window, args);
    if (!w || seen.has(w)) return w;
    seen.add(w);
    // Only a blank window is written into; one going to an address keeps its place in the
    // queue of decisions, and nothing more.
    let doc;
    try { doc = w.document; } catch (x) { doc = null; }
    const blank = !args[0] || String(args[0]) === 'about:blank';
    const entry = {doc, calls: [], done: !blank || !doc};
    waiting.push(entry);
    if (entry.done) return w;
    for (const f of writes)
      Object.defineProperty(doc, f, {configurable: true, writable: true, value: (...a) => {
        if (entry.done) return Document.prototype[f].apply(doc, a);
        entry.calls.push([f, a]);
        return f === 'open' ? doc : undefined;
      }});
    // Without a decision (the watcher went away) the window is what it is.
    entry.timer = setTimeout(() => {
      const i = waiting.indexOf(entry);
      if (i >= 0) waiting.splice(i, 1);
      settle(entry, !w.closed);
    }, 3000);
    return w;
  };
  // A link or form to a new window opens it once its click or submission has gone through the
  // page: refused there, when the page itself has not stopped it by then.
  const toNewWindow = (el, target) => {
    const base = el.ownerDocument.querySelector('base[target]');
    return (target || (base ? base.target : '')).toLowerCase() === '_blank';
  };
  window.addEventListener('click', e => {
    if (e.defaultPrevented || e.button !== 0) return;
    const a = e.composedPath().find(n => n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement);
    if (!a || !a.href || a.protocol === 'javascript:' || !toNewWindow(a, a.target)) return;
    asked();
    if (!refuses()) return;
    e.preventDefault();
    const features = a.relList.contains('noopener') || a.relList.contains('noreferrer') ? 'noopener' : '';
    refuse(() => open.call(window, a.href, '_blank', features));
  });
  const formSubmit = HTMLFormElement.prototype.submit;
  window.addEventListener('submit', e => {
    const f = e.target;
    if (e.defaultPrevented || !(f instanceof HTMLFormElement)) return;
    const target = e.submitter && e.submitter.hasAttribute('formtarget')
        ? e.submitter.getAttribute('formtarget') : f.target;
    if (!toNewWindow(f, target)) return;
    asked();
    if (!refuses()) return;
    e.preventDefault();
    refuse(() => formSubmit.call(f));
  });
  HTMLFormElement.prototype.submit = function () {
    if (toNewWindow(this, this.target)) asked();
    if (refuses() && toNewWindow(this, this.target)) {
      const f = this;
      refuse(() => formSubmit.call(f));
      return;
    }
    return formSubmit.call(this);
  };
  // A page may put its own window.open in place (it then calls this one), but cannot take this
  // one away.
  Object.defineProperty(window, 'open', {configurable: false, enumerable: true,
                                         get: () => current, set: f => { current = f; }});
  // document.open with three arguments opens a window, the same way.
  const docOpen = Document.prototype.open;
  Document.prototype.open = function (...a) {
    return a.length >= 3 && this.defaultView ? this.defaultView.open(...a) : docOpen.apply(this, a);
  };
  Object.defineProperty(window, '__popquellDecided', {value: allowed => {
    const entry = waiting.shift();
    if (entry) settle(entry, allowed);
  }});
})())JS")
                                 .arg(std::chrono::milliseconds(kInputLasts).count());

QByteArray message(int id, const QString& method, const QJsonObject& params,
                   const QString& sessionId) {
    QJsonObject m{{QStringLiteral("id"), id},
                  {QStringLiteral("method"), method},
                  {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty()) m.insert(QStringLiteral("sessionId"), sessionId);
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

} // namespace

struct Chromium::Impl {
    Location where;
    std::chrono::milliseconds timeout;
    // This watcher among others of the same browser, as its rules name it.
    const QString name = QString::number(QRandomGenerator::global()->generate64(), 36);

    // Shared between the socket thread and the owner's thread.
    std::mutex mutex;
    std::condition_variable stateChanged;
    bool isConnected = false;
    bool isConnecting = false;
    int autoAttachId = -1;
    QHash<QString, Target> targets;
    QSet<QString> pending;                  // new windows waiting for a decision
    QSet<QString> closing;                  // stopped or quit, not yet reported gone
    QSet<QString> stopping;                 // stopped, not yet asked to close
    QHash<QString, QString> sessionTargets; // attached session -> window
    bool refusing = false;                  // pages refuse the windows the handler would stop
    AllowedPages allowed;                   // the addresses whose pages open windows all the same
    std::map<int, std::promise<QJsonObject>> waiting;
    std::atomic<int> nextId{1};

    // Owner's thread only.
    NewWindowHandler handler;
    QHash<QString, Clock::time_point> reopening; // page -> when a refused window was let open
    QObject ownerContext; // lives on the owner's thread; decisions are queued to it

    // Socket thread.
    QThread thread;
    QObject* worker = nullptr;
    QWebSocket* socket = nullptr;
    // Or a pipe only this program holds: messages end in a zero byte each way.
    int pipeIn = -1;
    int pipeOut = -1;
    QSocketNotifier* pipeNotifier = nullptr;
    QByteArray pipeBuffer;
    bool pipeOpen = false;
    bool pipeOnly = false;           // the browser is reached through a pipe or not at all
    std::map<int, QString> releases; // a stopped window's session, closed when the answer comes
    QHash<QString, QByteArray> tellOnLoad;   // an allowed window's session -> its opener's news
    QHash<QString, QStringList> ruleScripts; // session -> its rule's script identifiers
    QHash<QString, QString> sentRules;       // session -> the rule it was given last
    std::map<int, QString> ruleAnswers;      // a rule being put in place -> its session
    // A held window runs on only once the browser has answered everything this layer asked of
    // it before (its script, its rule, the interception of its requests): the browser acts on
    // the word to run on at once, while the earlier commands may still be on their way to the
    // page's renderer, and a first script or request could then get ahead of them.
    struct Hold {
        std::set<int> unanswered;
        QByteArray release;
    };
    std::map<int, QString> unanswered;   // a command sent to a page -> its session
    QHash<QString, Hold> holds;          // a held window's session -> what it waits for
    std::map<int, QString> requestsHeld; // a stopped window's hold on its requests -> its session
    std::map<int, QString> refusals;     // a refused request -> its window's session
    // The addresses a page opened new windows at, in order, each taken by the next of its windows
    // to attach (the browser tells the one before the other).
    struct Opening {
        Clock::time_point at;
        QString url;
    };
    QHash<QString, std::deque<Opening>> openings; // page -> its windows not yet attached
    QSet<QString> awaitingRequest; // stopped windows let go, whose request is still to come

    // --- socket thread -------------------------------------------------------------------

    void startConnecting() {
        if (pipeIn >= 0) {
            openPipe();
            return;
        }
        if (pipeOnly) {
            std::lock_guard lock(mutex);
            isConnecting = false;
            stateChanged.notify_all();
            return;
        }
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
            QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                             worker, [this] {
                                 if (socket->state() != QAbstractSocket::ConnectedState) onClosed();
                             });
            QObject::connect(socket, &QWebSocket::textMessageReceived, worker,
                             [this](const QString& text) { onMessage(text.toUtf8()); });
        }
        socket->open(QUrl(QString::fromStdString(*url)));
    }

    void onOpened() {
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

    // The browser this program started reads its commands from the pipe at once: no handshake.
    void openPipe() {
        if (pipeOpen) return;
        if (!pipeNotifier) {
            pipeNotifier = new QSocketNotifier(pipeIn, QSocketNotifier::Read, worker);
            QObject::connect(pipeNotifier, &QSocketNotifier::activated, worker,
                             [this] { readPipe(); });
        }
        pipeOpen = true;
        pipeNotifier->setEnabled(true);
        onOpened();
    }

    void readPipe() {
        char chunk[65536];
        const ssize_t n = ::read(pipeIn, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) { // the browser has ended
            pipeNotifier->setEnabled(false);
            pipeOpen = false;
            ::close(pipeIn);
            ::close(pipeOut);
            pipeIn = pipeOut = -1;
            pipeNotifier->deleteLater();
            pipeNotifier = nullptr;
            pipeBuffer.clear();
            onClosed();
            return;
        }
        pipeBuffer.append(chunk, n);
        qsizetype end;
        while ((end = pipeBuffer.indexOf('\0')) >= 0) {
            const QByteArray text = pipeBuffer.left(end);
            pipeBuffer.remove(0, end + 1);
            onMessage(text);
        }
    }

    bool writePipe(const QByteArray& text) {
        QByteArray all = text;
        all.append('\0');
        qsizetype done = 0;
        while (done < all.size()) {
            const ssize_t n = ::write(pipeOut, all.constData() + done,
                                      static_cast<std::size_t>(all.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }

    void onClosed() {
        releases.clear();
        requestsHeld.clear();
        refusals.clear();
        openings.clear();
        awaitingRequest.clear();
        holds.clear();
        unanswered.clear();
        tellOnLoad.clear();
        ruleScripts.clear();
        sentRules.clear();
        ruleAnswers.clear();
        std::lock_guard lock(mutex);
        isConnected = false;
        isConnecting = false;
        autoAttachId = -1;
        targets.clear();
        pending.clear();
        closing.clear();
        stopping.clear();
        sessionTargets.clear();
        for (auto& [id, promise] : waiting)
            promise.set_exception(std::make_exception_ptr(Error("the browser went away")));
        waiting.clear();
        stateChanged.notify_all();
    }

    // The DevTools traffic on stderr, with the time since start, when BROWSER_DEVTOOLS_TRACE
    // is set; the frequent window lists are left out.
    void trace(const char* way, const QByteArray& text) {
        static const bool on = qEnvironmentVariableIsSet("BROWSER_DEVTOOLS_TRACE");
        static const Clock::time_point start = Clock::now();
        if (!on || text.contains("getTargets") || text.contains("targetInfos\"")) return;
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::fprintf(stderr, "%9.1f %s %s\n", ms, way, text.left(300).constData());
    }

    void send(const QByteArray& text) {
        trace(">>", text);
        if (pipeOpen && writePipe(text)) return;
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
    void upsert(const QJsonObject& info) {
        Target& t = targets[info.value(QStringLiteral("targetId")).toString()];
        t.type = info.value(QStringLiteral("type")).toString();
        t.url = info.value(QStringLiteral("url")).toString();
        t.openerId = info.value(QStringLiteral("openerId")).toString();
    }

    void onMessage(const QByteArray& text) {
        trace("<<", text);
        const QJsonObject m = QJsonDocument::fromJson(text).object();
        if (m.contains(QStringLiteral("id"))) {
            onAnswer(m);
            return;
        }
        const QString method = m.value(QStringLiteral("method")).toString();
        const QJsonObject p = m.value(QStringLiteral("params")).toObject();
        if (m.contains(QStringLiteral("sessionId"))) {
            onPageEvent(m.value(QStringLiteral("sessionId")).toString(), method, p);
            return;
        }
        if (method == QLatin1String("Target.targetCreated") ||
            method == QLatin1String("Target.targetInfoChanged")) {
            QString committed;
            {
                std::lock_guard lock(mutex);
                const QJsonObject info = p.value(QStringLiteral("targetInfo")).toObject();
                upsert(info);
                const Target t = targets.value(info.value(QStringLiteral("targetId")).toString());
                if (awaitingRequest.contains(t.sessionId) && !t.url.isEmpty())
                    committed = t.sessionId;
            }
            // A stopped window whose page came while it was held: no request is left to refuse.
            if (!committed.isEmpty()) closeStopped(committed);
        } else if (method == QLatin1String("Target.targetDestroyed")) {
            const QString id = p.value(QStringLiteral("targetId")).toString();
            std::lock_guard lock(mutex);
            if (auto it = targets.constFind(id); it != targets.cend()) {
                sessionTargets.remove(it->sessionId);
                ruleScripts.remove(it->sessionId);
                sentRules.remove(it->sessionId);
                holds.remove(it->sessionId);
                awaitingRequest.remove(it->sessionId);
                for (auto* ids : {&requestsHeld, &refusals})
                    std::erase_if(*ids, [&](const auto& r) { return r.second == it->sessionId; });
                std::erase_if(unanswered, [&](const auto& u) { return u.second == it->sessionId; });
            }
            openings.remove(id);
            targets.remove(id);
            pending.remove(id);
            closing.remove(id);
            stopping.remove(id);
        } else if (method == QLatin1String("Target.attachedToTarget")) {
            onAttached(p);
        }
    }

    // Of the attached pages' events only these matter: a page reporting its user's input or a
    // window it refused, a frame of its own renderer attached to it, an allowed window having
    // loaded, and a stopped window's request, which is refused so that nothing of it ever loads.
    void onPageEvent(const QString& sessionId, const QString& method, const QJsonObject& p) {
        if (method == QLatin1String("Runtime.bindingCalled") &&
            p.value(QStringLiteral("name")).toString() == kInputBinding) {
            const QString keys = p.value(QStringLiteral("payload")).toString();
            if (keys.startsWith(QLatin1String("u "))) {
                if (keys.mid(2) == name) onNavigationRefused(sessionId);
                return;
            }
            if (keys.startsWith(QLatin1Char('r'))) {
                const QStringList words = keys.mid(1).split(QLatin1Char(' '));
                if (words.size() == 2 && words[1] == name)
                    onRefused(sessionId, p.value(QStringLiteral("executionContextId")).toInt(),
                              words[0].toInt());
                return;
            }
            std::lock_guard lock(mutex);
            auto it = targets.find(sessionTargets.value(sessionId));
            if (it != targets.end() && keys.size() == 2) {
                it->input = Modifiers{keys[0] == QLatin1Char('1'), keys[1] == QLatin1Char('1')};
                it->inputAt = Clock::now();
            }
        } else if (method == QLatin1String("Target.attachedToTarget")) {
            onFrameAttached(sessionId, p);
        } else if (method == QLatin1String("Page.loadEventFired")) {
            const QByteArray told = tellOnLoad.take(sessionId);
            if (!told.isEmpty()) send(told);
        } else if (method == QLatin1String("Page.windowOpen")) {
            std::lock_guard lock(mutex);
            auto& queue = openings[pageOf(sessionTargets.value(sessionId))];
            const auto now = Clock::now();
            while (!queue.empty() && now - queue.front().at > kHoldLasts) queue.pop_front();
            queue.push_back({now, p.value(QStringLiteral("url")).toString()});
        } else if (method == QLatin1String("Fetch.requestPaused")) {
            // Refused before the window is closed: a request still held when the window's
            // session ends is let go on to the network. Closed once the refusal is answered.
            const int id = nextId++;
            refusals.emplace(id, sessionId);
            send(message(id, QStringLiteral("Fetch.failRequest"),
                         {{QStringLiteral("requestId"), p.value(QStringLiteral("requestId"))},
                          {QStringLiteral("errorReason"), QStringLiteral("BlockedByClient")}},
                         sessionId));
        }
    }

    // A stopped window is closed once the browser has let it go (see released), or once a request
    // of it was refused; a window in a renderer of its own at once (not started while it is
    // held, it asks for nothing). Each is closed once.
    void closeStopped(const QString& sessionId) {
        QString targetId;
        {
            std::lock_guard lock(mutex);
            awaitingRequest.remove(sessionId);
            targetId = sessionTargets.value(sessionId);
            if (targetId.isEmpty() || !stopping.remove(targetId)) return;
        }
        send(message(nextId++, QStringLiteral("Target.closeTarget"),
                     {{QStringLiteral("targetId"), targetId}}, {}));
    }

    void onAnswer(const QJsonObject& m) {
        const int id = m.value(QStringLiteral("id")).toInt();
        if (auto rule = ruleAnswers.find(id); rule != ruleAnswers.end()) {
            const QString identifier = m.value(QStringLiteral("result"))
                                           .toObject()
                                           .value(QStringLiteral("identifier"))
                                           .toString();
            if (!identifier.isEmpty()) ruleScripts[rule->second].append(identifier);
            ruleAnswers.erase(rule);
        }
        if (auto sent = unanswered.find(id); sent != unanswered.end()) {
            const QString sessionId = sent->second;
            unanswered.erase(sent);
            // An error answers too: the window is then going, or was never to be had.
            if (auto hold = holds.find(sessionId); hold != holds.end()) {
                hold->unanswered.erase(id);
                if (hold->unanswered.empty()) send(holds.take(sessionId).release);
            }
        }
        if (auto held = requestsHeld.find(id); held != requestsHeld.end()) {
            const QString sessionId = held->second;
            requestsHeld.erase(held);
            letGoStopped(sessionId);
        }
        if (auto refused = refusals.find(id); refused != refusals.end()) {
            const QString sessionId = refused->second;
            refusals.erase(refused);
            closeStopped(sessionId);
        }
        if (auto next = releases.find(id); next != releases.end()) {
            const QString sessionId = next->second;
            releases.erase(next);
            released(sessionId);
        }
        const QJsonObject result = m.value(QStringLiteral("result")).toObject();
        std::lock_guard lock(mutex);
        // Known windows are updated here, in the order the browser reported things, so a window
        // reported gone before this answer is not brought back by it.
        const QJsonArray infos = result.value(QStringLiteral("targetInfos")).toArray();
        for (const QJsonValue& info : infos) upsert(info.toObject());
        if (id == autoAttachId) {
            autoAttachId = -1;
            isConnecting = false;
            isConnected = !m.contains(QStringLiteral("error"));
            stateChanged.notify_all();
        }
        auto it = waiting.find(id);
        if (it == waiting.end()) return;
        if (m.contains(QStringLiteral("error"))) {
            const QString what = m.value(QStringLiteral("error"))
                                     .toObject()
                                     .value(QStringLiteral("message"))
                                     .toString();
            it->second.set_exception(std::make_exception_ptr(Error(what.toStdString())));
        } else {
            it->second.set_value(result);
        }
        waiting.erase(it);
    }

    void onAttached(const QJsonObject& p) {
        const QJsonObject info = p.value(QStringLiteral("targetInfo")).toObject();
        const QString targetId = info.value(QStringLiteral("targetId")).toString();
        const QString sessionId = p.value(QStringLiteral("sessionId")).toString();
        const QString openerId = info.value(QStringLiteral("openerId")).toString();
        const bool paused = p.value(QStringLiteral("waitingForDebugger")).toBool();
        {
            std::lock_guard lock(mutex);
            upsert(info);
            // A second session on a watched window (another client's attach through this socket)
            // is left alone: the window is watched once, and reports its news once.
            QString& session = targets[targetId].sessionId;
            if (!paused && !session.isEmpty()) return;
            session = sessionId;
            sessionTargets.insert(sessionId, targetId);
            if (paused && !openerId.isEmpty()) {
                pending.insert(targetId);
                targets[targetId].asksForPage = takeOpening(pageOf(openerId));
            }
        }
        // A page is watched, and given its rule, before it runs on: from its first script when
        // it is held at its start, however it was opened.
        const bool page = info.value(QStringLiteral("type")).toString() == QLatin1String("page");
        if (!paused) {
            if (page) watchWithRule(sessionId, targetId);
            return;
        }
        if (openerId.isEmpty()) {
            if (page) watchWithRule(sessionId, targetId);
            resume(sessionId);
            return;
        }
        const bool reachable = info.value(QStringLiteral("canAccessOpener")).toBool();
        QMetaObject::invokeMethod(
            &ownerContext,
            [this, targetId, openerId, sessionId, reachable] {
                decide(targetId, openerId, sessionId, reachable);
            },
            Qt::QueuedConnection);
    }

    // Puts the watch script into the page (or a frame in a renderer of its own): into every
    // document it will load and into the one it shows, even when it is held at its start (its
    // first document may be in place already, and is then run with the script first). Its
    // frames in other renderers are held at their start until they are watched in the same way.
    void watch(const QString& sessionId) {
        // The binding reports only while the runtime is enabled, and a script goes into new
        // documents only while the page domain is.
        call(QStringLiteral("Runtime.enable"), {}, sessionId);
        call(QStringLiteral("Page.enable"), {}, sessionId);
        call(QStringLiteral("Runtime.addBinding"), {{QStringLiteral("name"), kInputBinding}},
             sessionId);
        call(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
             {{QStringLiteral("source"), kWatchScript}, {QStringLiteral("runImmediately"), true}},
             sessionId);
        call(QStringLiteral("Target.setAutoAttach"),
             {{QStringLiteral("autoAttach"), true},
              {QStringLiteral("waitForDebuggerOnStart"), true},
              {QStringLiteral("flatten"), true},
              {QStringLiteral("filter"),
               QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("iframe")}}}}},
             sessionId);
        std::lock_guard lock(mutex);
        if (auto it = targets.find(sessionTargets.value(sessionId)); it != targets.end())
            it->watched = true;
    }

    void watchWithRule(const QString& sessionId, const QString& targetId) {
        watch(sessionId);
        QString rule;
        {
            std::lock_guard lock(mutex);
            rule = ruleFor(pageOf(targetId));
        }
        setRule(sessionId, rule);
    }

    // The rule of a page and its frames: whether it refuses new windows (blocking is on), the
    // page's address for frames that cannot read it, and that address again when it is one of
    // the allowed (any other address the page goes to refuses until the rule is renewed, and
    // the handler then decides), and the page's site, against which a tab-under is judged.
    // Caller holds the mutex.
    QString ruleFor(const QString& pageId) const {
        const auto json = [](const QString& v) {
            const QByteArray quoted =
                QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1);
            return QString::fromUtf8(quoted.left(quoted.size() - 1));
        };
        const QString url = targets.value(pageId).url;
        const QString text = json(url);
        const bool open = refusing && allowed && allowed->find(url.toStdString()) != allowed->end();
        const std::string site =
            PublicSuffixes::system().site(QUrl(url).host(QUrl::FullyEncoded).toStdString());
        return QStringLiteral("{\"stop\":%1,\"by\":\"%2\",\"page\":%3,\"open\":%4,\"site\":%5}")
            .arg(refusing ? QStringLiteral("true") : QStringLiteral("false"), name, text,
                 open ? text : QStringLiteral("null"),
                 site.empty() ? QStringLiteral("null") : json(QString::fromStdString(site)));
    }

    // Caller holds the mutex.
    QString pageOf(const QString& targetId) const {
        const QString page = targets.value(targetId).pageId;
        return page.isEmpty() ? targetId : page;
    }

    // A frame of a watched page in a renderer of its own, held at its start: it is watched, and
    // given its page's rule, before a line of its script runs.
    void onFrameAttached(const QString& parentSession, const QJsonObject& p) {
        const QJsonObject info = p.value(QStringLiteral("targetInfo")).toObject();
        const QString targetId = info.value(QStringLiteral("targetId")).toString();
        const QString sessionId = p.value(QStringLiteral("sessionId")).toString();
        QString rule;
        {
            std::lock_guard lock(mutex);
            upsert(info);
            Target& t = targets[targetId];
            t.sessionId = sessionId;
            t.pageId = pageOf(sessionTargets.value(parentSession));
            sessionTargets.insert(sessionId, targetId);
            rule = ruleFor(t.pageId);
        }
        const bool paused = p.value(QStringLiteral("waitingForDebugger")).toBool();
        watch(sessionId);
        setRule(sessionId, rule);
        if (paused) resume(sessionId);
    }

    // Gives the page's documents, those it shows and those it will load, the rule by which they
    // refuse new windows; the rule given before is taken back. A rule it has is not sent again.
    void setRule(const QString& sessionId, const QString& rule) {
        if (auto sent = sentRules.constFind(sessionId); sent != sentRules.cend() && *sent == rule)
            return;
        sentRules.insert(sessionId, rule);
        for (const QString& old : ruleScripts.take(sessionId))
            call(QStringLiteral("Page.removeScriptToEvaluateOnNewDocument"),
                 {{QStringLiteral("identifier"), old}}, sessionId);
        const int id =
            call(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"),
                 {{QStringLiteral("source"),
                   QStringLiteral("window.__popquellRule && window.__popquellRule(%1)").arg(rule)},
                  {QStringLiteral("runImmediately"), true}},
                 sessionId);
        ruleAnswers.emplace(id, sessionId);
    }

    // A watched page refused a window: the handler of its sink has the last word, and a window
    // it lets through is opened after all (its opener then has no handle on it).
    void onRefused(const QString& sessionId, int contextId, int number) {
        QString page;
        {
            std::lock_guard lock(mutex);
            page = pageOf(sessionTargets.value(sessionId));
        }
        QMetaObject::invokeMethod(
            &ownerContext,
            [this, page, sessionId, contextId, number] {
                if (ask(page)) return;
                const auto now = Clock::now();
                reopening.removeIf([&](auto e) { return now - e.value() > kReopenLasts; });
                reopening.insert(page, now);
                post(message(nextId++, QStringLiteral("Runtime.evaluate"),
                             {{QStringLiteral("expression"),
                               QStringLiteral("window.__popquellReopen(%1)").arg(number)},
                              {QStringLiteral("contextId"), contextId},
                              {QStringLiteral("userGesture"), true}},
                             sessionId));
            },
            Qt::QueuedConnection);
    }

    // A watched page was kept from sending itself elsewhere in the action that asked for a
    // window: the handler hears of it as of a window the page asked for, and counts it.
    void onNavigationRefused(const QString& sessionId) {
        QString page;
        {
            std::lock_guard lock(mutex);
            page = pageOf(sessionTargets.value(sessionId));
        }
        QMetaObject::invokeMethod(
            &ownerContext, [this, page] { ask(page); }, Qt::QueuedConnection);
    }

    // Sends a command to a page; a held window waits for its answer before it runs on.
    int call(const QString& method, const QJsonObject& params, const QString& sessionId) {
        const int id = nextId++;
        unanswered.emplace(id, sessionId);
        send(message(id, method, params, sessionId));
        return id;
    }

    // Lets a held window run on once all it was asked before is answered. A browser that never
    // answers (it hangs, or drops a command) does not hold the window for good.
    void resume(const QString& sessionId, int id = 0) {
        const QByteArray release = message(
            id ? id : nextId++, QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, sessionId);
        Hold hold{{}, release};
        for (const auto& [sent, session] : unanswered)
            if (session == sessionId) hold.unanswered.insert(sent);
        if (hold.unanswered.empty()) {
            send(release);
            return;
        }
        holds.insert(sessionId, std::move(hold));
        QTimer::singleShot(kHoldLasts, worker, [this, sessionId, release] {
            if (auto h = holds.constFind(sessionId); h != holds.cend() && h->release == release) {
                trace("!!", "unanswered, let run: " + sessionId.toUtf8());
                send(holds.take(sessionId).release);
            }
        });
    }

    // A held window shares its opener's renderer, and closing it while it is held leaves the
    // opener's page frozen for good. So it is let go first, but with its requests held (its page
    // never arrives) and its script switched off, and it is closed once the browser has let it
    // go: not a line of its script runs.
    // A window its opener cannot reach (noopener) has a renderer of its own, not started while
    // the window is held: it is closed at once, its requests held all the same.
    void stop(const QString& targetId, const QString& sessionId, bool reachable) {
        {
            std::lock_guard lock(mutex);
            stopping.insert(targetId);
        }
        const QJsonObject everyRequest{
            {QStringLiteral("patterns"),
             QJsonArray{QJsonObject{{QStringLiteral("urlPattern"), QStringLiteral("*")}}}}};
        if (!reachable) {
            call(QStringLiteral("Fetch.enable"), everyRequest, sessionId);
            closeStopped(sessionId);
            return;
        }
        // Let go only once its requests are held (see letGoStopped).
        requestsHeld.emplace(call(QStringLiteral("Fetch.enable"), everyRequest, sessionId),
                             sessionId);
    }

    // A stopped window whose requests are held: the navigation its opener started is called off,
    // its script switched off, and then it is let go. That navigation may have begun before
    // the requests were held, and would then reach the network unseen the moment the window runs
    // on (the browser keeps it at its start while the window is held); one begun from now on is
    // held and refused.
    void letGoStopped(const QString& sessionId) {
        call(QStringLiteral("Page.stopLoading"), {}, sessionId);
        call(QStringLiteral("Emulation.setScriptExecutionDisabled"),
             {{QStringLiteral("value"), true}}, sessionId);
        const int released = nextId++;
        releases.emplace(released, sessionId);
        resume(sessionId, released);
    }

    // Whether the page's next new window was sent to an address on the network (the address
    // it was opened at). Caller holds the mutex.
    bool takeOpening(const QString& page) {
        auto queue = openings.find(page);
        const auto now = Clock::now();
        while (queue != openings.end() && !queue->empty()) {
            const Opening o = queue->front();
            queue->pop_front();
            if (now - o.at > kHoldLasts) continue;
            const QString scheme = QUrl(o.url).scheme();
            return scheme == QLatin1String("http") || scheme == QLatin1String("https");
        }
        return false;
    }

    // A stopped window the browser has let go. One sent to an address on the network asks for
    // its page now: it is closed only once that request is refused, since a window closing as
    // it asks has its request go out unheld. Any other is closed at once, and so is one whose
    // request does not come (its navigation was called off while it was held).
    void released(const QString& sessionId) {
        bool asks = false;
        {
            std::lock_guard lock(mutex);
            const Target t = targets.value(sessionTargets.value(sessionId));
            // Its page may have come while it was held: the browser starts a new window's first
            // navigation as it makes the window, and does not always hold it with the window.
            asks = t.asksForPage && t.url.isEmpty();
            if (asks) awaitingRequest.insert(sessionId);
        }
        if (!asks) {
            closeStopped(sessionId);
            return;
        }
        QTimer::singleShot(kRequestComes, worker, [this, sessionId] {
            bool still = false;
            {
                std::lock_guard lock(mutex);
                still = stopping.contains(sessionTargets.value(sessionId));
            }
            if (!still) return;
            trace("!!", "no request, closed: " + sessionId.toUtf8());
            closeStopped(sessionId);
        });
    }

    // --- owner's thread ------------------------------------------------------------------

    void post(const QByteArray& text) {
        QMetaObject::invokeMethod(
            worker, [this, text] { send(text); }, Qt::QueuedConnection);
    }

    // The handler's Cancel for a new window of the page.
    bool ask(const QString& page) {
        if (!handler) return false;
        try {
            return handler(page.toStdString());
        } catch (const std::exception&) {
            return false; // an undecided window opens; the sweep still sees it
        }
    }

    // Each watched page and frame gets the rule of its page (only a changed rule reaches it).
    void pushRules() {
        std::vector<std::pair<QString, QString>> rules; // session, rule
        {
            std::lock_guard lock(mutex);
            for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
                if (!it->watched || it->sessionId.isEmpty()) continue;
                rules.emplace_back(it->sessionId, ruleFor(pageOf(it.key())));
            }
        }
        QMetaObject::invokeMethod(
            worker,
            [this, rules = std::move(rules)] {
                for (const auto& [sessionId, rule] : rules) setRule(sessionId, rule);
            },
            Qt::QueuedConnection);
    }

    // reachable: the opener holds the new window's handle, and its page waits to be told.
    void decide(const QString& targetId, const QString& openerId, const QString& sessionId,
                bool reachable) {
        QString page;
        {
            std::lock_guard lock(mutex);
            page = pageOf(openerId);
        }
        // A window its page refused and the handler then let through was decided on already.
        bool cancel = false;
        if (auto r = reopening.find(page); r != reopening.end() && Clock::now() - *r < kReopenLasts)
            reopening.erase(r);
        else
            cancel = ask(page);
        std::lock_guard lock(mutex);
        pending.remove(targetId);
        // The opener's page is told the decision: at once when the window is stopped, and
        // once the window has loaded its first (blank) document when it is allowed, since the
        // writes it held back must go into that document.
        QByteArray told;
        const QString openerSession = targets.value(openerId).sessionId;
        if (reachable && !openerSession.isEmpty())
            told =
                message(nextId++, QStringLiteral("Runtime.evaluate"),
                        {{QStringLiteral("expression"),
                          QStringLiteral("window.__popquellDecided && window.__popquellDecided(%1)")
                              .arg(cancel ? QStringLiteral("false") : QStringLiteral("true"))}},
                        openerSession);
        if (cancel) {
            closing.insert(targetId);
            QMetaObject::invokeMethod(
                worker,
                [this, targetId, sessionId, told, reachable] {
                    if (!told.isEmpty()) send(told);
                    stop(targetId, sessionId, reachable);
                },
                Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                worker,
                [this, sessionId, targetId, told] {
                    if (!told.isEmpty()) tellOnLoad.insert(sessionId, told);
                    watchWithRule(sessionId, targetId);
                    resume(sessionId);
                },
                Qt::QueuedConnection);
        }
    }

    void triggerConnect() {
        {
            std::lock_guard lock(mutex);
            if (isConnected || isConnecting) return;
            isConnecting = true;
        }
        QMetaObject::invokeMethod(
            worker, [this] { startConnecting(); }, Qt::QueuedConnection);
    }

    Target lookup(const WindowId& w) {
        std::lock_guard lock(mutex);
        auto it = targets.constFind(QString::fromStdString(w));
        if (it == targets.cend()) throw Error("the window " + w + " has gone away");
        return *it;
    }
};

Chromium::Chromium(Location where, std::chrono::milliseconds timeout)
    : d_(std::make_unique<Impl>()) {
    d_->where = std::move(where);
    d_->timeout = timeout;
    d_->pipeOnly = d_->where.pipeOnly;
    // Read now, not while the first page waits for its rule.
    PublicSuffixes::system();
    d_->worker = new QObject;
    d_->worker->moveToThread(&d_->thread);
    d_->thread.setObjectName(QStringLiteral("devtools"));
    d_->thread.start();
}

Chromium::~Chromium() {
    Impl* d = d_.get();
    QMetaObject::invokeMethod(
        d->worker,
        [d] {
            delete d->worker; // takes the socket and the pipe's notifier with it
            d->worker = nullptr;
            d->socket = nullptr;
            d->pipeNotifier = nullptr;
            if (d->pipeIn >= 0) ::close(d->pipeIn);
            if (d->pipeOut >= 0) ::close(d->pipeOut);
            d->pipeIn = d->pipeOut = -1;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
    std::lock_guard lock(d->mutex);
    for (auto& [id, promise] : d->waiting)
        promise.set_exception(std::make_exception_ptr(Error("closed")));
    d->waiting.clear();
}

void Chromium::usePipe(int readFd, int writeFd) {
    Impl* d = d_.get();
    QMetaObject::invokeMethod(
        d->worker,
        [d, readFd, writeFd] {
            if (d->pipeOpen) d->onClosed();
            if (d->pipeNotifier) {
                d->pipeNotifier->setEnabled(false);
                d->pipeNotifier->deleteLater();
                d->pipeNotifier = nullptr;
            }
            if (d->pipeIn >= 0) ::close(d->pipeIn);
            if (d->pipeOut >= 0) ::close(d->pipeOut);
            d->pipeOpen = false;
            d->pipeBuffer.clear();
            d->pipeIn = readFd;
            d->pipeOut = writeFd;
            d->pipeOnly = true;
        },
        Qt::BlockingQueuedConnection);
    d->triggerConnect();
}

bool Chromium::connected() const {
    std::lock_guard lock(d_->mutex);
    return d_->isConnected;
}

bool Chromium::connectNow() {
    d_->triggerConnect();
    std::unique_lock lock(d_->mutex);
    d_->stateChanged.wait_for(lock, d_->timeout, [this] { return !d_->isConnecting; });
    return d_->isConnected;
}

QJsonObject Chromium::command(const QString& method, const QJsonObject& params,
                              const QString& sessionId) {
    const int id = d_->nextId++;
    std::future<QJsonObject> answer;
    {
        std::lock_guard lock(d_->mutex);
        if (!d_->isConnected) throw Error("no browser connected");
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

std::vector<WindowId> Chromium::enumerate() {
    if (!connected()) {
        d_->triggerConnect();
        return {};
    }
    const QJsonArray infos =
        command(QStringLiteral("Target.getTargets")).value(QStringLiteral("targetInfos")).toArray();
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

bool Chromium::isHtmlDocument(const WindowId& w) {
    return d_->lookup(w).type == QLatin1String("page");
}

bool Chromium::hasOpener(const WindowId& w) {
    return !d_->lookup(w).openerId.isEmpty();
}

std::string Chromium::locationUrl(const WindowId& w) {
    return d_->lookup(w).url.toStdString();
}

std::string Chromium::parentName(const WindowId& w) {
    d_->lookup(w);
    return kParentName;
}

bool Chromium::registerAsBrowser(const WindowId& w) {
    return d_->lookup(w).registerAsBrowser;
}

void Chromium::setRegisterAsBrowser(const WindowId& w, bool value) {
    std::lock_guard lock(d_->mutex);
    auto it = d_->targets.find(QString::fromStdString(w));
    if (it == d_->targets.end()) throw Error("the window " + w + " has gone away");
    it->registerAsBrowser = value;
}

void Chromium::quit(const WindowId& w) {
    const QString id = QString::fromStdString(w);
    command(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), id}});
    std::lock_guard lock(d_->mutex);
    if (d_->targets.contains(id)) d_->closing.insert(id);
}

std::optional<Modifiers> Chromium::recentInput(const WindowId& w) {
    const Target t = d_->lookup(w);
    if (t.input && Clock::now() - t.inputAt <= kInputLasts) return t.input;
    return std::nullopt;
}

std::optional<Modifiers> Chromium::openingInput(const WindowId& w) {
    const Target t = d_->lookup(w);
    std::lock_guard lock(d_->mutex);
    auto opener = d_->targets.constFind(t.openerId);
    if (t.openerId.isEmpty() || opener == d_->targets.cend() || !opener->input) return std::nullopt;
    // The opener's input counts when it came just before the window (or was reported just
    // after it, the report and the window taking different roads through the browser).
    const auto gap = t.created - opener->inputAt;
    if (gap > kInputLasts || gap < -std::chrono::milliseconds(500)) return std::nullopt;
    return opener->input;
}

void Chromium::setNewWindowHandler(NewWindowHandler handler) {
    d_->handler = std::move(handler);
}

void Chromium::setRefusal(bool enabled, AllowedPages allowedPages) {
    {
        std::lock_guard lock(d_->mutex);
        d_->refusing = enabled;
        d_->allowed = std::move(allowedPages);
    }
    d_->pushRules();
}

} // namespace browser
