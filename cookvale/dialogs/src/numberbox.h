// SPDX-License-Identifier: MIT
// The check of the boxes bound to number fields. The field only takes what reads as a number,
// so text that does not is refused at the box before anything is posted.
#pragma once

#include "store/Databasefoods.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QLineEdit>

namespace cookvale {

// True when the box is empty or holds a number; otherwise says so, puts the focus in the box
// and returns false.
inline bool checkNumberBox(ui::UiServices& services, QLineEdit* box, const QString& what) {
    const QString text = box->text();
    if (text.trimmed().isEmpty() || wholeNumber(text.toStdString())) return true;
    services.message(QApplication::applicationDisplayName(),
                     "\"" + text + "\" is not a number, Please Enter a number for " + what, ui::Button::Ok,
                     ui::Icon::Warning);
    box->setFocus();
    box->selectAll();
    return false;
}

} // namespace cookvale
