// SPDX-License-Identifier: MIT
// Where the main window stood when it was last closed: the one setting the program keeps, in
// the user's config folder (never beside the data, which may be shared or read-only).
#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace cookvale {

struct Placement {
    QRect geometry;
    bool maximized = false;
};

// $XDG_CONFIG_HOME/cookvale/window.conf (~/.config when unset).
QString userPlacementFile();

// The placement in the file; none when the file is missing or not one we wrote.
std::optional<Placement> readPlacement(const QString& path);

// Writes the placement whole or not at all; false when it could not be written.
bool writePlacement(const QString& path, const Placement& placement);

// The geometry moved and shrunk so that it lies on the available desktop, but never below
// the window's smallest size: a screen that went away since must not hide the window.
QRect fitOnDesktop(QRect geometry, const QRect& desktop, const QSize& minimum);

} // namespace cookvale
