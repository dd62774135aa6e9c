// SPDX-License-Identifier: MIT
// Boxes bound to number fields. A field only takes what reads as a number: a key that would
// make the text something else is refused at the box, with a message, so the field never
// holds a number the user did not type.
#pragma once

#include "store/numbers.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace cookvale {

class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        static const QRegularExpression started(R"(^\s*[+-]?(\d+\.?\d*|\.\d*)?([eE][+-]?)?\s*$)");
        if (input.trimmed().isEmpty() || readDecimal(input.toStdString())) return Acceptable;
        return started.match(input).hasMatch() ? Intermediate : Invalid;
    }
};

// Makes a box take numbers only; `what` names it in the messages.
inline void makeNumberBox(QLineEdit* box, ui::UiServices& services, const QString& what) {
    box->setValidator(new NumberValidator(box));
    QObject::connect(box, &QLineEdit::inputRejected, box, [&services, what] {
        services.message(QApplication::applicationDisplayName(),
                         "Please Enter a number for " + what, ui::Button::Ok, ui::Icon::Warning);
    });
}

// True when the box is empty or holds a whole number (not one still being typed, such as
// "-"); otherwise says so, puts the focus in the box and returns false.
inline bool checkNumberBox(ui::UiServices& services, QLineEdit* box, const QString& what) {
    if (box->hasAcceptableInput()) return true;
    services.message(QApplication::applicationDisplayName(),
                     "\"" + box->text() + "\" is not a number, Please Enter a number for " + what,
                     ui::Button::Ok, ui::Icon::Warning);
    box->setFocus();
    box->selectAll();
    return false;
}

} // namespace cookvale
