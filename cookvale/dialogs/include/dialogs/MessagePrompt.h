// SPDX-License-Identifier: MIT
// The store's messages and questions, shown through the program's UI services.
#pragma once

#include "store/userprompt.h"
#include "ui/uiservices.h"

#include <QApplication>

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

} // namespace cookvale
