// SPDX-License-Identifier: MIT
// Window layout in twips (1440 to the inch), turned into pixels at the screen's resolution:
// 15 twips are one pixel at 96 dots per inch.
#pragma once

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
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

// Whether the label shows its whole text (wrapped where it wraps) in its box.
inline bool textFits(const QLabel* label, const QFont& font) {
    const QFontMetrics fm(font);
    const QRect box = label->contentsRect();
    const QRect need = label->wordWrap() ? fm.boundingRect(QRect(0, 0, box.width(), 100000),
                                                           Qt::TextWordWrap, label->text())
                                         : fm.boundingRect(label->text());
    return need.width() <= box.width() && need.height() <= box.height();
}

// The boxes are as the layout has them; a text that the desktop's face makes too long for its
// box is set a little smaller, down to 6 points, rather than cut off.
inline void fitText(QLabel* label) {
    QFont font = label->font();
    while (!textFits(label, font) && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    if (font != label->font()) label->setFont(font);
}

inline void fitTexts(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->pixmap().isNull()) fitText(label);
}

} // namespace popquell::gui
