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

} // namespace controls
