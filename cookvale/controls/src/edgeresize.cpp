// SPDX-License-Identifier: MIT
#include "controls/edgeresize.h"

#include <algorithm>

namespace controls {

QRect resizedByEdges(const QRect& start, Qt::Edges edges, QPoint moved, QSize least) {
    QRect g = start;
    if (edges & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + moved.x(), g.right() + 1 - least.width()));
    if (edges & Qt::RightEdge)
        g.setRight(std::max(g.right() + moved.x(), g.left() - 1 + least.width()));
    if (edges & Qt::TopEdge)
        g.setTop(std::min(g.top() + moved.y(), g.bottom() + 1 - least.height()));
    if (edges & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + moved.y(), g.top() - 1 + least.height()));
    return g;
}

Qt::CursorShape edgeCursor(Qt::Edges edges) {
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace controls
