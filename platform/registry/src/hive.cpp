// SPDX-License-Identifier: MIT
#include "hive.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <unordered_map>

namespace registry::detail {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t* cp);
void appendUtf8(std::vector<std::uint8_t>& out, char32_t cp);

// The C library's Unicode tables; one locale object for the life of the process.
locale_t unicodeLocale() {
    static const locale_t loc = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : ::newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

// Windows' upcase table maps characters of the basic plane only, one for one.
char32_t foldCharacter(char32_t c) {
    if (c < 0x80) return static_cast<char32_t>(lower(static_cast<char>(c)));
    if (c > 0xFFFF) return c;
    locale_t loc = unicodeLocale();
    if (!loc) return c;
    auto up = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), loc));
    if (up > 0xFFFF) return c;
    // A character whose upper case is ASCII (dotless i, long s) meets the ASCII letters' form.
    return up < 0x80 ? static_cast<char32_t>(lower(static_cast<char>(up))) : up;
}

} // namespace

std::string fold(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    std::vector<std::uint8_t> buf;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            r += lower(static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t n = decodeUtf8(s, i, &cp);
        if (n == 0) {
            r += static_cast<char>(c);
            ++i;
            continue;
        }
        buf.clear();
        appendUtf8(buf, foldCharacter(cp));
        r.append(buf.begin(), buf.end());
        i += n;
    }
    return r;
}

bool equalsFolded(std::string_view a, std::string_view b) {
    bool ascii = true;
    for (char c : a) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    for (char c : b) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) return fold(a) == fold(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

Key* Key::find(std::string_view c) {
    auto it = subkeys.find(fold(c));
    return it == subkeys.end() ? nullptr : it->second.get();
}
const Key* Key::find(std::string_view c) const {
    return const_cast<Key*>(this)->find(c);
}

Key& Key::child(std::string_view c, bool* created) {
    auto& slot = subkeys[fold(c)];
    if (created) *created = !slot;
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = std::string(c);
    }
    return *slot;
}

Value* Key::findValue(std::string_view n) {
    auto it = valueIndex_.find(fold(n));
    return it == valueIndex_.end() ? nullptr : &values[it->second];
}
const Value* Key::findValue(std::string_view n) const {
    return const_cast<Key*>(this)->findValue(n);
}

void Key::setValue(Value v) {
    auto [it, added] = valueIndex_.try_emplace(fold(v.name), values.size());
    if (!added) {
        Value& old = values[it->second];
        old.type = v.type;
        old.data = std::move(v.data);
        old.oddTail = v.oddTail;
    } else {
        values.push_back(std::move(v));
    }
}

bool Key::eraseValue(std::string_view n) {
    auto it = valueIndex_.find(fold(n));
    if (it == valueIndex_.end()) return false;
    const std::size_t place = it->second;
    valueIndex_.erase(it);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(place));
    for (std::size_t k = place; k < values.size(); ++k) valueIndex_[fold(values[k].name)] = k;
    return true;
}

void Key::clearValues() {
    values.clear();
    valueIndex_.clear();
}

Key::~Key() {
    // Children are detached onto a list before they die, so freeing never nests.
    std::vector<std::unique_ptr<Key>> doomed;
    for (auto& [f, sub] : subkeys) doomed.push_back(std::move(sub));
    subkeys.clear();
    while (!doomed.empty()) {
        std::unique_ptr<Key> k = std::move(doomed.back());
        doomed.pop_back();
        for (auto& [f, sub] : k->subkeys) doomed.push_back(std::move(sub));
        k->subkeys.clear();
    }
}

std::unique_ptr<Key> Key::clone() const {
    auto top = std::make_unique<Key>();
    std::vector<std::pair<const Key*, Key*>> work{{this, top.get()}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        to->name = from->name;
        to->values = from->values;
        to->valueIndex_ = from->valueIndex_;
        for (const auto& [f, sub] : from->subkeys) {
            auto& slot = to->subkeys[f];
            slot = std::make_unique<Key>();
            work.emplace_back(sub.get(), slot.get());
        }
    }
    return top;
}

const char* rootName(Root r) {
    switch (r) {
    case Root::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Root::CurrentUser:
        return "HKEY_CURRENT_USER";
    case Root::Users:
        return "HKEY_USERS";
    }
    return "";
}

