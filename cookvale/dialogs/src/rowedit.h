// SPDX-License-Identifier: MIT
// What the food wizard and its two small dialogs share: a row edited in a modal dialog that
// posts it on OK and drops it otherwise, and the check of a number typed into a box.
#pragma once

#include "db/cursor.h"
#include "store/numbers.h"
#include "ui/uiservices.h"

#include <QDialog>
#include <QString>

#include <cmath>
#include <optional>

namespace cookvale {

// Shows the dialog for the row just started (insert or edit) and posts the row on OK. Cancel,
// and an error on the way, drop it: a row left half-inserted would be posted by the next move.
inline void editRowInDialog(ui::UiServices& services, db::Cursor& cursor, QDialog& dialog) {
    try {
        if (services.showModal(dialog) == ui::ModalResult::Ok) {
            cursor.post();
            return;
        }
    } catch (...) {
        cursor.cancel();
        throw;
    }
    cursor.cancel();
}

// How far a number typed into a box may go.
enum class NumberRange { NotNegative, Positive };

// The number the text holds (blanks around it allowed, a point as the decimal separator), or
// nullopt when it is not a finite number in the range.
inline std::optional<double> typedNumber(const QString& text, NumberRange range) {
    const std::optional<double> v = readDecimal(text.toStdString());
    if (!v) return std::nullopt;
    if (range == NumberRange::Positive ? !(*v > 0) : *v < 0) return std::nullopt;
    return v;
}

// The message for a box whose text typedNumber refused; what names the box's value.
inline QString numberMessage(const QString& what, const QString& text, NumberRange range) {
    return QStringLiteral("%1 must be a number %2, not \"%3\"")
        .arg(what,
             range == NumberRange::Positive ? QStringLiteral("greater than 0")
                                            : QStringLiteral("of 0 or more"),
             text.trimmed());
}

} // namespace cookvale
