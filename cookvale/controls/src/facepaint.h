// SPDX-License-Identifier: MIT
// Drawing rules both buttons share: faces at (0, 0) at their own size, text centred on a box
// and placed with a single draw at the truncated origin.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <QPointF>
#include <QSize>
#include <QString>

namespace controls::detail {

// A reference to a null picture counts as no picture: it neither sizes the button nor is drawn.
inline bool usable(const QPixmap* pm) {
    return pm && !pm->isNull();
}

// The size the picture covers on screen, whatever its device pixel ratio.
inline QSize imageSize(const QPixmap& pm) {
    return pm.deviceIndependentSize().toSize();
}

// Origin of a text centred on a box, in floating point as measured with the chosen font.
inline QPointF centredOrigin(const QFontMetrics& fm, const QString& text, QSize box) {
    const double textWidth = fm.horizontalAdvance(text);
    const double textHeight = fm.height();
    return {box.width() * 0.5 - textWidth * 0.5, box.height() * 0.5 - textHeight * 0.5};
}

// The origin is the top-left of the text cell; Qt draws at the baseline, hence the ascent.
inline void drawTextAt(QPainter& p, const QFontMetrics& fm, const QString& text, QPointF origin,
                       int d) {
    const int x = static_cast<int>(std::trunc(origin.x() + d));
    const int y = static_cast<int>(std::trunc(origin.y() + d));
    p.drawText(QPoint(x, y + fm.ascent()), text);
}

} // namespace controls::detail
