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
#include <limits>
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

// How far a number typed into a box may go.
enum class NumberRange { NotNegative, Positive };

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// The number the text holds (blanks around it allowed, a point as the decimal separator), or
// nullopt when it is not a finite number in the range, up to most.
inline std::optional<double> typedNumber(const QString& text, NumberRange range,
                                         double most = kNoLimit) {
    // The program's one number reader: a text means the same number here as everywhere.
    const std::optional<double> read = readDecimal(text.trimmed().toStdString());
    if (!read || !std::isfinite(*read)) return std::nullopt;
    const double v = *read;
    if (range == NumberRange::Positive ? !(v > 0) : v < 0) return std::nullopt;
    if (v > most) return std::nullopt;
    return v;
}

// The message for a box whose text typedNumber refused; what names the box's value.
inline QString numberMessage(const QString& what, const QString& text, NumberRange range,
                             double most = kNoLimit) {
    QString bounds = range == NumberRange::Positive ? QStringLiteral("greater than 0")
                                                    : QStringLiteral("of 0 or more");
    if (std::isfinite(most))
        bounds += QStringLiteral(" and at most ") + QString::number(most, 'g', 12);
    return QStringLiteral("%1 must be a number %2, not \"%3\"").arg(what, bounds, text.trimmed());
}

// The most of a nutrient that 100 g of a food can hold, by the nutrient's unit: all of it for a
// weight; the energy of pure fat, with room to spare, for energy; a loose bound otherwise.
inline double mostPerHundredGrams(const std::string& units) {
    const QString u = QString::fromStdString(units).trimmed().toLower();
    if (u == "g") return 100;
    if (u == "mg") return 100e3;
    if (u == QStringLiteral("µg") || u == QStringLiteral("μg") || u == "ug" || u == "mcg")
        return 100e6;
    if (u == "kcal") return 1000;
    if (u == "kj") return 4200;
    return 1e7;
}

// Household measures: the most a measure's amount and its weight in grams may sensibly be.
constexpr double kMostMeasureAmount = 10000;
constexpr double kMostMeasureGrams = 100000;
// A recipe's total of one nutrient, typed by hand.
constexpr double kMostRecipeNutrient = 1e7;

} // namespace cookvale
