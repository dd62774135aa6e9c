// SPDX-License-Identifier: MIT
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

namespace ui {

// Buttons of a message box; also the answer: the button that was pressed.
enum class Button : unsigned {
    None = 0, // the box was closed without a button (only when it has no escape button)
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(Buttons, Button)

enum class Icon { None, Information, Warning, Error, Question };

// The result of a dialog shown modally.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2 };

// Everything modal or outside the program goes through here, so that handlers can be
// driven headless with scripted answers. Call from the GUI thread only.
class UiServices {
public:
    virtual ~UiServices() = default;

    // A message box; returns the pressed button (Escape gives Cancel or No when offered).
    virtual Button message(const QString& caption, const QString& text, Buttons buttons,
                           Icon icon = Icon::Information) = 0;
    // A Yes/No question; true for Yes.
    bool askYesNo(const QString& caption, const QString& text) {
        return message(caption, text, Buttons(Button::Yes) | Button::No, Icon::Question) ==
               Button::Yes;
    }

    // File dialogs: filter as Qt writes it ("Recipes (*.rpf);;All files (*)"); folder may end in
    // a proposed file name. Nothing when cancelled. saveFile adds the filter's first extension
    // to a name typed without one and asks before replacing an existing file.
    virtual std::optional<QString> openFile(const QString& caption, const QString& filter,
                                            const QString& folder) = 0;
    virtual std::optional<QString> saveFile(const QString& caption, const QString& filter,
                                            const QString& folder) = 0;
    // An open dialog that takes several files; an empty list when cancelled. Services that
    // offer only single choices give one file.
    virtual QStringList openFiles(const QString& caption, const QString& filter,
                                  const QString& folder) {
        const std::optional<QString> one = openFile(caption, filter, folder);
        return one ? QStringList{*one} : QStringList{};
    }

    // Shows the dialog modally; the dialog stays alive (and hidden) afterwards for reuse.
    virtual ModalResult showModal(QDialog& dialog) = 0;

    // The shell's "open": a local file (absolute or relative to the working folder) or a URL
    // ("https:", "mailto:", ...). False when the desktop refused it; nothing else is shown.
    virtual bool open(const QString& fileOrUrl) = 0;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::Buttons)
