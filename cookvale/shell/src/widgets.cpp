// SPDX-License-Identifier: MIT
#include "widgets.h"

#include <QLinearGradient>
#include <QPainter>

namespace cookvale {

namespace {

using controls::skin::kDialogBlue;
using controls::skin::kNavy;
using controls::skin::kTitleBlue;

QPixmap vertical(int w, int h, const QColor& top, const QColor& middle, const QColor& bottom) {
    QPixmap p(w, h);
    QPainter painter(&p);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(0.55, middle);
    g.setColorAt(1, bottom);
    painter.fillRect(p.rect(), g);
    return p;
}

QPixmap horizontal(int w, int h, const QColor& left, const QColor& right) {
    QPixmap p(w, h);
    QPainter painter(&p);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    painter.fillRect(p.rect(), g);
    return p;
}

QPixmap header(int w) {
    return vertical(w, 77, kDialogBlue.lighter(135), kDialogBlue, kTitleBlue);
}

} // namespace

SkinImage::SkinImage(QPixmap picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {}

void SkinImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}

namespace frame {

QPixmap headerLeft() {
    QPixmap p = header(220);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    // A round badge with a spoon-like mark, then the name.
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(kNavy);
    painter.drawEllipse(QRectF(14, 14, 40, 40));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(27, 20, 14, 18));
    painter.drawRoundedRect(QRectF(32, 36, 4, 14), 2, 2);
    QFont f;
    f.setPixelSize(26);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(kNavy);
    painter.drawText(QPointF(67, 45), "Cookvale");
    painter.setPen(Qt::white);
    painter.drawText(QPointF(65, 43), "Cookvale");
    f.setPixelSize(11);
    f.setBold(false);
    painter.setFont(f);
    painter.setPen(QColor(214, 240, 254));
    painter.drawText(QPointF(67, 60), "Recipes and nutrition");
    return p;
}

QPixmap headerCenter() {
    return header(8);
}

QPixmap headerRight() {
    QPixmap p = header(40);
    QPainter painter(&p);
    painter.setPen(kTitleBlue);
    painter.drawLine(39, 0, 39, 76);
    return p;
}

QPixmap borderLeft() {
    return horizontal(16, 8, kTitleBlue, kDialogBlue);
}

QPixmap borderRight() {
    return horizontal(16, 8, kDialogBlue, kTitleBlue);
}

QPixmap bottom() {
    return vertical(8, 40, kDialogBlue, kTitleBlue, kNavy);
}

} // namespace frame

} // namespace cookvale
