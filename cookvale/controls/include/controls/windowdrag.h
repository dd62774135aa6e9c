// SPDX-License-Identifier: MIT
// A frameless window moves while a part of its frame is held: by the pointer's movement since
// the press, measured in the pressed part (which moves with the window) and cut to whole
// pixels. A maximised window stays where it is.
#pragma once

#include <QPointF>

class QWidget;

namespace controls {

// Mixed into the window it moves.
class WindowDrag {
public:
    bool Dragging = false; // from a press on the frame to its release

protected:
    explicit WindowDrag(QWidget& window) : window_(window) {}

    // Positions are in the coordinates of the pressed part.
    void dragBegin(QPointF at);
    void dragTo(QPointF at);
    void dragEnd() { Dragging = false; }

private:
    QWidget& window_;
    QPointF start_;
};

} // namespace controls