bool parseRootName(std::string_view s, RootName* out) {
    struct Known {
        const char* shortName;
        const char* longName;
        Root root;
        std::vector<std::string> prefix;
    };
    static const Known known[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE", Root::LocalMachine, {}},
        {"HKCU", "HKEY_CURRENT_USER", Root::CurrentUser, {}},
        {"HKU", "HKEY_USERS", Root::Users, {}},
        {"HKCR", "HKEY_CLASSES_ROOT", Root::LocalMachine, {"Software", "Classes"}},
        {"HKCC",
         "HKEY_CURRENT_CONFIG",
         Root::LocalMachine,
         {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"}},
    };
    for (const Known& k : known)
        if (equalsFolded(s, k.shortName) || equalsFolded(s, k.longName)) {
            *out = RootName{k.root, k.longName, k.prefix};
            return true;
        }
    return false;
}

bool parseRootName(std::string_view s, Root* out) {
    RootName n;
    if (!parseRootName(s, &n) || !n.prefix.empty()) return false;
    *out = n.root;
    return true;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++units; // a character starts here (or a stray byte stands alone)
        if ((c & 0xF8) == 0xF0) ++units; // outside the basic plane: a surrogate pair
    }
    return units;
}

bool splitKeyPath(std::string_view path, std::vector<std::string>* parts, std::string* why,
                  std::size_t maxDepth) {
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    parts->clear();
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) return true;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view part = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty()) return refuse("empty key name in the path");
        // A key line of the hive file could not hold it: the file would no longer read.
        if (part.find_first_of("\r\n") != std::string_view::npos)
            return refuse("line break in a key name");
        if (utf16Length(part) > kMaxKeyNameLength)
            return refuse("key name longer than " + std::to_string(kMaxKeyNameLength) +
                          " characters");
        if (parts->size() == maxDepth)
            return refuse("key path deeper than " + std::to_string(maxDepth) + " levels");
        parts->emplace_back(part);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

// ---- UTF-8 / UTF-16LE ----

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes are not valid UTF-8.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t* cp) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t len;
    char32_t v;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return len;
}

void appendUtf8(std::vector<std::uint8_t>& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<std::uint8_t>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    }
}

// ED A0..BF 80..BF: a surrogate code unit written as if it were a character.
bool isGeneralisedSurrogate(std::string_view s, std::size_t i) {
    return i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xED &&
           (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0 &&
           (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80;
}

void appendUnit(std::vector<std::uint8_t>& out, std::uint16_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

} // namespace

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = decodeUtf8(s, i, &cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::vector<std::uint8_t> toUtf16le(const std::vector<std::uint8_t>& narrow, bool oddTail) {
    std::string_view s(reinterpret_cast<const char*>(narrow.data()), narrow.size());
    if (oddTail && !s.empty()) s.remove_suffix(1);
    std::vector<std::uint8_t> out;
    out.reserve(narrow.size() * 2);
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = decodeUtf8(s, i, &cp);
        if (n == 0 && isGeneralisedSurrogate(s, i)) {
            appendUnit(out, static_cast<std::uint16_t>(0xD000 | (s[i + 1] & 0x3F) << 6 |
                                                       (s[i + 2] & 0x3F)));
            i += 3;
            continue;
        }
        if (n == 0) {
            appendUnit(out, static_cast<std::uint16_t>(0xDC00 | static_cast<unsigned char>(s[i])));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnit(out, static_cast<std::uint16_t>(0xD800 | (cp >> 10)));
            appendUnit(out, static_cast<std::uint16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            appendUnit(out, static_cast<std::uint16_t>(cp));
        }
        i += n;
    }
    if (oddTail && !narrow.empty()) out.push_back(narrow.back());
    return out;
}

std::vector<std::uint8_t> fromUtf16le(const std::vector<std::uint8_t>& wide, bool* oddTail) {
    std::vector<std::uint8_t> out;
    std::size_t units = wide.size() / 2;
    auto unit = [&](std::size_t k) {
        return static_cast<std::uint16_t>(wide[2 * k] | (wide[2 * k + 1] << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        std::uint16_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) <= 0xDFFF) {
            char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            appendUtf8(out, cp);
            ++k;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(static_cast<std::uint8_t>(u & 0xFF)); // a byte that was not UTF-8
        } else {
            appendUtf8(out, u); // a lone surrogate comes out in the generalised form
        }
    }
    if (wide.size() % 2) out.push_back(wide.back());
    if (oddTail) *oddTail = wide.size() % 2 != 0;
    return out;
}

// ---- parsing ----

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::uint32_t parseHexNumber(std::string_view digits, int lineNo, const char* what) {
    std::uint32_t v = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0) throw ParseError(lineNo, std::string(what) + " needs hex digits");
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

} // namespace

namespace {

// Windows-1252 at 0x80..0x9F; the five unassigned bytes stay the C1 controls of the same number,
// as Windows maps them. 0xA0..0xFF are the Latin-1 characters of the same number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string fromWindows1252(std::string_view s) {
    std::vector<std::uint8_t> out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x80)
            out.push_back(c);
        else
            appendUtf8(out, c < 0xA0 ? kWindows1252High[c - 0x80] : char32_t{c});
    }
    return std::string(out.begin(), out.end());
}

} // namespace registry::detail

