// SPDX-License-Identifier: MIT
// Every window makes its skinned buttons here: named (tests and lookups find them by name),
// with the normal, pressed and hover faces of the image container, which must outlive them.
#pragma once

#include <QSize>
#include <QString>

class QPixmap;
class QWidget;
class TGraphicButton;

namespace controls {

// A valid fixedSize keeps the button at that size in a layout; otherwise its image sizes it.
TGraphicButton* skinButton(QWidget* parent, const char* name, const QPixmap& up,
                           const QPixmap& down, const QPixmap& over, const QString& hint,
                           QSize fixedSize = {});

} // namespace controls
