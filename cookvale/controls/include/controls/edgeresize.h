// SPDX-License-Identifier: MIT
// A frameless window resized by holding its edges: each held edge follows the pointer from
// where it was pressed, the others stay, and the window keeps at least its minimum size (a
// held left or top edge stops where the window would get smaller, the opposite edge stays).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace controls {

// The geometry of a window that was `start` when its `edges` were pressed and whose pointer has
// moved by `moved` since.
QRect resizedByEdges(const QRect& start, Qt::Edges edges, QPoint moved, QSize least);

// The pointer's shape over held edges: a diagonal one at a corner, else across the edge.
Qt::CursorShape edgeCursor(Qt::Edges edges);

// One resize, from the press on the frame to the release; held by the window it resizes.
struct EdgeResize {
    Qt::Edges edges; // none while no resize is under way
    QPoint from;     // the pointer's global position at the press
    QRect start;     // the window's geometry then

    void begin(Qt::Edges held, QPoint global, const QRect& geometry) {
        edges = held;
        from = global;
        start = geometry;
    }
    void end() { edges = {}; }
    explicit operator bool() const { return edges != Qt::Edges(); }
    // The window's geometry for the pointer at `global`.
    QRect to(QPoint global, QSize least) const {
        return resizedByEdges(start, edges, global - from, least);
    }
};

} // namespace controls
