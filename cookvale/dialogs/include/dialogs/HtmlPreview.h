// SPDX-License-Identifier: MIT
// The browser view of the HTML dialog. The browser engine is large and slow to load, so it
// lives in a module of its own (cookvale-webpreview) beside the program, loaded the first
// time a preview is shown: a program start that shows no preview never loads it.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace cookvale {

class HtmlPreview {
public:
    virtual ~HtmlPreview() = default;

    // The view to place in a layout; owned by the preview.
    virtual QWidget* widget() = 0;

    // Shows a local HTML file. Relative links in it resolve against base (the folder of the
    // template it came from), so a template's own style sheets and pictures show. Pages run
    // no script and fetch nothing from the network.
    virtual void showFile(const QString& path, const QUrl& base) = 0;
    // Runs after each page shown by showFile has loaded (ok false when it failed).
    std::function<void(bool ok)> OnLoaded;

    // The text of the page as the engine shows it; reply runs later.
    virtual void pageText(std::function<void(const QString&)> reply) = 0;

    // Writes the shown page as PDF, on the paper of the user's locale (A4 or Letter); an
    // existing file is replaced only by a complete new one. done runs later.
    virtual void saveAsPdf(const QString& file, std::function<void(bool ok)> done) = 0;

    // Prints the shown page: showDialog shows the print dialog modally and returns true when
    // the user chose to print. False when nothing was started (the user cancelled, or a print
    // is still running); otherwise done runs later with the printer's outcome.
    virtual bool print(const std::function<bool(QDialog&)>& showDialog,
                       std::function<void(bool ok)> done) = 0;
};

// Loads the engine module and makes a preview; nullptr with the reason in error when the
// module cannot be loaded.
std::unique_ptr<HtmlPreview> CreateHtmlPreview(QWidget* parent, QString& error);

// The module's file: COOKVALE_WEBPREVIEW when set, else beside the program.
QString HtmlPreviewModulePath();

} // namespace cookvale
