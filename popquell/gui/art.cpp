// SPDX-License-Identifier: MIT
#include "art.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace popquell::gui {

namespace {

QPixmap stateIcon(int side, bool enabled) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    QPainterPath shield;
    shield.moveTo(8, 0.5);
    shield.lineTo(15, 3);
    shield.cubicTo(15, 10, 11, 13.5, 8, 15.5);
    shield.cubicTo(5, 13.5, 1, 10, 1, 3);
    shield.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 64), 1));
    p.setBrush(enabled ? QColor(0, 0, 192) : QColor(128, 128, 128));
    p.drawPath(shield);
    // The stop bar: whole while blocking, broken while not.
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(255, 64, 32) : QColor(220, 220, 220));
    if (enabled) {
        p.drawRect(QRectF(3.5, 6.5, 9, 3));
    } else {
        p.drawRect(QRectF(3.5, 6.5, 3.5, 3));
        p.drawRect(QRectF(9, 6.5, 3.5, 3));
    }
    return pixmap;
}

void drawWordmark(QPainter& p, const QRect& area, int pointSize) {
    QFont font(QStringLiteral("Arial"), pointSize, QFont::Black);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("Popquell"));
}

} // namespace

QIcon drawStateIcon(bool enabled) {
    QIcon icon;
    icon.addPixmap(stateIcon(16, enabled));
    icon.addPixmap(stateIcon(32, enabled));
    return icon;
}

QPixmap drawBanner(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), 0);
    sky.setColorAt(0, QColor(0, 0, 64));
    sky.setColorAt(1, QColor(0, 0, 192));
    p.fillRect(pixmap.rect(), sky);
    const int side = size.height() * 3 / 4;
    p.drawPixmap(size.height() / 8, size.height() / 8, stateIcon(side, true));
    // The count stands on the banner's lower middle, so the words keep to its top.
    drawWordmark(p, QRect(side, 0, size.width() / 2, size.height() / 2), size.height() / 5);
    p.setPen(QColor(200, 200, 255));
    p.setFont(QFont(QStringLiteral("Arial"), qMax(6, size.height() / 11)));
    p.drawText(QRect(side, size.height() / 2, size.width() / 2, size.height() / 5),
               Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("IE PopUp Killer"));
    return pixmap;
}

QPixmap drawSplash(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0, 0, 192));
    sky.setColorAt(1, QColor(0, 0, 64));
    p.fillRect(pixmap.rect(), sky);
    const int side = size.height() / 2;
    p.drawPixmap((size.width() - side) / 2, size.height() / 10, stateIcon(side, true));
    drawWordmark(p, QRect(0, size.height() * 6 / 10, size.width(), size.height() / 4),
                 size.height() / 10);
    return pixmap;
}

bool writeIcons(const QString& folder) {
    const struct {
        const char* name;
        bool enabled;
    } files[] = {{kEnabledIcon, true}, {kDisabledIcon, false}, {kWindowIcon, true}};
    bool ok = true;
    for (const auto& f : files) {
        QImageWriter writer(QDir(folder).filePath(QString::fromLatin1(f.name)), "ico");
        ok = writer.write(stateIcon(16, f.enabled).toImage()) && ok;
    }
    return ok;
}

QIcon loadIcon(const QString& file, bool enabled) {
    const QPixmap picture(file);
    if (picture.isNull()) return drawStateIcon(enabled);
    return QIcon(picture);
}

} // namespace popquell::gui
