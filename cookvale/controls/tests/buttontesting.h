// SPDX-License-Identifier: MIT
// Shared pieces of the button tests: a headless application, solid test faces, mouse events
// sent straight to a button, and reading back which face and where the text was painted.
#pragma once

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace buttontesting {

inline void ensureApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "cookvale_controls_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's input devices, made after it at the first mouse event, are gone
    // before a static application's destructor would run at exit, and it would crash there.
    new QApplication(argc, argv);
}

// Colours no face or text shares, so one pixel tells what was drawn there.
inline const QColor kBackground{255, 0, 255};
inline const QColor kImage{220, 0, 0};
inline const QColor kImageDown{0, 160, 0};
inline const QColor kImageOver{0, 0, 230};
inline const QColor kFontColor{0, 0, 0};
inline const QColor kFontOverColor{255, 255, 0};

enum class Face { None, Image, Down, Over, Other };

inline const char* faceName(Face f) {
    switch (f) {
    case Face::None:
        return "none";
    case Face::Image:
        return "Image";
    case Face::Down:
        return "ImageDown";
    case Face::Over:
        return "ImageOver";
    case Face::Other:
        return "other";
    }
    return "?";
}

inline QPixmap solid(QSize size, const QColor& colour, qreal dpr = 1.0) {
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(colour);
    return pm;
}

// Unsmoothed, so every text pixel has exactly the pen's colour.
inline QFont testFont() {
    QFont f("DejaVu Sans");
    f.setPixelSize(12);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

inline QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(kBackground);
    w.render(&img);
    return img;
}

inline std::vector<QPoint> pixelsOf(const QImage& img, const QColor& colour) {
    std::vector<QPoint> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour) out.emplace_back(x, y);
    return out;
}

// The pixels a single text draw with its cell's top-left at `at` covers on a canvas of `size`.
inline std::vector<QPoint> textPixels(QSize size, const QFont& font, const QString& text,
                                      QPoint at) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPoint(at.x(), at.y() + QFontMetrics(font).ascent()), text);
    }
    return pixelsOf(img, Qt::white);
}

inline Face faceAt(const QImage& img, QPoint p) {
    const QColor c = img.pixelColor(p);
    if (c == kBackground) return Face::None;
    if (c == kImage) return Face::Image;
    if (c == kImageDown) return Face::Down;
    if (c == kImageOver) return Face::Over;
    return Face::Other;
}

struct Observed {
    Face face = Face::None;
    bool text = false;     // any text pixel at all
    bool overFont = false; // drawn in FontOver's colour
    int d = -1;            // text shift from the truncated origin; -1: matches neither 0 nor 1
    QPointF origin;
};

// Paints the button and reads back the face (at the top-left corner), the font and the shift.
// Font and FontOver are the same face in different colours, so the colour names the font.
template <class Button>
Observed observe(Button& b, const QString& text) {
    Observed o;
    const QImage img = render(b);
    o.face = faceAt(img, {0, 0});
    o.origin = b.textOrigin();
    const auto normal = pixelsOf(img, kFontColor);
    const auto over = pixelsOf(img, kFontOverColor);
    o.text = !normal.empty() || !over.empty();
    o.overFont = !over.empty();
    const auto& ink = o.overFont ? over : normal;
    const QFont font = o.overFont ? b.fontOver() : b.font();
    for (int d : {0, 1}) {
        const QPoint at(static_cast<int>(std::trunc(o.origin.x() + d)),
                        static_cast<int>(std::trunc(o.origin.y() + d)));
        if (o.text && textPixels(b.size(), font, text, at) == ink) o.d = d;
    }
    return o;
}

// Mouse and hover events, delivered as the platform would deliver them to the control.
inline void sendMouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
inline QPoint inside(const QWidget& w) {
    return {w.width() / 2, w.height() / 2};
}
inline QPoint outside(const QWidget& w) {
    return {w.width() + 10, w.height() + 10};
}
inline void press(QWidget& w) {
    sendMouse(w, QEvent::MouseButtonPress, inside(w), Qt::LeftButton, Qt::LeftButton);
}
inline void doubleClick(QWidget& w) {
    sendMouse(w, QEvent::MouseButtonDblClick, inside(w), Qt::LeftButton, Qt::LeftButton);
}
inline void release(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void release(QWidget& w) {
    release(w, inside(w));
}
inline void click(QWidget& w) {
    press(w);
    release(w);
}
inline void moveHeld(QWidget& w, QPoint at) {
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
inline void enter(QWidget& w) {
    QEnterEvent e(QPointF(inside(w)), QPointF(inside(w)), QPointF(w.mapToGlobal(inside(w))));
    QApplication::sendEvent(&w, &e);
}
inline void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

// Counts the paints a widget receives, to tell "repaints now" from "shows at the next paint".
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Shows a top-level window and lets every pending paint happen.
inline void settle(QWidget& window) {
    window.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

} // namespace buttontesting
