// SPDX-License-Identifier: MIT
#include "controls/windowdrag.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace controls {

void WindowDrag::dragBegin(QPointF at) {
    start_ = at;
    Dragging = true;
    // Wayland does not let a program place its windows; the compositor moves it instead,
    // while the button is held.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        window_.windowHandle() && !window_.isMaximized()) {
        Dragging = false;
        window_.windowHandle()->startSystemMove();
    }
}

void WindowDrag::dragTo(QPointF at) {
    if (!Dragging || window_.isMaximized()) return;
    window_.move(window_.x() + static_cast<int>(std::trunc(at.x() - start_.x())),
                 window_.y() + static_cast<int>(std::trunc(at.y() - start_.y())));
}

} // namespace controls
