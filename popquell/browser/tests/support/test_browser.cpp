// SPDX-License-Identifier: MIT
#include "test_browser.h"

#include "browser/endpoint.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace testsupport {

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void spin(std::chrono::milliseconds time) {
    waitUntil([] { return false; }, time);
}

bool bringToFront(browser::Chromium& layer, const QString& targetId, const QString& session) {
    layer.command(QStringLiteral("Target.activateTarget"),
                  {{QStringLiteral("targetId"), targetId}});
    return waitUntil(
        [&] {
            try {
                layer.command(QStringLiteral("Runtime.evaluate"),
                              {{QStringLiteral("expression"),
                                QStringLiteral("new Promise(r => requestAnimationFrame(() => "
                                               "requestAnimationFrame(() => r(1))))")},
                               {QStringLiteral("awaitPromise"), true}},
                              session);
                return true;
            } catch (const browser::Error&) {
                return false;
            }
        },
        std::chrono::milliseconds(15000));
}

HeadlessChromium::HeadlessChromium(bool ownPopupBlocker) {
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{
        QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
        QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
        QStringLiteral("--remote-debugging-port=0"),
        // Names of sites of the tests' own, all served by the page server.
        QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1, "
                       "MAP *.github.io 127.0.0.1"),
        QStringLiteral("--user-data-dir=") + profile_.path(), QStringLiteral("about:blank")};
    if (!ownPopupBlocker) arguments.prepend(QStringLiteral("--disable-popup-blocking"));
    process_.start(QStringLiteral("chromium"), arguments);
    if (!process_.waitForStarted(5000)) {
        failure_ = QStringLiteral("chromium did not start");
        return;
    }
    QFile file(profile_.path() + QStringLiteral("/DevToolsActivePort"));
    waitUntil(
        [&] {
            if (!file.open(QIODevice::ReadOnly)) return false;
            const std::string text = file.readAll().toStdString();
            file.close();
            if (auto url = browser::parseDevToolsActivePort(text)) {
                webSocketUrl_ = *url;
                port_ = std::stoi(text);
                return true;
            }
            return false;
        },
        std::chrono::milliseconds(20000));
    if (webSocketUrl_.empty()) failure_ = QStringLiteral("chromium wrote no DevToolsActivePort");
}

HeadlessChromium::~HeadlessChromium() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

PageServer::PageServer() : server_(std::make_unique<QTcpServer>()) {
    server_->listen(QHostAddress::LocalHost);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                QByteArray request = s->property("request").toByteArray() + s->readAll();
                s->setProperty("request", request);
                if (!request.contains("\r\n\r\n")) return;
                const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
                QByteArray path = words.size() > 1 ? words[1] : QByteArray("/");
                if (const qsizetype q = path.indexOf('?'); q >= 0) path.truncate(q);
                ++hits_[path];
                const bool known = pages_.contains(path);
                const QByteArray body = known ? pages_.value(path) : QByteArray("not here");
                const QByteArray answer =
                    (known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                    QByteArray("Content-Type: text/html\r\nCache-Control: no-store\r\n"
                               "Connection: close\r\nContent-Length: ") +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body;
                QTimer::singleShot(delays_.value(path, 0), s, [s, answer] {
                    s->write(answer);
                    s->disconnectFromHost();
                });
            });
        }
    });
}

QString PageServer::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(server_->serverPort())
        .arg(QString::fromLatin1(path));
}

HeadlessChromium* BrowserTest::chromium_ = nullptr;

void BrowserTest::SetUpTestSuite() {
    ensureApplication();
    chromium_ = new HeadlessChromium;
}

void BrowserTest::TearDownTestSuite() {
    delete chromium_;
    chromium_ = nullptr;
}

void BrowserTest::SetUp() {
    ASSERT_TRUE(chromium_->started()) << chromium_->failure().toStdString();
    reconnect();
    ASSERT_TRUE(layer_->connected());
}

void BrowserTest::reconnect() {
    layer_.reset();
    browser::Location where;
    where.webSocketUrl = chromium_->webSocketUrl();
    layer_ = std::make_unique<browser::Chromium>(where);
    layer_->connectNow();
}

