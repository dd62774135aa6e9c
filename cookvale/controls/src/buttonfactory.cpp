// SPDX-License-Identifier: MIT
#include "controls/buttonfactory.h"

#include "controls/GraphicButton.h"

namespace controls {

TGraphicButton* skinButton(QWidget* parent, const char* name, const QPixmap& up,
                           const QPixmap& down, const QPixmap& over, const QString& hint,
                           QSize fixedSize) {
    auto* b = new TGraphicButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setImage(&up);
    b->setImageDown(&down);
    b->setImageOver(&over);
    // The image sizes the button, but a layout would not keep that size.
    if (fixedSize.isValid()) b->setFixedSize(fixedSize);
    b->setToolTip(hint);
    return b;
}

} // namespace controls
