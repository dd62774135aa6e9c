// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiservices.h"

namespace ui {

// The real services on Qt: QMessageBox, QFileDialog, QDialog::exec and QDesktopServices.
// Boxes and dialogs are parented to the active window (a null parent when there is none).
class QtUiServices : public UiServices {
public:
    Button message(const QString& caption, const QString& text, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> openFile(const QString& caption, const QString& filter,
                                    const QString& folder) override;
    std::optional<QString> saveFile(const QString& caption, const QString& filter,
                                    const QString& folder) override;
    QStringList openFiles(const QString& caption, const QString& filter,
                          const QString& folder) override;
    ModalResult showModal(QDialog& dialog) override;
    bool open(const QString& fileOrUrl) override;
};

} // namespace ui
