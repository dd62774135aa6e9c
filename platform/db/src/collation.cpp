// SPDX-License-Identifier: MIT
#include "db/collation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

// Base letters of U+00C0 to U+017F; '*' expands to two letters (see expansion), '.' is no
// letter and keeps its code point.
constexpr std::string_view kLatin =
    "aaaaaa*ceeeeiiiidnooooo.ouuuuy**"  // U+00C0
    "aaaaaa*ceeeeiiiidnooooo.ouuuuy*y"  // U+00E0
    "aaaaaaccccccccddddeeeeeeeeeegggg"  // U+0100
    "gggghhhhiiiiiiiiii**jjkkklllllll"  // U+0120
    "lllnnnnnnnnnoooooo**rrrrrrssssss"  // U+0140
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs"; // U+0160

const char* expansion(char32_t c) {
    switch (c) {
    case 0xC6: case 0xE6: return "ae";
    case 0xDE: case 0xFE: return "th";
    case 0xDF: return "ss";
    case 0x132: case 0x133: return "ij";
    case 0x152: case 0x153: return "oe";
    default: return "";
    }
}

// Reads a text as folded letters, one at a time.
class Folded {
public:
    explicit Folded(std::string_view text) : s_(text) {}

    // The next folded character, or false at the end.
    bool next(char32_t& out) {
        if (*pending_) {
            out = static_cast<unsigned char>(*pending_++);
            return true;
        }
        if (at_ >= s_.size()) return false;
        const char32_t c = decode();
        if (c < 0x80) {
            out = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        } else if (c >= 0xC0 && c - 0xC0 < kLatin.size() && kLatin[c - 0xC0] != '.') {
            const char base = kLatin[c - 0xC0];
            if (base == '*') {
                pending_ = expansion(c);
                out = static_cast<unsigned char>(*pending_++);
            } else {
                out = static_cast<unsigned char>(base);
            }
        } else {
            out = c;
        }
        return true;
    }

private:
    // One code point; a byte that does not start a well-formed sequence stands for itself,
    // above every code point, so that no text's order depends on what follows a bad byte.
    char32_t decode() {
        const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(s_[i]); };
        const unsigned char b = byte(at_);
        const int length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        if (length == 1) {
            ++at_;
            return b;
        }
        if (length == 0 || at_ + length > s_.size()) {
            ++at_;
            return 0x110000 + b;
        }
        char32_t c = b & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const unsigned char cont = byte(at_ + i);
            if ((cont & 0xC0) != 0x80) {
                ++at_;
                return 0x110000 + b;
            }
            c = (c << 6) | (cont & 0x3F);
        }
        at_ += length;
        return c;
    }

    std::string_view s_;
    std::size_t at_ = 0;
    const char* pending_ = "";
};

} // namespace

int compareFolded(std::string_view a, std::string_view b) {
    Folded fa(a), fb(b);
    for (;;) {
        char32_t ca = 0, cb = 0;
        const bool ha = fa.next(ca), hb = fb.next(cb);
        if (!ha || !hb) {
            if (ha != hb) return ha ? 1 : -1;
            break;
        }
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    const int bytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (bytes != 0) return bytes;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int addFoldCollation(sqlite3* db) {
    const auto compare = [](void*, int na, const void* a, int nb, const void* b) {
        return compareFolded({static_cast<const char*>(a), static_cast<std::size_t>(na)},
                             {static_cast<const char*>(b), static_cast<std::size_t>(nb)});
    };
    return sqlite3_create_collation_v2(db, kFoldCollation, SQLITE_UTF8, nullptr, compare, nullptr);
}

} // namespace db
