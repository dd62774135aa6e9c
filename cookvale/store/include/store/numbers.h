// SPDX-License-Identifier: MIT
// How every box, option and file field of the program reads a number, and the one rule for
// the amounts an ingredient can hold. Windows, the command-line tool and the importers all read
// through these, so a text means the same number (or is refused with the same words) everywhere.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cookvale {

// The number at the start of a text, as the boxes that show a figure while it is being typed
// read it: leading blanks skipped, an optional sign, digits with an optional fraction after a
// point and an optional exponent; reading stops at the first character that does not fit. A
// text with no such start is 0 ("0x10" is 0, "inf" and "nan" are 0, "2 cups" is 2).
double leadingNumber(std::string_view text);

// The whole text as a decimal number in that form, blanks around it allowed; none for anything
// else ("", "0x10", "inf", "nan", "2 cups", a number too large for a double).
std::optional<double> readDecimal(std::string_view text);

// The largest amount an ingredient can hold, as a quantity in any unit or as grams; a food's
// values and measures are held to it too.
inline constexpr double kLargestAmount = 1'000'000.0;

// True for an amount an ingredient can hold: a finite number from 0 to kLargestAmount.
bool isAmount(double v);

// The one message that refuses an amount: `what` names it as the user knows it ("Quantity",
// "Grams"), `given` is what was typed or read.
// "Grams must be a number from 0 to 1000000 (not "inf")".
std::string amountRefusal(std::string_view what, std::string_view given);
// The same for a number that was already read ("2.4e+102").
std::string amountRefusal(std::string_view what, double given);

// An amount read from a text: its value, or the refusal to show.
struct AmountReading {
    std::optional<double> value;
    std::string refusal; // empty when there is a value
};
AmountReading readAmount(std::string_view what, std::string_view text);

// A value refused by an operation that cannot tell the user itself (a recipe of a batch, which
// is named beside its file): its text is the refusal.
class RefusedValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace cookvale
