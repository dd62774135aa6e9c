// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace db {

// A field value as the engine stores it. Reading a null as a number gives 0 and as text
// the empty string, which is what callers of a field "as value" expect.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(static_cast<std::int64_t>(v ? 1 : 0)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    bool isNull() const { return v_.index() == 0; }
    bool isInteger() const { return v_.index() == 1; }
    bool isReal() const { return v_.index() == 2; }
    bool isText() const { return v_.index() == 3; }
    bool isNumber() const { return isInteger() || isReal(); }

    std::int64_t asInt() const;
    double asDouble() const;
    bool asBool() const { return asInt() != 0; }
    std::string asText() const&;
    // A value about to go (a field read for its text) gives its text up instead of a copy.
    std::string asText() &&;

    // Numbers compare by value whatever their storage class, so 1 and 1.0 are one key.
    friend bool operator==(const Value& a, const Value& b);
    // Order of an index: null first, then numbers, then text (byte order).
    friend bool operator<(const Value& a, const Value& b);

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

struct ValueHash {
    std::size_t operator()(const Value& v) const;
};

} // namespace db
