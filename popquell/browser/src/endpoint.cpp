// SPDX-License-Identifier: MIT
#include "browser/endpoint.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace browser {

std::string defaultProfileDir() {
    return (QDir::homePath() + QStringLiteral("/.config/chromium")).toStdString();
}

std::optional<std::string> parseDevToolsActivePort(const std::string& text) {
    const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    if (lines.size() < 2) return std::nullopt;
    bool ok = false;
    const int port = lines[0].trimmed().toInt(&ok);
    const QString path = lines[1].trimmed();
    if (!ok || port <= 0 || port > 65535 || !path.startsWith(QLatin1String("/devtools/")))
        return std::nullopt;
    return QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path).toStdString();
}

std::optional<std::string> parseVersionAnswer(const std::string& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    const QString url = doc.object().value(QLatin1String("webSocketDebuggerUrl")).toString();
    if (!url.startsWith(QLatin1String("ws://"))) return std::nullopt;
    return url.toStdString();
}

namespace {

// A plain HTTP GET on loopback; blocking, so it may run on any thread without an event loop.
// The DevTools server answers HTTP/1.1 only and keeps the connection, so the body is read by
// its length.
std::optional<std::string> askVersion(int port, int timeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
    // The answer names the socket on the host given here, so the port must be in it.
    socket.write("GET /json/version HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (answer.size() < (1 << 16) && socket.waitForReadyRead(timeoutMs)) {
        answer += socket.readAll();
        const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
        if (bodyAt < 0) continue;
        if (!answer.startsWith("HTTP/1.1 200")) return std::nullopt;
        const QByteArray head = answer.left(bodyAt).toLower();
        const qsizetype lengthAt = head.indexOf("content-length:");
        if (lengthAt < 0) continue; // read until the server closes
        const qsizetype lineEnd = head.indexOf("\r\n", lengthAt);
        const qsizetype length = head.mid(lengthAt + 15, lineEnd < 0 ? -1 : lineEnd - lengthAt - 15)
                                     .trimmed()
                                     .toLongLong();
        if (answer.size() - bodyAt - 4 >= length)
            return parseVersionAnswer(answer.mid(bodyAt + 4, length).toStdString());
    }
    const qsizetype bodyAt = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200") || bodyAt < 0) return std::nullopt;
    return parseVersionAnswer(answer.mid(bodyAt + 4).toStdString());
}

} // namespace

std::optional<std::string> resolve(const Location& where, int timeoutMs) {
    if (!where.webSocketUrl.empty()) return where.webSocketUrl;
    if (where.port > 0) return askVersion(where.port, timeoutMs);
    const std::string dir = where.profileDir.empty() ? defaultProfileDir() : where.profileDir;
    QFile file(QString::fromStdString(dir) + QStringLiteral("/DevToolsActivePort"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parseDevToolsActivePort(file.read(4096).toStdString());
}

} // namespace browser
