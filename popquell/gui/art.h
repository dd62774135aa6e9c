// SPDX-License-Identifier: MIT
// The pictures of popquell, drawn in code: the two state icons and the window icon shipped
// beside the program, the banner of the main window and the splash picture.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace popquell::gui {

inline constexpr const char* kEnabledIcon = "Enabled5.ico";
inline constexpr const char* kDisabledIcon = "Disabled1.ico";
inline constexpr const char* kWindowIcon = "Popquell.ico";

// A 16 by 16 icon (with a 32 by 32 size for larger screens): a shield with a stop bar while
// blocking is on, greyed out with a gap while it is off.
QIcon drawStateIcon(bool enabled);
QPixmap drawBanner(QSize size); // the product banner of the main window
QPixmap drawSplash(QSize size); // the picture of the start-up splash

// Writes the three icon files into the folder; false when one could not be written.
bool writeIcons(const QString& folder);

// The icon in the file, or the drawn one when the file is missing or unreadable.
QIcon loadIcon(const QString& file, bool enabled);

} // namespace popquell::gui
