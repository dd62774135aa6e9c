// SPDX-License-Identifier: MIT
// Small pieces the main window is made of: stretched skin images and the frame pictures of the
// main window.
#pragma once

#include "controls/eventhook.h"
#include "controls/skinpalette.h"

#include <QPixmap>
#include <QWidget>

namespace cookvale {

using controls::onEvent;
using controls::skin::setTextColour;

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
QPixmap headerLeft(); // with the program's name
QPixmap headerCenter();
QPixmap headerRight();
QPixmap borderLeft(); // 16 px wide
QPixmap borderRight();
QPixmap bottom(); // 40 px high
} // namespace frame

} // namespace cookvale
