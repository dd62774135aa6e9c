// SPDX-License-Identifier: MIT
// The module's PDF entry point, for loaders without Qt (the command-line tool).
#pragma once

extern "C" {

// Renders the HTML file (relative links against the folder base) to a PDF file without a
// window, starting an application of its own when there is none. 0 when done; otherwise
// 1 with a message in error (at most errorSize bytes, terminated).
using CookvaleRenderPdf = int (*)(const char* htmlFile, const char* baseFolder, const char* pdfFile,
                                  char* error, int errorSize);
inline constexpr const char* kRenderPdfSymbol = "cookvale_webpreview_render_pdf";
// The module's file name, looked for beside the program.
inline constexpr const char* kWebPreviewModule = "cookvale-webpreview.so";
}