void BrowserTest::TearDown() {
    if (!layer_ || !layer_->connected()) return;
    // The next test counts the pages it opens: wait until the browser says these are gone.
    const QString here = server_.url("/");
    const QString there =
        QString(here).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    const auto ours = [&] {
        std::vector<std::string> ids;
        try {
            const QJsonArray infos = layer_->command(QStringLiteral("Target.getTargets"))
                                         .value(QStringLiteral("targetInfos"))
                                         .toArray();
            for (const auto& v : infos) {
                const QJsonObject t = v.toObject();
                const QString url = t.value(QStringLiteral("url")).toString();
                if (t.value(QStringLiteral("type")).toString() == QLatin1String("page") &&
                    (url.startsWith(here) || url.startsWith(there)))
                    ids.push_back(t.value(QStringLiteral("targetId")).toString().toStdString());
            }
        } catch (const browser::Error&) {}
        return ids;
    };
    for (const std::string& id : ours()) {
        try {
            layer_->quit(id);
        } catch (const browser::Error&) {}
    }
    waitUntil([&] { return ours().empty(); }, std::chrono::milliseconds(3000));
}

std::string BrowserTest::open(const QString& url) {
    return layer_->command(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), url}})
        .value(QStringLiteral("targetId"))
        .toString()
        .toStdString();
}

std::vector<std::string> BrowserTest::openedBy(const std::string& opener) {
    std::vector<std::string> found;
    const QJsonArray infos = layer_->command(QStringLiteral("Target.getTargets"))
                                 .value(QStringLiteral("targetInfos"))
                                 .toArray();
    for (const auto& v : infos) {
        if (v.toObject().value(QStringLiteral("openerId")).toString().toStdString() == opener)
            found.push_back(
                v.toObject().value(QStringLiteral("targetId")).toString().toStdString());
    }
    return found;
}

int BrowserTest::pagesOpen() {
    return pagesAt(QString());
}

int BrowserTest::pagesAt(const QString& part) {
    int n = 0;
    const QJsonArray infos = layer_->command(QStringLiteral("Target.getTargets"))
                                 .value(QStringLiteral("targetInfos"))
                                 .toArray();
    for (const auto& v : infos) {
        const QJsonObject t = v.toObject();
        n += t.value(QStringLiteral("type")).toString() == QLatin1String("page") &&
                     t.value(QStringLiteral("url")).toString().contains(part)
                 ? 1
                 : 0;
    }
    return n;
}

QString BrowserTest::attach(const std::string& target) {
    return layer_
        ->command(QStringLiteral("Target.attachToTarget"),
                  {{QStringLiteral("targetId"), QString::fromStdString(target)},
                   {QStringLiteral("flatten"), true}})
        .value(QStringLiteral("sessionId"))
        .toString();
}

bool BrowserTest::watched(const QString& session) {
    try {
        return layer_
            ->command(QStringLiteral("Runtime.evaluate"),
                      {{QStringLiteral("expression"), QStringLiteral("!!window.__popquellWatch")}},
                      session)
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"))
            .toBool();
    } catch (const browser::Error&) {
        return false;
    }
}

std::string BrowserTest::click(const QString& session, int x, int y, int modifiers,
                               const std::function<bool()>& until) {
    std::string failed;
    std::atomic<bool> done{false};
    std::thread clicking([&] {
        try {
            for (const char* type : {"mousePressed", "mouseReleased"})
                layer_->command(QStringLiteral("Input.dispatchMouseEvent"),
                                {{QStringLiteral("type"), QString::fromLatin1(type)},
                                 {QStringLiteral("x"), x},
                                 {QStringLiteral("y"), y},
                                 {QStringLiteral("button"), QStringLiteral("left")},
                                 {QStringLiteral("clickCount"), 1},
                                 {QStringLiteral("modifiers"), modifiers}},
                                session);
        } catch (const browser::Error& e) {
            failed = e.what();
        }
        done = true;
    });
    waitUntil(until);
    // The event loop runs on until the browser has answered the click.
    waitUntil([&] { return done.load(); }, std::chrono::milliseconds(10000));
    clicking.join();
    return failed;
}

} // namespace testsupport
