// SPDX-License-Identifier: MIT
#include "vexsetup/looks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vexsetup {

ShadedLabel::ShadedLabel(QWidget* parent) : QLabel(parent) {}

void ShadedLabel::setShades(const QColor& rightBottom, const QColor& leftTop) {
    rightBottom_ = rightBottom;
    leftTop_ = leftTop;
    update();
}

qreal ShadedLabel::shadeDepth() const {
    return qMax<qreal>(1.0, QFontMetricsF(font()).height() / 16.0);
}

QSize ShadedLabel::sizeHint() const {
    const QFontMetricsF m(font());
    const qreal depth = shadeDepth();
    return QSizeF(m.horizontalAdvance(text()) + 2 * depth + 4, m.height() + 2 * depth + 2).toSize();
}

void ShadedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const qreal depth = shadeDepth();
    const QRectF area = QRectF(rect()).adjusted(depth, depth, -depth, -depth);
    const int flags = static_cast<int>(alignment()) | Qt::TextSingleLine;
    // Shades first, then the text on top: the eye reads a raised face lit from the top left.
    p.setPen(leftTop_);
    p.drawText(area.translated(-depth, -depth), flags, text());
    p.setPen(rightBottom_);
    p.drawText(area.translated(depth, depth), flags, text());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(area, flags, text());
}

AquaButton::AquaButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize AquaButton::sizeHint() const {
    const QFontMetrics m(font());
    return {qMax(88, m.horizontalAdvance(text()) + 36), qMax(28, m.height() + 12)};
}

void AquaButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QPushButton::enterEvent(event);
}

void AquaButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void AquaButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = r.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(r, radius, radius);

    // The body: a deep blue gel, lighter towards the bottom where the light comes through.
    QColor top(40, 110, 210), bottom(120, 200, 255);
    if (!isEnabled())
        top = bottom = QColor(170, 180, 190);
    else if (isDown())
        top = top.darker(130), bottom = bottom.darker(125);
    else if (hovered_)
        top = top.lighter(112), bottom = bottom.lighter(108);
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, top);
    body.setColorAt(1, bottom);
    p.fillPath(pill, body);
    p.setPen(QPen(top.darker(150), 1));
    p.drawPath(pill);

    // The gloss: a white highlight over the upper half.
    QRectF glossRect(r.left() + radius / 2, r.top() + 1.5, r.width() - radius, r.height() * 0.45);
    QPainterPath gloss;
    gloss.addRoundedRect(glossRect, glossRect.height() / 2, glossRect.height() / 2);
    QLinearGradient shine(glossRect.topLeft(), glossRect.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, 200));
    shine.setColorAt(1, QColor(255, 255, 255, 30));
    p.fillPath(gloss, shine);

    p.setPen(isEnabled() ? QColor(Qt::white) : QColor(110, 115, 120));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }
}

} // namespace vexsetup