namespace registry {

std::string ansiFromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        std::size_t n = detail::decodeUtf8(utf8, i, &c);
        if (n == 0 && detail::isGeneralisedSurrogate(utf8, i)) { // a lone surrogate: one unit
            out += '?';
            i += 3;
            continue;
        }
        if (n == 0) { // not UTF-8: the byte stands for itself
            out += utf8[i++];
            continue;
        }
        i += n;
        char byte = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) byte = static_cast<char>(c);
        for (unsigned k = 0; k < 32; ++k)
            if (detail::kWindows1252High[k] == c) byte = static_cast<char>(0x80 + k);
        out += byte;
        if (c >= 0x10000) out += '?'; // a surrogate pair is two units, so two characters
    }
    return out;
}

} // namespace registry

namespace registry::detail {

namespace {

// Reads a quoted string starting at s[*pos] == '"'; advances past the closing quote. \\, \", \n and
// \r are the escapes regedit writes; any other escape is refused, so that no text is read other
// than its writer meant.
bool readQuoted(std::string_view s, std::size_t* pos, std::string* out, int lineNo) {
    out->clear();
    std::size_t i = *pos + 1;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c == '\\' && i + 1 < s.size()) {
            char e = s[i + 1];
            if (e == '\\' || e == '"' || e == 'n' || e == 'r') {
                out->push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
                i += 2;
                continue;
            }
            throw ParseError(lineNo, std::string("unknown escape sequence \\") + e +
                                         " in a string (a backslash is written \\\\)");
        }
        out->push_back(c);
        ++i;
    }
    return false;
}

} // namespace

namespace {

// Where the bytes of a .reg text come from: a string already read, or a file read as it goes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to n bytes; 0 at the end; throws ParseError on a read error.
    virtual std::size_t read(char* buf, std::size_t n) = 0;
    // Whether all of the input is UTF-8; nullopt when that cannot be known ahead (a pipe).
    virtual std::optional<bool> allUtf8() = 0;
};

