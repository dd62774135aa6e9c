// SPDX-License-Identifier: MIT
#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace db {

std::int64_t Value::asInt() const {
    switch (v_.index()) {
    case 1:
        return std::get<1>(v_);
    case 2:
        return static_cast<std::int64_t>(std::get<2>(v_));
    case 3: {
        const std::string& s = std::get<3>(v_);
        return std::strtoll(s.c_str(), nullptr, 10);
    }
    default:
        return 0;
    }
}

double Value::asDouble() const {
    switch (v_.index()) {
    case 1:
        return static_cast<double>(std::get<1>(v_));
    case 2:
        return std::get<2>(v_);
    case 3:
        return std::strtod(std::get<3>(v_).c_str(), nullptr);
    default:
        return 0.0;
    }
}

std::string Value::asText() && {
    if (v_.index() == 3) return std::move(std::get<3>(v_));
    return static_cast<const Value&>(*this).asText();
}

std::string Value::asText() const& {
    switch (v_.index()) {
    case 1:
        return std::to_string(std::get<1>(v_));
    case 2: {
        // Shortest text that reads back as the same double.
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<2>(v_));
        return std::string(buf, r.ptr);
    }
    case 3:
        return std::get<3>(v_);
    default:
        return {};
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.isInteger() && b.isInteger()) return std::get<1>(a.v_) == std::get<1>(b.v_);
        return a.asDouble() == b.asDouble();
    }
    return a.v_ == b.v_;
}

namespace {
int rank(const Value& v) {
    return v.isNull() ? 0 : v.isNumber() ? 1 : 2;
}
} // namespace

bool operator<(const Value& a, const Value& b) {
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) return false;
    if (ra == 1) {
        if (a.isInteger() && b.isInteger()) return std::get<1>(a.v_) < std::get<1>(b.v_);
        return a.asDouble() < b.asDouble();
    }
    return std::get<3>(a.v_) < std::get<3>(b.v_);
}

std::size_t ValueHash::operator()(const Value& v) const {
    if (v.isNull()) return 0;
    if (v.isNumber()) {
        double d = v.asDouble();
        // Integral values hash as integers so 1 and 1.0 meet.
        if (d == std::floor(d) && std::abs(d) < 9.0e18)
            return std::hash<std::int64_t>{}(static_cast<std::int64_t>(d));
        return std::hash<double>{}(d);
    }
    return std::hash<std::string>{}(v.asText());
}

} // namespace db
