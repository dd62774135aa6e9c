// SPDX-License-Identifier: MIT
#include "dialogs/HtmlPreview.h"

#include "webpreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace cookvale {

QString HtmlPreviewModulePath() {
    const QString chosen = qEnvironmentVariable("COOKVALE_WEBPREVIEW");
    if (!chosen.isEmpty()) return chosen;
    return QDir(QCoreApplication::applicationDirPath()).filePath(kWebPreviewModule);
}

std::unique_ptr<HtmlPreview> CreateHtmlPreview(QWidget* parent, QString& error) {
    // Loaded once and kept: the engine cannot be unloaded from a running process.
    static QLibrary module;
    if (!module.isLoaded()) {
        module.setFileName(HtmlPreviewModulePath());
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!module.load()) {
            error = module.errorString();
            return nullptr;
        }
    }
    auto create = reinterpret_cast<CookvaleCreatePreview>(module.resolve(kCreatePreviewSymbol));
    if (!create) {
        error = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<HtmlPreview>(create(parent));
}

} // namespace cookvale
