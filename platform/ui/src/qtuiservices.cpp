// SPDX-License-Identifier: MIT
#include "ui/qtuiservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <utility>

namespace ui {

namespace {

constexpr std::array<std::pair<Button, QMessageBox::StandardButton>, 7> kButtons{{
    {Button::Ok, QMessageBox::Ok},
    {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},
    {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort},
    {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},
}};

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The window a box or file dialog belongs to and centres on: the modal dialog that asks (the
// active window may be none while the window system is still activating it), else the active one.
QWidget* owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path;
}

} // namespace

Button QtUiServices::message(const QString& caption, const QString& text, Buttons buttons,
                             Icon icon) {
    QMessageBox::StandardButtons standard;
    for (auto [ours, theirs] : kButtons)
        if (buttons.testFlag(ours)) standard |= theirs;
    if (standard == QMessageBox::NoButton) standard = QMessageBox::Ok;
    QWidget* const over = owner();
    QMessageBox box(qtIcon(icon), caption, text, standard, over);
    if (over) {
        // Placed here, from where the window manager has the owner: the box's own placement
        // asks the window system where the owner is, and a frameless owner can be answered
        // with a place it no longer has.
        const QSize size = box.sizeHint();
        box.move(over->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (auto [ours, theirs] : kButtons)
        if (pressed == theirs) return ours;
    return Button::None;
}

std::optional<QString> QtUiServices::openFile(const QString& caption, const QString& filter,
                                              const QString& folder) {
    return chosen(QFileDialog::getOpenFileName(owner(), caption, folder, filter));
}

QStringList QtUiServices::openFiles(const QString& caption, const QString& filter,
                                    const QString& folder) {
    return QFileDialog::getOpenFileNames(owner(), caption, folder, filter);
}

std::optional<QString> QtUiServices::saveFile(const QString& caption, const QString& filter,
                                              const QString& folder) {
    QFileDialog dialog(owner(), caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself adds the extension, so that its question before replacing a file is
    // asked about the name that is really written.
    static const QRegularExpression firstPattern(R"(\*\.(\w+))");
    if (const auto m = firstPattern.match(filter); m.hasMatch())
        dialog.setDefaultSuffix(m.captured(1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().first());
}

ModalResult QtUiServices::showModal(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
}

bool QtUiServices::open(const QString& fileOrUrl) {
    // A scheme of two letters or more is a URL; a single letter would be a drive, never here.
    const QUrl url(fileOrUrl);
    if (url.isValid() && url.scheme().size() > 1) return QDesktopServices::openUrl(url);
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir::current().absoluteFilePath(fileOrUrl)));
}

} // namespace ui
