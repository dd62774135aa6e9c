// SPDX-License-Identifier: MIT
// What the food wizard and its two small dialogs share: a row edited in a modal dialog that
// posts it on OK and drops it otherwise, and the check of a number typed into a box against
// the store's limits.
#pragma once

#include "db/cursor.h"
#include "store/limits.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <optional>
#include <string>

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

// The number a box holds when it is within the store's limit; otherwise none, the store's
// refusal told and the focus put in the box.
inline std::optional<double> limitedNumber(ui::UiServices& services, QLineEdit* box,
                                           const char* what, const ValueLimit& limit) {
    const std::string text = box->text().toStdString();
    if (const std::optional<double> v = readWithin(text, limit)) return v;
    services.message(QApplication::applicationDisplayName(),
                     QString::fromStdString(limitRefusal(what, text, limit)), ui::Button::Ok,
                     ui::Icon::Warning);
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

} // namespace cookvale
