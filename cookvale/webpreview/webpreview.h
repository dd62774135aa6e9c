// SPDX-License-Identifier: MIT
// The entry points of the engine module, looked up by name by whoever loads it.
#pragma once

#include "dialogs/HtmlPreview.h"
#include "renderpdf.h"

extern "C" {

// A preview whose view is a child of parent.
using CookvaleCreatePreview = cookvale::HtmlPreview* (*)(QWidget* parent);
inline constexpr const char* kCreatePreviewSymbol = "cookvale_webpreview_create";
}
