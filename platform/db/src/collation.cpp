// SPDX-License-Identifier: MIT
#include "db/collation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

// Base letters of U+00C0 to U+017F; '*' expands to two letters (see expansion), '.' is no
// letter and keeps its code point.
constexpr std::string_view kLatin = "aaaaaa*ceeeeiiiidnooooo.ouuuuy**"  // U+00C0
                                    "aaaaaa*ceeeeiiiidnooooo.ouuuuy*y"  // U+00E0
                                    "aaaaaaccccccccddddeeeeeeeeeegggg"  // U+0100
                                    "gggghhhhiiiiiiiiii**jjkkklllllll"  // U+0120
                                    "lllnnnnnnnnnoooooo**rrrrrrssssss"  // U+0140
                                    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs"; // U+0160

const char* expansion(char32_t c) {
    switch (c) {
    case 0xC6:
    case 0xE6:
        return "ae";
    case 0xDE:
    case 0xFE:
        return "th";
    case 0xDF:
        return "ss";
    case 0x132:
    case 0x133:
        return "ij";
    case 0x152:
    case 0x153:
        return "oe";
    default:
        return "";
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
        const int length = b < 0x80                ? 1
                           : b >= 0xC2 && b < 0xE0 ? 2
                           : b >= 0xE0 && b < 0xF0 ? 3
                           : b >= 0xF0 && b < 0xF5 ? 4
                                                   : 0;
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

// Bytes both texts share, cut back to where a character starts in both, so that folding may
// begin there: names in a sorted list mostly share long beginnings ("Beef, Australian, …").
std::size_t sharedStart(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
    const auto continues = [](std::string_view s, std::size_t at) {
        return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
    };
    // Only a continuation byte can lie inside a character, so any other byte starts one.
    while (i > 0 && (continues(a, i) || continues(b, i))) --i;
    return i;
}

} // namespace

int compareFolded(std::string_view a, std::string_view b) {
    const std::size_t start = sharedStart(a, b);
    // ASCII letters fold by themselves; the decoder is needed only from the first other byte,
    // which every ASCII byte before it leaves at a character's start in both texts.
    std::size_t at = start;
    for (; at < a.size() && at < b.size(); ++at) {
        const auto ca = static_cast<unsigned char>(a[at]), cb = static_cast<unsigned char>(b[at]);
        if ((ca | cb) >= 0x80) break;
        const int la = ca >= 'A' && ca <= 'Z' ? ca + ('a' - 'A') : ca;
        const int lb = cb >= 'A' && cb <= 'Z' ? cb + ('a' - 'A') : cb;
        if (la != lb) return la < lb ? -1 : 1;
    }
    Folded fa(a.substr(at)), fb(b.substr(at));
    for (;;) {
        char32_t ca = 0, cb = 0;
        const bool ha = fa.next(ca), hb = fb.next(cb);
        if (!ha || !hb) {
            if (ha != hb) return ha ? 1 : -1;
            break;
        }
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    const int bytes =
        std::memcmp(a.data() + start, b.data() + start, std::min(a.size(), b.size()) - start);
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
