// SPDX-License-Identifier: MIT
#include "store/numbers.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace cookvale {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The length of the decimal number that starts at `from` (sign, digits, fraction, exponent);
// 0 when none does. Hexadecimal, "inf" and "nan" are no decimal number.
std::size_t decimalLength(std::string_view t, std::size_t from) {
    std::size_t i = from;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && digit(t[j])) {
            while (j < t.size() && digit(t[j])) ++j;
            i = j;
        }
    }
    return i - from;
}

// Numbers read a point as the decimal separator, whatever LC_NUMERIC the application took
// from the user's environment.
double toDouble(std::string_view number) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string s(number);
    return strtod_l(s.c_str(), nullptr, cLocale);
}

std::string shortest(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

} // namespace

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    const std::size_t n = decimalLength(text, i);
    if (n == 0) return 0.0;
    const double v = toDouble(text.substr(i, n));
    return std::isfinite(v) ? v : 0.0;
}

std::optional<double> readDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    const std::size_t n = decimalLength(text, i);
    if (n == 0) return std::nullopt;
    std::size_t end = i + n;
    while (end < text.size() && blank(text[end])) ++end;
    if (end != text.size()) return std::nullopt;
    const double v = toDouble(text.substr(i, n));
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

bool isAmount(double v) {
    return std::isfinite(v) && v >= 0.0 && v <= kLargestAmount;
}

std::string amountRefusal(std::string_view what, std::string_view given) {
    return std::string(what) + " must be a number from 0 to " + shortest(kLargestAmount) +
           " (not \"" + std::string(given) + "\")";
}

std::string amountRefusal(std::string_view what, double given) {
    return amountRefusal(what, shortest(given));
}

AmountReading readAmount(std::string_view what, std::string_view text) {
    const std::optional<double> v = readDecimal(text);
    if (!v || !isAmount(*v)) return {std::nullopt, amountRefusal(what, text)};
    // "-0" is no amount a person means, but it is 0.
    return {*v == 0.0 ? 0.0 : *v, {}};
}

} // namespace cookvale
