// SPDX-License-Identifier: MIT
// The store's messages and questions, shown through the program's UI services.
#pragma once

#include "store/userprompt.h"
#include "ui/uiservices.h"

#include <QApplication>

#include <exception>

namespace cookvale {

class MessagePrompt : public UserPrompt {
public:
    explicit MessagePrompt(ui::UiServices& services) : services_(services) {}

    void tell(const std::string& text) override {
        services_.message(QApplication::applicationDisplayName(), QString::fromStdString(text),
                          ui::Button::Ok, ui::Icon::Information);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        return services_.askYesNo(QString::fromStdString(caption), QString::fromStdString(text));
    }

private:
    ui::UiServices& services_;
};

// The end of an edit that failed (a read-only or full disk, a lock, a name refused at the end):
// nothing was written and the edit is open as it stood, so the dialog that made it comes back
// with what was typed. Every edit told so says it in these words.
inline QString NothingSavedText(const std::exception& e) {
    return "Nothing was saved: " + QString::fromUtf8(e.what()) +
           "\nWhat you entered is kept: OK tries again, Cancel drops it.";
}
inline void TellNothingSaved(ui::UiServices& services, const std::exception& e) {
    services.message(QApplication::applicationDisplayName(), NothingSavedText(e), ui::Button::Ok,
                     ui::Icon::Error);
}

} // namespace cookvale
