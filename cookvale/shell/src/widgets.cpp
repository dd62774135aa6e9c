// SPDX-License-Identifier: MIT
#include "widgets.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace cookvale {

namespace {

class Hook : public QObject {
public:
    Hook(QObject* target, std::function<bool(QEvent*)> fn) : QObject(target), fn_(std::move(fn)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override { return fn_(e); }

private:
    std::function<bool(QEvent*)> fn_;
};

// The skin's blues: title bar, dialog background, and the dark blue of titles.
const QColor kTitleBar(1, 69, 182);
const QColor kBackground(2, 81, 213);
const QColor kDark(0, 9, 119);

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

QPixmap header(int w) { return vertical(w, 77, kBackground.lighter(135), kBackground, kTitleBar); }

} // namespace

void onEvent(QObject* target, std::function<bool(QEvent*)> fn) { new Hook(target, std::move(fn)); }

void setTextColour(QWidget& w, const QColor& colour) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, colour);
    w.setPalette(p);
}

SkinImage::SkinImage(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {}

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
    painter.setBrush(kDark);
    painter.drawEllipse(QRectF(14, 14, 40, 40));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(27, 20, 14, 18));
    painter.drawRoundedRect(QRectF(32, 36, 4, 14), 2, 2);
    QFont f;
    f.setPixelSize(26);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(kDark);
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

QPixmap headerCenter() { return header(8); }

QPixmap headerRight() {
    QPixmap p = header(40);
    QPainter painter(&p);
    painter.setPen(kTitleBar);
    painter.drawLine(39, 0, 39, 76);
    return p;
}

QPixmap borderLeft() {
    QPixmap p(16, 8);
    QPainter painter(&p);
    QLinearGradient g(0, 0, 16, 0);
    g.setColorAt(0, kTitleBar);
    g.setColorAt(1, kBackground);
    painter.fillRect(p.rect(), g);
    return p;
}

QPixmap borderRight() {
    QPixmap p(16, 8);
    QPainter painter(&p);
    QLinearGradient g(0, 0, 16, 0);
    g.setColorAt(0, kBackground);
    g.setColorAt(1, kTitleBar);
    painter.fillRect(p.rect(), g);
    return p;
}

QPixmap bottom() { return vertical(8, 40, kBackground, kTitleBar, kDark); }

} // namespace frame

} // namespace cookvale
