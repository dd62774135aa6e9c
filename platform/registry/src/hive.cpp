// SPDX-License-Identifier: MIT
#include "hive.h"

#include <algorithm>
#include <cstdio>

namespace registry::detail {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string fold(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lower(c);
    return r;
}

bool equalsFolded(std::string_view a, std::string_view b) {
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
    for (auto& v : values)
        if (equalsFolded(v.name, n)) return &v;
    return nullptr;
}
const Value* Key::findValue(std::string_view n) const {
    return const_cast<Key*>(this)->findValue(n);
}

void Key::setValue(Value v) {
    if (Value* old = findValue(v.name)) {
        old->type = v.type;
        old->data = std::move(v.data);
    } else {
        values.push_back(std::move(v));
    }
}

bool Key::eraseValue(std::string_view n) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value& v) { return equalsFolded(v.name, n); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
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
        for (const auto& [f, sub] : from->subkeys) {
            auto& slot = to->subkeys[f];
            slot = std::make_unique<Key>();
            work.emplace_back(sub.get(), slot.get());
        }
    }
    return top;
}

const char* rootName(Root r) {
    return r == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

bool parseRootName(std::string_view s, Root* out) {
    if (equalsFolded(s, "HKLM") || equalsFolded(s, "HKEY_LOCAL_MACHINE")) {
        *out = Root::LocalMachine;
        return true;
    }
    if (equalsFolded(s, "HKCU") || equalsFolded(s, "HKEY_CURRENT_USER")) {
        *out = Root::CurrentUser;
        return true;
    }
    return false;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++units; // a character starts here (or a stray byte stands alone)
        if ((c & 0xF8) == 0xF0) ++units; // outside the basic plane: a surrogate pair
    }
    return units;
}

bool splitKeyPath(std::string_view path, std::vector<std::string>* parts, std::string* why) {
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
        if (parts->size() == kMaxKeyDepth)
            return refuse("key path deeper than " + std::to_string(kMaxKeyDepth) + " levels");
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

std::vector<std::uint8_t> toUtf16le(const std::vector<std::uint8_t>& narrow) {
    std::string_view s(reinterpret_cast<const char*>(narrow.data()), narrow.size());
    std::vector<std::uint8_t> out;
    out.reserve(narrow.size() * 2);
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = decodeUtf8(s, i, &cp);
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
    return out;
}

std::vector<std::uint8_t> fromUtf16le(const std::vector<std::uint8_t>& wide) {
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
    return out;
}

// ---- parsing ----

namespace {

struct Lines {
    std::vector<std::string_view> lines;
    explicit Lines(std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            std::string_view line = text.substr(
                start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.push_back(line);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
};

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

std::string convertUtf16Text(std::string_view text) {
    std::vector<std::uint8_t> wide(text.begin(), text.end());
    auto narrow = fromUtf16le(wide);
    return std::string(narrow.begin(), narrow.end());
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
// \r are the escapes regedit writes; any other backslash stands for itself.
bool readQuoted(std::string_view s, std::size_t* pos, std::string* out) {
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
        }
        out->push_back(c);
        ++i;
    }
    return false;
}

} // namespace

std::vector<Section> parseRegText(std::string_view text, RegText kind) {
    const bool allowErase = kind == RegText::Import;
    std::string converted;
    bool knownEncoding = true;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        converted = convertUtf16Text(text.substr(2));
        text = converted;
    } else if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    } else {
        knownEncoding = false;
    }
    Lines L(text);
    std::size_t n = L.lines.size();
    std::size_t i = 0;
    while (i < n && trim(L.lines[i]).empty()) ++i;
    if (i == n)
        throw ParseError(1, "empty file, expected the line \"" + std::string(kRegHeader) + "\"");
    std::string_view header = trim(L.lines[i]);
    bool unicode = header == kRegHeader;
    if (!unicode && header != "REGEDIT4")
        throw ParseError(static_cast<int>(i + 1),
                         "expected the line \"" + std::string(kRegHeader) + "\"");
    // REGEDIT4 files are in the ANSI code page; a version 5 file without a byte order mark is
    // UTF-8 when it can be (as earlier versions of this program wrote hives), else ANSI as well.
    if (!knownEncoding && (!unicode || !isValidUtf8(text))) {
        converted = fromWindows1252(text);
        return parseRegText("\xEF\xBB\xBF" + converted, kind);
    }
    ++i;
    std::vector<Section> sections;
    Section* current = nullptr;
    for (; i < n; ++i) {
        const int lineNo = static_cast<int>(i + 1);
        std::string_view line = trim(L.lines[i]);
        if (line.empty() || line.front() == ';') continue;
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
            if (!parseRootName(rootPart, &s.root))
                throw ParseError(lineNo, "unknown root key \"" + std::string(rootPart) + "\"");
            std::string why;
            if (bs != std::string_view::npos && !splitKeyPath(body.substr(bs), &s.path, &why))
                throw ParseError(lineNo, "invalid key path: " + why);
            if (s.eraseKey && s.path.empty())
                throw ParseError(lineNo, "a root key cannot be deleted");
            sections.push_back(std::move(s));
            current = &sections.back();
            continue;
        }
        if (!current) throw ParseError(lineNo, "value line before any key line");
        if (current->eraseKey) throw ParseError(lineNo, "value line in a key deletion");
        ValueOp op;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            if (!readQuoted(line, &pos, &op.name))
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
            if (!readQuoted(rest, &p, &s)) throw ParseError(lineNo, "string without closing quote");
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
                if (++i >= n || trim(L.lines[i]).empty())
                    throw ParseError(lineNo, "continued hex data without its continuation");
                bytes += trim(L.lines[i]);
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
                    op.data = fromUtf16le(op.data);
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
    return sections;
}

void applySections(Key& root, Root which, const std::vector<Section>& sections) {
    for (const Section& s : sections) {
        if (s.root != which) continue;
        if (s.eraseKey) {
            Key* parent = &root;
            for (std::size_t k = 0; parent && k + 1 < s.path.size(); ++k)
                parent = parent->find(s.path[k]);
            if (parent) parent->subkeys.erase(fold(s.path.back()));
            continue;
        }
        Key* key = &root;
        for (const auto& part : s.path) key = &key->child(part);
        for (const ValueOp& op : s.values) {
            if (op.erase)
                key->eraseValue(op.name);
            else
                key->setValue(Value{op.name, op.type, op.data});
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
    if (v.type != 1 || v.data.empty() || v.data.back() != 0) return false;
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
        appendHex(out, out.size() - lineStart, text ? toUtf16le(v.data) : v.data);
    }
    out += kEol;
}

} // namespace

std::string regFileText(const Key& top, const std::string& fullPath) {
    std::string out(kRegHeader);
    out += kEol;
    out += kEol;
    // Depth first with an explicit stack, children in name order, so no depth can exhaust the stack.
    std::vector<std::pair<const Key*, std::string>> work{{&top, fullPath}};
    while (!work.empty()) {
        auto [key, path] = std::move(work.back());
        work.pop_back();
        out += '[';
        out += path;
        out += ']';
        out += kEol;
        for (const Value& v : key->values) appendValue(out, v);
        out += kEol;
        for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it)
            work.emplace_back(it->second.get(), path + "\\" + it->second->name);
    }
    std::vector<std::uint8_t> wide = toUtf16le(std::vector<std::uint8_t>(out.begin(), out.end()));
    std::string file("\xFF\xFE");
    file.append(wide.begin(), wide.end());
    return file;
}

} // namespace registry::detail
