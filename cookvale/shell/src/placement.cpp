// SPDX-License-Identifier: MIT
#include "placement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace cookvale {

namespace {
// One line: the version of the line, left, top, width, height, maximized (0 or 1).
constexpr const char* kVersion = "window1";
} // namespace

QString userPlacementFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/cookvale/window.conf";
}

std::optional<Placement> readPlacement(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList parts =
        QString::fromUtf8(file.readLine(256)).trimmed().split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 6 || parts[0] != kVersion) return std::nullopt;
    int n[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        n[i] = parts[i + 1].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (n[2] <= 0 || n[3] <= 0 || (n[4] != 0 && n[4] != 1)) return std::nullopt;
    return Placement{QRect(n[0], n[1], n[2], n[3]), n[4] == 1};
}

bool writePlacement(const QString& path, const Placement& p) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QRect& g = p.geometry;
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                             .arg(kVersion)
                             .arg(g.x())
                             .arg(g.y())
                             .arg(g.width())
                             .arg(g.height())
                             .arg(p.maximized ? 1 : 0);
    file.write(line.toUtf8());
    return file.commit();
}

QRect fitOnDesktop(QRect g, const QRect& desktop, const QSize& minimum) {
    if (desktop.isEmpty()) return g;
    g.setWidth(std::max(minimum.width(), std::min(g.width(), desktop.width())));
    g.setHeight(std::max(minimum.height(), std::min(g.height(), desktop.height())));
    g.moveLeft(std::clamp(g.x(), desktop.left(),
                          std::max(desktop.left(), desktop.right() + 1 - g.width())));
    g.moveTop(std::clamp(g.y(), desktop.top(),
                         std::max(desktop.top(), desktop.bottom() + 1 - g.height())));
    return g;
}

} // namespace cookvale
