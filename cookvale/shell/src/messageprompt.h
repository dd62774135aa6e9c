// SPDX-License-Identifier: MIT
#pragma once

#include "store/userprompt.h"

#include <QApplication>
#include <QMessageBox>

namespace cookvale {

// The store's messages and questions as modal message boxes.
class MessagePrompt : public UserPrompt {
public:
    void tell(const std::string& text) override {
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                                 QString::fromStdString(text));
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        return QMessageBox::question(QApplication::activeWindow(), QString::fromStdString(caption),
                                     QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
};

} // namespace cookvale
