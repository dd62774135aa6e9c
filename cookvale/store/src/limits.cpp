// SPDX-License-Identifier: MIT
#include "store/limits.h"

#include "store/numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace cookvale {

namespace {

std::string lowerTrimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string figure(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.12g", v);
    return buf;
}

} // namespace

ValueLimit foodNutrientLimit(std::string_view units) {
    const std::string u = lowerTrimmed(units);
    if (u == "g") return {false, 100.0};
    if (u == "mg") return {false, 100e3};
    if (u == "\xC2\xB5g" || u == "\xCE\xBCg" || u == "ug" || u == "mcg") return {false, 100e6};
    if (u == "kcal") return {false, 1000.0};
    if (u == "kj") return {false, 4200.0};
    return {false, 1e7};
}

bool withinLimit(double v, const ValueLimit& limit) {
    if (!std::isfinite(v)) return false;
    if (limit.positive ? !(v > 0.0) : v < 0.0) return false;
    return v <= limit.most;
}

std::optional<double> readWithin(std::string_view text, const ValueLimit& limit) {
    const std::optional<double> v = readDecimal(text);
    if (!v || !withinLimit(*v, limit)) return std::nullopt;
    return *v == 0.0 ? 0.0 : *v; // "-0" is 0
}

std::string limitRefusal(std::string_view what, std::string_view given, const ValueLimit& limit) {
    std::string_view shown = given;
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.front())))
        shown.remove_prefix(1);
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back())))
        shown.remove_suffix(1);
    return std::string(what) + " must be a number " +
           (limit.positive ? "greater than 0" : "of 0 or more") + " and at most " +
           figure(limit.most) + ", not \"" + std::string(shown) + "\"";
}

std::string limitRefusal(std::string_view what, double given, const ValueLimit& limit) {
    return limitRefusal(what, figure(given), limit);
}

} // namespace cookvale
