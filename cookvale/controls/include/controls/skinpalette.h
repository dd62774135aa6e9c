// SPDX-License-Identifier: MIT
// The skin's colours, named once for every window that draws in them.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace controls::skin {

inline constexpr QColor kDialogBlue{2, 81, 213}; // dialog background, the frame's deep edge
inline constexpr QColor kTitleBlue{1, 69, 182};  // title bars and panel headings
inline constexpr QColor kNavy{0, 9, 119}; // the darkest blue: lettering shadows, current entries
inline constexpr QColor kPanelNavy{0, 0, 128}; // the client panel of a dialog, dark text on light
inline constexpr QColor kFrameLight{88, 140, 236}; // the frame's light edge and the title's bevel

// A widget's text colour. Each text control gets its own palette: under a style sheet a
// parent's is not inherited.
inline void setTextColour(QWidget& w, const QColor& colour) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, colour);
    w.setPalette(p);
}

} // namespace controls::skin
