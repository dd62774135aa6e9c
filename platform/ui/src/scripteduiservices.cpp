// SPDX-License-Identifier: MIT
#include "ui/scripteduiservices.h"

#include <QDialog>

namespace ui {

namespace {

const char* kindName(ScriptedUiServices::Kind kind) {
    switch (kind) {
    case ScriptedUiServices::Kind::Message:
        return "message box";
    case ScriptedUiServices::Kind::OpenFile:
        return "open file dialog";
    case ScriptedUiServices::Kind::SaveFile:
        return "save file dialog";
    case ScriptedUiServices::Kind::Modal:
        return "modal dialog";
    case ScriptedUiServices::Kind::Open:
        return "shell open";
    }
    return "?";
}

} // namespace

void ScriptedUiServices::answerMessage(Button pressed) {
    answers_.push_back({Kind::Message, pressed});
}
void ScriptedUiServices::answerOpenFile(std::optional<QString> path) {
    answers_.push_back({Kind::OpenFile, std::move(path)});
}
void ScriptedUiServices::answerOpenFiles(QStringList paths) {
    answers_.push_back({Kind::OpenFile, std::move(paths)});
}
void ScriptedUiServices::answerSaveFile(std::optional<QString> path) {
    answers_.push_back({Kind::SaveFile, std::move(path)});
}
void ScriptedUiServices::answerModal(ModalResult result, std::function<void(QDialog&)> fill) {
    answers_.push_back({Kind::Modal, Modal{result, std::move(fill)}});
}
void ScriptedUiServices::answerOpen(bool accepted) {
    answers_.push_back({Kind::Open, accepted});
}

QStringList ScriptedUiServices::messages() const {
    QStringList texts;
    for (const auto& s : shown_)
        if (s.kind == Kind::Message) texts << s.text;
    return texts;
}

ScriptedUiServices::Answer ScriptedUiServices::next(Kind kind, const Shown& call) {
    // Recorded first, so a failing test can still see what was shown.
    shown_.push_back(call);
    std::string what = std::string(kindName(kind)) + " \"" + call.caption.toStdString() +
                       "\" / \"" + call.text.toStdString() + "\"";
    if (answers_.empty()) throw ScriptError("unexpected " + what + ": no answer left");
    if (answers_.front().kind != kind)
        throw ScriptError("unexpected " + what + ": the next answer is for a " +
                          kindName(answers_.front().kind));
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

Button ScriptedUiServices::message(const QString& caption, const QString& text, Buttons buttons,
                                   Icon icon) {
    Button pressed = std::get<Button>(
        next(Kind::Message, {Kind::Message, caption, text, buttons, icon, {}, {}}).value);
    if (!buttons.testFlag(pressed))
        throw ScriptError("scripted answer is a button the message box \"" + text.toStdString() +
                          "\" does not offer");
    return pressed;
}

std::optional<QString> ScriptedUiServices::openFile(const QString& caption, const QString& filter,
                                                    const QString& folder) {
    return std::get<std::optional<QString>>(
        next(Kind::OpenFile, {Kind::OpenFile, caption, {}, {}, Icon::None, filter, folder}).value);
}

QStringList ScriptedUiServices::openFiles(const QString& caption, const QString& filter,
                                          const QString& folder) {
    auto value =
        next(Kind::OpenFile, {Kind::OpenFile, caption, {}, {}, Icon::None, filter, folder}).value;
    if (auto* list = std::get_if<QStringList>(&value)) return *list;
    const auto& one = std::get<std::optional<QString>>(value);
    return one ? QStringList{*one} : QStringList{};
}

std::optional<QString> ScriptedUiServices::saveFile(const QString& caption, const QString& filter,
                                                    const QString& folder) {
    return std::get<std::optional<QString>>(
        next(Kind::SaveFile, {Kind::SaveFile, caption, {}, {}, Icon::None, filter, folder}).value);
}

ModalResult ScriptedUiServices::showModal(QDialog& dialog) {
    Modal m = std::get<Modal>(
        next(Kind::Modal,
             {Kind::Modal, dialog.windowTitle(), dialog.objectName(), {}, Icon::None, {}, {}})
            .value);
    if (m.fill) m.fill(dialog);
    dialog.setResult(m.result == ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
    return m.result;
}

bool ScriptedUiServices::open(const QString& fileOrUrl) {
    return std::get<bool>(
        next(Kind::Open, {Kind::Open, {}, fileOrUrl, {}, Icon::None, {}, {}}).value);
}

} // namespace ui