class StringSource : public ByteSource {
public:
    explicit StringSource(std::string_view text) : text_(text) {}
    std::size_t read(char* buf, std::size_t n) override {
        n = std::min(n, text_.size() - pos_);
        std::memcpy(buf, text_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    std::optional<bool> allUtf8() override { return isValidUtf8(text_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    std::size_t read(char* buf, std::size_t n) override {
        while (true) {
            ssize_t got = ::read(fd_, buf, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw ParseError(0, std::string("cannot read: ") + std::strerror(errno));
        }
    }
    // A second pass with pread, which leaves the reading position alone.
    std::optional<bool> allUtf8() override {
        std::vector<char> buf(1 << 16);
        std::string carry;
        off_t offset = 0;
        while (true) {
            ssize_t got = ::pread(fd_, buf.data(), buf.size(), offset);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            if (got == 0) return carry.empty();
            offset += got;
            carry.append(buf.data(), static_cast<std::size_t>(got));
            // Keep back a sequence the next block may complete.
            std::size_t end = carry.size();
            for (std::size_t back = 1; back <= 3 && back <= carry.size(); ++back) {
                const auto c = static_cast<unsigned char>(carry[carry.size() - back]);
                if ((c & 0xC0) == 0x80) continue;
                if (c >= 0xC0) {
                    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                    if (need > back) end = carry.size() - back;
                }
                break;
            }
            if (!isValidUtf8(std::string_view(carry).substr(0, end))) return false;
            carry.erase(0, end);
        }
    }

private:
    int fd_;
};

enum class Encoding { Undecided, Utf16, Utf8, Ansi, EachLine };

// Splits the input into lines (CR LF or LF), converted to UTF-8, numbered from 1. A line longer
// than maxLine bytes is refused before more of it is read, so no input can take unbounded memory.
class LineReader {
public:
    LineReader(ByteSource& source, std::size_t maxLine) : source_(source), maxLine_(maxLine) {
        fill(3);
        const std::string_view head = std::string_view(buf_).substr(pos_);
        if (head.size() >= 2 && head.substr(0, 2) == "\xFF\xFE") {
            encoding_ = Encoding::Utf16;
            pos_ += 2;
        } else if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") {
            encoding_ = Encoding::Utf8;
            pos_ += 3;
        }
    }
    bool undecided() const { return encoding_ == Encoding::Undecided; }
    void setMaxLine(std::size_t n) { maxLine_ = n; }
    void decide(Encoding e) { encoding_ = e; }
    int lineNo() const { return lineNo_; }
    // Where the last line read starts, in bytes of the input, and whether a line break ends it.
    std::uint64_t lineStart() const { return lineStart_; }
    bool lineEnded() const { return ended_; }

    bool next(std::string* line) {
        const bool wide = encoding_ == Encoding::Utf16;
        const std::size_t unit = wide ? 2 : 1;
        std::size_t scanned = 0; // bytes after pos_ already searched (reading may move pos_)
        while (true) {
            std::size_t nl = findNewline(pos_ + scanned, wide);
            if (nl != std::string::npos) {
                take(nl - pos_, line);
                pos_ = nl + unit;
                ended_ = true;
                return true;
            }
            if (eof_) {
                if (pos_ >= buf_.size()) return false;
                ended_ = false;
                take(buf_.size() - pos_, line);
                pos_ = buf_.size();
                return true;
            }
            if (buf_.size() - pos_ > maxLine_)
                throw ParseError(lineNo_ + 1,
                                 "line longer than " + std::to_string(maxLine_) + " bytes");
            scanned = (buf_.size() - pos_) - (buf_.size() - pos_) % unit;
            fill(1);
        }
    }

private:
    // Reads at least `atLeast` more bytes unless the input ends first.
    void fill(std::size_t atLeast) {
        if (pos_ > (1u << 20) && pos_ * 2 > buf_.size()) {
            dropped_ += pos_;
            buf_.erase(0, pos_);
            pos_ = 0;
        }
        std::size_t got = 0;
        char chunk[1 << 16];
        while (!eof_ && got < atLeast) {
            std::size_t n = source_.read(chunk, sizeof chunk);
            if (n == 0) eof_ = true;
            buf_.append(chunk, n);
            got += n;
        }
    }

    std::size_t findNewline(std::size_t from, bool wide) const {
        while (true) {
            std::size_t nl = buf_.find('\n', from);
            if (nl == std::string::npos || !wide) return nl;
            if ((nl - pos_) % 2 == 0 && nl + 1 < buf_.size() && buf_[nl + 1] == 0) return nl;
            if ((nl - pos_) % 2 == 0 && nl + 1 >= buf_.size()) return std::string::npos;
            from = nl + 1;
        }
    }

    void take(std::size_t length, std::string* line) {
        ++lineNo_;
        lineStart_ = dropped_ + pos_;
        std::string_view raw = std::string_view(buf_).substr(pos_, length);
        switch (encoding_) {
        case Encoding::Utf16: {
            // Most lines are ASCII: those are taken one byte in two, without conversion.
            bool ascii = raw.size() % 2 == 0;
            for (std::size_t k = 0; ascii && k < raw.size(); k += 2)
                ascii = raw[k + 1] == 0 && static_cast<unsigned char>(raw[k]) < 0x80;
            if (ascii) {
                line->resize(raw.size() / 2);
                for (std::size_t k = 0; k < line->size(); ++k) (*line)[k] = raw[2 * k];
                break;
            }
            auto narrow = fromUtf16le(std::vector<std::uint8_t>(raw.begin(), raw.end()));
            line->assign(narrow.begin(), narrow.end());
            break;
        }
        case Encoding::Ansi:
            *line = fromWindows1252(raw);
            break;
        case Encoding::EachLine:
            *line = isValidUtf8(raw) ? std::string(raw) : fromWindows1252(raw);
            break;
        default:
            line->assign(raw);
        }
        if (!line->empty() && line->back() == '\r') line->pop_back();
    }

    ByteSource& source_;
    std::size_t maxLine_;
    std::string buf_;
    std::size_t pos_ = 0;
    std::uint64_t dropped_ = 0; // bytes of the input erased from the front of buf_
    std::uint64_t lineStart_ = 0;
    bool ended_ = false;
    bool eof_ = false;
    Encoding encoding_ = Encoding::Undecided;
    int lineNo_ = 0;
};

// The byte count an end-of-change line gives, or nullopt when the line is no such line.
std::optional<std::uint64_t> changeEndLength(std::string_view line) {
    if (line.size() <= kChangeEnd.size() + kChangeEndTail.size() ||
        line.substr(0, kChangeEnd.size()) != kChangeEnd ||
        line.substr(line.size() - kChangeEndTail.size()) != kChangeEndTail)
        return std::nullopt;
    std::string_view digits =
        line.substr(kChangeEnd.size(), line.size() - kChangeEnd.size() - kChangeEndTail.size());
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || n > (std::uint64_t(-1) - 9) / 10) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

std::vector<Section> parseLines(ByteSource& source, RegText kind, std::size_t maxLine,
                                std::optional<std::uint64_t>* unfinished = nullptr);
void parseLine(LineReader& in, RegText kind, bool inChange, bool unicode, int lineNo,
               std::string_view line, std::vector<Section>* sections, Section** current,
               std::string* continued);

} // namespace

std::vector<Section> parseRegText(std::string_view text, RegText kind) {
    StringSource source(text);
    return parseLines(source, kind, std::size_t(-1));
}

std::vector<Section> parseRegFile(int fd, RegText kind, std::size_t maxLine,
                                  std::optional<std::uint64_t>* unfinished) {
    FileSource source(fd);
    return parseLines(source, kind, maxLine, unfinished);
}

namespace {

std::vector<Section> parseLines(ByteSource& source, RegText kind, std::size_t maxLine,
                                std::optional<std::uint64_t>* unfinished) {
    // The header line is short: a long first line is no .reg text, and is not read to its end.
    LineReader in(source, std::min<std::size_t>(maxLine, 4096));
    std::string raw;
    bool any = false;
    while ((any = in.next(&raw)) && trim(raw).empty()) {}
    if (!any)
        throw ParseError(1, "empty file, expected the line \"" + std::string(kRegHeader) + "\"");
    const std::string header(trim(raw));
    bool unicode = header == kRegHeader;
    if (!unicode && header != "REGEDIT4")
        throw ParseError(in.lineNo(), "expected the line \"" + std::string(kRegHeader) + "\"");
    // REGEDIT4 files are in the ANSI code page; a version 5 file without a byte order mark is
    // UTF-8 when it can be (as earlier versions of this program wrote hives), else ANSI as well.
    if (in.undecided()) {
        if (!unicode) {
            in.decide(Encoding::Ansi);
        } else {
            std::optional<bool> utf8 = source.allUtf8();
            in.decide(!utf8 ? Encoding::EachLine : *utf8 ? Encoding::Utf8 : Encoding::Ansi);
        }
    }
    in.setMaxLine(maxLine);
    std::vector<Section> sections;
    Section* current = nullptr;
    std::string continued;
    // A change appended to a hive counts only once its end line is there: the sections of one
    // that the file ends inside (a writer stopped part way) are dropped, and a fault inside it is
    // a fault only when the change turns out complete.
    bool inChange = false;
    std::uint64_t changeStart = 0;
    std::size_t sectionsBefore = 0;
    std::optional<ParseError> faultInChange;
    while (in.next(&raw)) {
        const int lineNo = in.lineNo();
        std::string_view line = trim(raw);
        if (line == kChangeBegin) {
            if (inChange) throw ParseError(lineNo, "a change begins inside another");
            inChange = true;
            changeStart = in.lineStart();
            sectionsBefore = sections.size();
            current = nullptr;
            continue;
        }
        // (An end line is one only with its line break: a writer stopped inside it is cut short.)
        if (std::optional<std::uint64_t> length = changeEndLength(line);
            length && (in.lineEnded() || !inChange)) {
            if (!inChange) throw ParseError(lineNo, "the end of a change that did not begin");
            if (faultInChange) throw *faultInChange;
            if (*length != in.lineStart() - changeStart)
                throw ParseError(lineNo, "a change of another length than its end line gives");
            inChange = false;
            current = nullptr;
            continue;
        }
        if (faultInChange) continue;
        try {
            parseLine(in, kind, inChange, unicode, lineNo, line, &sections, &current, &continued);
        } catch (const ParseError& e) {
            if (!inChange) throw;
            faultInChange = e;
        }
    }
    if (inChange) {
        sections.resize(sectionsBefore);
        if (unfinished) *unfinished = changeStart;
    }
    return sections;
}

void parseLine(LineReader& in, RegText kind, bool inChange, bool unicode, int lineNo,
               std::string_view line, std::vector<Section>* sectionList, Section** currentAt,
               std::string* continuedLine) {
    // A hive's own text is the form we write; the changes appended to it may delete.
    const bool allowErase = kind == RegText::Import || inChange;
    std::vector<Section>& sections = *sectionList;
    Section*& current = *currentAt;
    std::string& continued = *continuedLine;
    {
        if (line.empty() || line.front() == ';') return;
        if (line.front() == '[') {
            if (line.back() != ']') throw ParseError(lineNo, "key line without closing ']'");
            std::string_view body = line.substr(1, line.size() - 2);
            Section s;
            if (!body.empty() && body.front() == '-') {
                if (!allowErase) throw ParseError(lineNo, "key deletion is not allowed here");
                s.eraseKey = true;
                body.remove_prefix(1);
            }
            std::size_t bs = body.find('\\');
            std::string_view rootPart = body.substr(0, bs);
            RootName rn;
            if (!parseRootName(rootPart, &rn))
                throw ParseError(lineNo, "unknown root key \"" + std::string(rootPart) + "\"");
            s.root = rn.root;
            s.aliased = !rn.prefix.empty();
            s.line = lineNo;
            std::string why;
            // A hive file may hold a key deeper than Windows allows; its reader refuses that key.
            if (bs != std::string_view::npos &&
                !splitKeyPath(body.substr(bs), &s.path, &why,
                              kind == RegText::Hive ? std::size_t(-1) : kMaxKeyDepth))
                throw ParseError(lineNo, "invalid key path: " + why);
            if (s.eraseKey && s.path.empty())
                throw ParseError(lineNo, "a root key cannot be deleted");
            if (s.aliased) s.path.insert(s.path.begin(), rn.prefix.begin(), rn.prefix.end());
            sections.push_back(std::move(s));
            current = &sections.back();
            return;
        }
        if (!current) throw ParseError(lineNo, "value line before any key line");
        if (current->eraseKey) throw ParseError(lineNo, "value line in a key deletion");
        ValueOp op;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            if (!readQuoted(line, &pos, &op.name, lineNo))
                throw ParseError(lineNo, "value name without closing quote");
            if (utf16Length(op.name) > kMaxValueNameLength)
                throw ParseError(lineNo, "value name longer than " +
                                             std::to_string(kMaxValueNameLength) + " characters");
        } else {
            throw ParseError(lineNo, "expected [key], \"name\"= or @=");
        }
        std::string_view rest = trim(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            throw ParseError(lineNo, "expected '=' after the value name");
        rest = trim(rest.substr(1));
        if (rest == "-") {
            if (!allowErase) throw ParseError(lineNo, "value deletion is not allowed here");
            op.erase = true;
        } else if (!rest.empty() && rest.front() == '"') {
            std::size_t p = 0;
            std::string s;
            if (!readQuoted(rest, &p, &s, lineNo))
                throw ParseError(lineNo, "string without closing quote");
            if (!trim(rest.substr(p)).empty())
                throw ParseError(lineNo, "text after the closing quote");
            op.type = 1;
            op.data.assign(s.begin(), s.end());
            op.data.push_back(0);
        } else if (rest.size() >= 6 && equalsFolded(rest.substr(0, 6), "dword:")) {
            std::string_view digits = trim(rest.substr(6));
            // Hive files hold all eight digits, so a file cut inside the number is caught.
            if (kind == RegText::Hive ? digits.size() != 8 : (digits.empty() || digits.size() > 8))
                throw ParseError(lineNo, kind == RegText::Hive ? "dword: needs 8 hex digits"
                                                               : "dword: needs 1 to 8 hex digits");
            std::uint32_t v = parseHexNumber(digits, lineNo, "dword:");
            op.type = 4;
            for (int k = 0; k < 4; ++k) op.data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        } else if (rest.size() >= 3 && equalsFolded(rest.substr(0, 3), "hex")) {
            std::string_view t = rest.substr(3);
            op.type = 3;
            if (!t.empty() && t.front() == '(') {
                std::size_t close = t.find(')');
                if (close == std::string_view::npos || close == 1 || close > 9)
                    throw ParseError(lineNo, "hex(type) needs a hex type code");
                op.type = parseHexNumber(t.substr(1, close - 1), lineNo, "hex(type)");
                t = t.substr(close + 1);
            }
            if (t.empty() || t.front() != ':') throw ParseError(lineNo, "expected ':' after hex");
            // The byte list, continued over following lines while a line ends with a backslash.
            std::string bytes(t.substr(1));
            while (!trim(bytes).empty() && trim(bytes).back() == '\\') {
                bytes = std::string(trim(bytes));
                bytes.pop_back();
                if (!in.next(&continued) || trim(continued).empty())
                    throw ParseError(lineNo, "continued hex data without its continuation");
                bytes += trim(continued);
            }
            std::string_view b = trim(bytes);
            while (!b.empty()) {
                std::size_t comma = b.find(',');
                std::string_view item = trim(b.substr(0, comma));
                if (item.size() != 2 || hexDigit(item[0]) < 0 || hexDigit(item[1]) < 0)
                    throw ParseError(lineNo,
                                     "hex data must be two-digit bytes separated by commas");
                op.data.push_back(
                    static_cast<std::uint8_t>(hexDigit(item[0]) * 16 + hexDigit(item[1])));
                if (comma == std::string_view::npos) break;
                b = b.substr(comma + 1);
                if (trim(b).empty()) throw ParseError(lineNo, "hex data ends with a comma");
            }
            if (op.type == 1 || op.type == 2 || op.type == 7) {
                if (unicode) {
                    op.data = fromUtf16le(op.data, &op.oddTail);
                } else {
                    std::string ansi = fromWindows1252(std::string_view(
                        reinterpret_cast<const char*>(op.data.data()), op.data.size()));
                    op.data.assign(ansi.begin(), ansi.end());
                }
            }
        } else {
            throw ParseError(lineNo, "expected \"text\", dword:, hex: or hex(type): data");
        }
        current->values.push_back(std::move(op));
    }
}

} // namespace

void applySections(Key& root, Root which, const std::vector<Section>& sections) {
    // A hive lists its keys depth first, each with its whole path: a walk starts below the parts
    // it shares with the walk before, so a deep tree is not walked from the root for every key.
    std::vector<Key*> walked; // walked[k]: the key of the previous walk's part k
    const std::vector<std::string>* walkedPath = nullptr;
    for (const Section& s : sections) {
        if (s.root != which) continue;
        if (s.eraseKey) {
            Key* parent = &root;
            for (std::size_t k = 0; parent && k + 1 < s.path.size(); ++k)
                parent = parent->find(s.path[k]);
            if (parent) parent->subkeys.erase(fold(s.path.back()));
            walked.clear();
            walkedPath = nullptr;
            continue;
        }
        std::size_t same = 0;
        if (walkedPath)
            while (same < walked.size() && same < s.path.size() &&
                   (*walkedPath)[same] == s.path[same])
                ++same;
        walked.resize(same);
        Key* key = same ? walked.back() : &root;
        for (std::size_t k = same; k < s.path.size(); ++k) {
            key = &key->child(s.path[k]);
            walked.push_back(key);
        }
        walkedPath = &s.path;
        for (const ValueOp& op : s.values) {
            if (op.erase)
                key->eraseValue(op.name);
            else
                key->setValue(Value{op.name, op.type, op.data, op.oddTail});
        }
    }
}

// ---- writing ----

namespace {

constexpr std::string_view kEol = "\r\n";

// Quoted with the escapes regedit writes.
void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

// A REG_SZ is written as "text" when that form gives back the same bytes.
bool plainString(const Value& v) {
    if (v.type != 1 || v.oddTail || v.data.empty() || v.data.back() != 0) return false;
    std::string_view s(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1);
    if (s.find('\0') != std::string_view::npos) return false;
    return isValidUtf8(s);
}

// Bytes as regedit lists them: lines of at most 80 columns, continued with a backslash.
void appendHex(std::string& out, std::size_t prefixLength, const std::vector<std::uint8_t>& data) {
    static const char* digits = "0123456789abcdef";
    std::size_t column = prefixLength;
    for (std::size_t k = 0; k < data.size(); ++k) {
        out += digits[data[k] >> 4];
        out += digits[data[k] & 15];
        column += 2;
        if (k + 1 < data.size()) {
            out += ',';
            ++column;
            if (column > 76) {
                out += '\\';
                out += kEol;
                out += "  ";
                column = 2;
            }
        }
    }
}

void appendValue(std::string& out, const Value& v) {
    std::size_t lineStart = out.size();
    if (v.name.empty())
        out += '@';
    else
        appendQuoted(out, v.name);
    out += '=';
    if (plainString(v)) {
        appendQuoted(
            out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    } else if (v.type == 4 && v.data.size() == 4) {
        char buf[16];
        std::uint32_t d = v.data[0] | v.data[1] << 8 | v.data[2] << 16 |
                          static_cast<std::uint32_t>(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        if (v.type == 3) {
            out += "hex:";
        } else {
            char buf[20];
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
        }
        bool text = v.type == 1 || v.type == 2 || v.type == 7;
        appendHex(out, out.size() - lineStart, text ? toUtf16le(v.data, v.oddTail) : v.data);
    }
    out += kEol;
}

} // namespace

std::string regFileText(const Key& top, const std::string& fullPath) {
    return regFileText(top, fullPath, nullptr);
}

std::string changeText(const std::vector<Section>& sections, Root r) {
    std::string out(kChangeBegin);
    out += kEol;
    for (const Section& s : sections) {
        out += s.eraseKey ? "[-" : "[";
        out += rootName(r);
        for (const auto& part : s.path) {
            out += '\\';
            out += part;
        }
        out += ']';
        out += kEol;
        for (const ValueOp& op : s.values) {
            if (op.erase) {
                if (op.name.empty())
                    out += '@';
                else
                    appendQuoted(out, op.name);
                out += "=-";
                out += kEol;
            } else {
                appendValue(out, Value{op.name, op.type, op.data, op.oddTail});
            }
        }
        out += kEol;
    }
    std::vector<std::uint8_t> wide = toUtf16le(std::vector<std::uint8_t>(out.begin(), out.end()));
    std::string text(wide.begin(), wide.end());
    const std::string end = std::string(kChangeEnd) + std::to_string(text.size()) +
                            std::string(kChangeEndTail) + std::string(kEol);
    wide = toUtf16le(std::vector<std::uint8_t>(end.begin(), end.end()));
    text.append(wide.begin(), wide.end());
    return text;
}

std::string regFileText(const Key& top, const std::string& fullPath,
                        std::vector<SectionSpan>* spans) {
    std::string header(kRegHeader);
    header += kEol;
    header += kEol;
    std::string file("\xFF\xFE");
    auto appendWide = [&](const std::string& narrow) {
        // Key paths make up most of a deep hive's text, and are mostly ASCII.
        if (std::all_of(narrow.begin(), narrow.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            const std::size_t at = file.size();
            file.resize(at + 2 * narrow.size(), '\0');
            for (std::size_t k = 0; k < narrow.size(); ++k) file[at + 2 * k] = narrow[k];
            return;
        }
        std::vector<std::uint8_t> wide =
            toUtf16le(std::vector<std::uint8_t>(narrow.begin(), narrow.end()));
        file.append(wide.begin(), wide.end());
    };
    appendWide(header);
    // Depth first with an explicit stack, children in name order, so no depth can exhaust the
    // stack; one path string grows and shrinks with the walk, so depth costs no copies. Each
    // section is converted on its own, so that its place in the file is known.
    std::vector<std::pair<const Key*, std::size_t>> work{{&top, 0}};
    std::vector<std::size_t> lengths; // the path's length at each depth
    std::string path = fullPath;
    std::string out;
    while (!work.empty()) {
        auto [key, depth] = work.back();
        work.pop_back();
        if (depth > 0) {
            path.resize(lengths[depth - 1]);
            path += '\\';
            path += key->name;
        }
        lengths.resize(depth);
        lengths.push_back(path.size());
        // Below Windows' depth limit (only hives of earlier versions reach there) a key that only
        // leads to others is left to be created by theirs, so a long chain is not written as
        // many ever longer lines.
        const bool implied = depth > kMaxKeyDepth && key->values.empty() && !key->subkeys.empty();
        if (!implied) {
            SectionSpan span{depth, key, file.size(), 0, 0, {}};
            out.clear();
            out += '[';
            out += path;
            out += ']';
            out += kEol;
            appendWide(out);
            span.headEnd = file.size();
            for (const Value& v : key->values) {
                out.clear();
                appendValue(out, v);
                appendWide(out);
                if (spans) span.valueEnds.push_back(file.size());
            }
            appendWide(std::string(kEol));
            span.end = file.size();
            if (spans) spans->push_back(std::move(span));
        }
        for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it)
            work.emplace_back(it->second.get(), depth + 1);
    }
    return file;
}

} // namespace registry::detail
