// SPDX-License-Identifier: MIT
// Small pieces the main window is made of: event hooks on plain widgets, stretched skin
// images, and the frame pictures of the main window.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QEvent;

namespace cookvale {

// Calls fn for every event that reaches target (before target sees it); fn returns true to
// swallow the event. The hook lives as long as target.
void onEvent(QObject* target, std::function<bool(QEvent*)> fn);

// Sets the colour a label's text is drawn in.
void setTextColour(QWidget& w, const QColor& colour);

// A picture drawn stretched over the whole widget.
class SkinImage : public QWidget {
public:
    SkinImage(QPixmap picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture_;
};

// The main window's frame, drawn in the colours of the dialog skin.
namespace frame {
QPixmap headerLeft();   // with the program's name
QPixmap headerCenter();
QPixmap headerRight();
QPixmap borderLeft();   // 16 px wide
QPixmap borderRight();
QPixmap bottom();       // 40 px high
} // namespace frame

} // namespace cookvale
