// SPDX-License-Identifier: MIT
// Inside the registry stand-in: the in-memory key tree and its .reg text form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace registry::detail {

// Windows compares registry names as their upper-case forms, over all of Unicode (one character
// for one, as its upcase table maps them). fold gives the form names are compared and ordered by:
// ASCII letters in lower case (the order sub-keys have always had here), any other character
// mapped as Windows maps it; bytes that are not UTF-8 stand for themselves.
std::string fold(std::string_view s);
bool equalsFolded(std::string_view a, std::string_view b);

struct Value {
    std::string name; // "" is the default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    // String data whose UTF-16 form has an odd number of bytes: the last byte of data is that
    // lone last byte, not a character, and goes back out as it came.
    bool oddTail = false;
    bool operator==(const Value&) const = default;
};

struct Key {
    std::string name;          // as created
    std::vector<Value> values; // creation order; changed only through the members below
    std::map<std::string, std::unique_ptr<Key>>
        subkeys; // by folded name, so in case-insensitive order

    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key(); // frees the tree below without recursion

    Key* find(std::string_view child);
    const Key* find(std::string_view child) const;
    Key& child(std::string_view child, bool* created = nullptr); // finds or creates
    Value* findValue(std::string_view name);
    const Value* findValue(std::string_view name) const;
    void setValue(Value v); // replaces the data of an existing value, keeping its name and place
    bool eraseValue(std::string_view name);
    void clearValues();
    std::unique_ptr<Key> clone() const;

private:
    // Folded value name -> its place in values, so that a key of many values finds one at once.
    std::unordered_map<std::string, std::size_t> valueIndex_;
};

enum class Root { LocalMachine, CurrentUser, Users };
const char* rootName(Root r); // "HKEY_LOCAL_MACHINE" / "HKEY_CURRENT_USER" / "HKEY_USERS"

// A root key as a path names it: one of the hives, or a key inside one as Windows presents it
// (HKEY_CLASSES_ROOT is HKLM\Software\Classes, HKEY_CURRENT_CONFIG the current hardware
// profile under HKLM\SYSTEM).
struct RootName {
    Root root = Root::LocalMachine;
    const char* longName = "";
    std::vector<std::string> prefix; // the key inside the hive, none for a hive itself
};
// Accepts the short (HKLM, HKCU, HKCR, HKU, HKCC) and the long names, any case.
bool parseRootName(std::string_view s, RootName* out);
bool parseRootName(std::string_view s, Root* out); // a hive's own name only

// Windows' limits: a key lies at most 512 levels below its root, a key name has at most 255
// characters and a value name at most 16383 (characters as UTF-16 counts them).
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
std::size_t utf16Length(std::string_view utf8);

// Splits a key path at backslashes, ignoring one leading backslash and trailing backslashes.
// Fails on an empty component, a name with a line break or over the length limit, or a path over
// the depth limit, and then says why in *why (when given).
bool splitKeyPath(std::string_view path, std::vector<std::string>* parts,
                  std::string* why = nullptr, std::size_t maxDepth = kMaxKeyDepth);

// What a .reg text says, section by section, in order.
struct ValueOp {
    std::string name;
    bool erase = false; // "name"=-
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    bool oddTail = false;
};
struct Section {
    Root root = Root::LocalMachine;
    bool aliased = false;          // named through HKEY_CLASSES_ROOT or HKEY_CURRENT_CONFIG
    std::vector<std::string> path; // inside the hive (an alias's key included)
    bool eraseKey = false;         // [-KEY]
    std::vector<ValueOp> values;
    int line = 0;
};

struct ParseError : std::runtime_error {
    ParseError(int line_, const std::string& what) : std::runtime_error(what), line(line_) {}
    int line;
};

// Parses "Windows Registry Editor Version 5.00" text. Hive files may hold keys deeper than
// Windows allows (earlier versions could write them): they are read, and the caller refuses them. (UTF-16LE with BOM as regedit writes it,
// UTF-8 with or without BOM, or Windows-1252 when it is not UTF-8) or "REGEDIT4" text
// (Windows-1252, its string data too). Deletions ("name"=- and [-KEY]): in imports, and in a
// hive file only inside the changes appended to it (see kChangeBegin), whose sections are
// dropped when the text ends before a change's end line. Imports may also shorten dword: data
// as regedit accepts; a hive file is held to the form we write, so that a file cut short is
// refused instead of read in part.
enum class RegText { Import, Hive };
std::vector<Section> parseRegText(std::string_view text, RegText kind);
// The same, read from a file as it goes; a line longer than maxLine bytes is refused. When the
// file ends inside a change, *unfinished (if given) is set to the offset in the file where that
// change's first line begins.
std::vector<Section> parseRegFile(int fd, RegText kind, std::size_t maxLine,
                                  std::optional<std::uint64_t>* unfinished = nullptr);

// Applies sections to a hive's root; sections of the other root are skipped.
void applySections(Key& root, Root which, const std::vector<Section>& sections);

// The key (named by its full path, root included) and every key below it as a complete .reg
// file as regedit writes one: UTF-16LE with a byte order mark and CRLF line ends.
std::string regFileText(const Key& key, const std::string& fullPath);
// The same, and where each key's section lies in the file (byte offsets, end exclusive), in the
// order written: depth first, sub-keys in folded-name order.
struct SectionSpan {
    std::size_t depth = 0;
    const Key* key = nullptr;
    std::uint64_t start = 0, end = 0;
    std::uint64_t headEnd = 0;            // the end of the [key] line
    std::vector<std::uint64_t> valueEnds; // the end of each value's lines, in order
};
std::string regFileText(const Key& key, const std::string& fullPath,
                        std::vector<SectionSpan>* spans);
inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

// A hive is its text as written whole, then the changes appended to it since, each a block of
// .reg sections as regedit merges them (a key again, a value again overrides, "name"=- and
// [-KEY] delete) between two comment lines; the end line gives the block's length in bytes from
// the start of its first line to the start of the end line. A block without its end line (a
// writer stopped part way) is ignored.
inline constexpr std::string_view kChangeBegin = ";[change]";
inline constexpr std::string_view kChangeEnd = ";[end of change: ";
inline constexpr std::string_view kChangeEndTail = " bytes]";
// One block of sections (of root r) in UTF-16LE without byte order mark, ready to be appended.
std::string changeText(const std::vector<Section>& sections, Root r);

// Strings are UTF-8 in memory and UTF-16LE in hex(1)/hex(2)/hex(7) data, as regedit writes them.
// Bytes that are not UTF-8 travel as U+DC80..U+DCFF so that nothing is lost on the way back.
std::vector<std::uint8_t> toUtf16le(const std::vector<std::uint8_t>& narrow, bool oddTail = false);
// A lone surrogate comes out in the generalised UTF-8 form (ED A0..BF xx) and goes back as it came.
// oddTail (when given) tells whether the lone last byte of odd-length data was kept as it is.
std::vector<std::uint8_t> fromUtf16le(const std::vector<std::uint8_t>& wide,
                                      bool* oddTail = nullptr);
bool isValidUtf8(std::string_view s);
std::string fromWindows1252(std::string_view s);

} // namespace registry::detail
