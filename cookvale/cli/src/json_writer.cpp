// SPDX-License-Identifier: MIT
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cli {

// Writes the comma between siblings. A value that comes straight after key() takes none and only
// clears the flag, and at top level nothing is written. Otherwise a level's first item marks the
// level started and each later item is preceded by ','. For example, writing 1 then 2 in an array
// gives "1,2".
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    if (!levels_.back().first) out_ += ',';
    levels_.back().first = false;
}

JsonWriter& JsonWriter::open(char bracket, bool map) {
    // The key has to be read before separate() clears afterKey_. It is kept on the new level so
    // that endObject() on a map can prefix its out-of-range keys with it; a level opened without a
    // key keeps an empty one.
    std::string under = afterKey_ ? lastKey_ : std::string();
    separate();
    out_ += bracket;
    levels_.push_back({.first = true, .map = map, .key = std::move(under), .outOfRange = {}});
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    return open('{', false);
}

JsonWriter& JsonWriter::beginMap() {
    return open('{', true);
}

// A map that has an enclosing level hands its out-of-range keys up, prefixed with the key it was
// opened under. For example, a map opened under "shares" whose key "208" held infinity adds
// "shares/208" to the enclosing object's list. Any other object that has such keys writes them as
// a last "out_of_range" array before its brace.
JsonWriter& JsonWriter::endObject() {
    Level& level = levels_.back();
    if (level.map && levels_.size() > 1) {
        auto& enclosing = levels_[levels_.size() - 2].outOfRange;
        for (const auto& k : level.outOfRange) enclosing.push_back(level.key + '/' + k);
    } else if (!level.outOfRange.empty()) {
        // beginArray() pushes onto levels_, and that can move its elements and leave `level`
        // dangling. So the keys are moved into a local first, and `level` is not touched again.
        const std::vector<std::string> keys = std::move(level.outOfRange);
        key("out_of_range").beginArray();
        for (const auto& k : keys) text(k);
        endArray();
    }
    levels_.pop_back();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    return open('[', false);
}

// Array values come without key(), so number() never records anything on an array's level and
// there is no out-of-range list to write here.
JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    levels_.pop_back();
    return *this;
}

// text() writes the quoted name and any comma before it. afterKey_ then stops the next value from
// adding a comma. lastKey_ is what number() records for a value that is not finite, and what
// open() stores for a nested level.
JsonWriter& JsonWriter::key(std::string_view name) {
    text(name);
    out_ += ':';
    lastKey_ = name;
    afterKey_ = true;
    return *this;
}

namespace {

// The length of the well-formed UTF-8 character at s[i], or 0 when none starts there
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate).
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Lead bytes C0 and C1 could only start overlong two-byte forms, so two-byte sequences start
    // at C2. F5 and above could only give code points over U+10FFFF.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    unsigned lowest = 0, highest = 0x10FFFF;
    unsigned cp = 0;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, cp = c & 0x1Fu, lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0Fu, lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    // Every continuation byte must lie inside the string before it is read; a sequence cut off at
    // the end yields 0.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // lowest rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. Worked example:
    // E2 82 AC gives 2, then 0x82, then 0x20AC, so the length is 3.
    if (cp < lowest || cp > highest || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

JsonWriter& JsonWriter::text(std::string_view v) {
    separate();
    out_ += '"';
    // Each pass either copies a run of plain ASCII or handles one byte or one whole UTF-8
    // character at i.
    for (std::size_t i = 0; i < v.size();) {
        // Plain ASCII goes over in runs: most names are nothing else.
        std::size_t plain = i;
        while (plain < v.size()) {
            const unsigned char b = static_cast<unsigned char>(v[plain]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
            ++plain;
        }
        if (plain > i) {
            out_.append(v.substr(i, plain - i));
            i = plain;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(v[i]);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        case '\b':
            out_ += "\\b";
            break;
        case '\f':
            out_ += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else if (c < 0x80) {
                out_ += static_cast<char>(c);
            } else if (const std::size_t n = utf8Length(v, i); n > 0) {
                out_.append(v.substr(i, n));
                i += n;
                continue;
            } else {
                // Only the bad byte is replaced, by U+FFFD in UTF-8, and the next byte is examined
                // afresh. So "\xC3(" becomes U+FFFD followed by "(".
                out_ += "\xEF\xBF\xBD";
            }
        }
        ++i;
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::number(double v, Precision p) {
    if (!std::isfinite(v)) {
        // The key is recorded only when the value directly follows one. null() calls separate(),
        // which clears afterKey_, so the key has to be recorded first.
        if (afterKey_ && !levels_.empty()) levels_.back().outOfRange.push_back(lastKey_);
        return null();
    }
    separate();
    char buf[32];
    // In single precision the value is narrowed, and to_chars on a float gives the shortest digits
    // for that float. So a double holding 8.052000045776367 prints as 8.052. If narrowing
    // overflows to infinity, the double's own digits are written.
    const auto single = static_cast<float>(v);
    const auto end = p == Precision::Single && std::isfinite(single)
                         ? std::to_chars(buf, buf + sizeof buf, single).ptr
                         : std::to_chars(buf, buf + sizeof buf, v).ptr;
    out_.append(buf, end);
    return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t v) {
    separate();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
    separate();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

// A value that is neither null, integer nor real is written as text.
JsonWriter& JsonWriter::value(const db::Value& v, Precision p) {
    if (v.isNull()) return null();
    if (v.isInteger()) return integer(v.asInt());
    if (v.isReal()) return number(v.asDouble(), p);
    return text(v.asText());
}

} // namespace cli
