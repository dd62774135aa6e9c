// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiservices.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace ui {

// A call the script did not expect: wrong kind, an answer not offered, or no answer left.
class ScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// UI services for tests: every call is recorded, and answered from a queue filled in advance.
// An unexpected call throws ScriptError, so a flow that shows something extra fails.
class ScriptedUiServices : public UiServices {
public:
    enum class Kind { Message, OpenFile, SaveFile, Modal, Open };

    // What was shown, in order.
    struct Shown {
        Kind kind;
        QString caption; // message and file dialogs; a modal dialog's window title
        QString text;    // message text; the target of open; a modal dialog's object name
        Buttons buttons;
        Icon icon = Icon::None;
        QString filter;
        QString folder;
    };

    // Answers, consumed in order.
    void answerMessage(Button pressed);
    void answerOpenFile(std::optional<QString> path);
    // For openFiles; an empty list is a Cancel. openFiles also takes an answerOpenFile.
    void answerOpenFiles(QStringList paths);
    void answerSaveFile(std::optional<QString> path);
    // fill runs on the dialog before the result is returned, as the user's edits would.
    void answerModal(ModalResult result, std::function<void(QDialog&)> fill = {});
    void answerOpen(bool accepted = true);

    const std::vector<Shown>& shown() const { return shown_; }
    // Texts of the message boxes shown so far.
    QStringList messages() const;
    std::size_t pendingAnswers() const { return answers_.size(); }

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

private:
    struct Modal {
        ModalResult result;
        std::function<void(QDialog&)> fill;
    };
    struct Answer {
        Kind kind;
        std::variant<Button, std::optional<QString>, Modal, bool, QStringList> value;
    };
    Answer next(Kind kind, const Shown& call);

    std::vector<Shown> shown_;
    std::deque<Answer> answers_;
};

} // namespace ui
