// SPDX-License-Identifier: MIT
// Window layout in twips (1440 to the inch), turned into pixels at the screen's resolution:
// 15 twips are one pixel at 96 dots per inch.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace popquell::gui {

inline double dotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

inline int twips(int t) {
    return static_cast<int>(std::lround(t * dotsPerInch() / 1440.0));
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}

// The windows' text size: their layouts are made for 8-point text of a narrow face; with the
// desktop's wider faces some windows need a point less to show their captions whole.
inline void useWindowFont(QWidget* w, int points = 8) {
    QFont font = w->font();
    font.setPointSize(points);
    w->setFont(font);
}

// Places the widget at left, top, width, height given in twips.
inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsRect(left, top, width, height));
}

} // namespace popquell::gui
