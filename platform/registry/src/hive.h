// SPDX-License-Identifier: MIT
// Inside the registry stand-in: the in-memory key tree and its .reg text form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace registry::detail {

// Windows compares registry names without regard to case; ASCII folding is what callers here need.
std::string fold(std::string_view s);
bool equalsFolded(std::string_view a, std::string_view b);

struct Value {
    std::string name;  // "" is the default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const Value&) const = default;
};

struct Key {
    std::string name;  // as created
    std::vector<Value> values;  // creation order
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name, so in case-insensitive order

    Key* find(std::string_view child);
    const Key* find(std::string_view child) const;
    Key& child(std::string_view child, bool* created = nullptr);  // finds or creates
    Value* findValue(std::string_view name);
    const Value* findValue(std::string_view name) const;
    void setValue(Value v);  // replaces the data of an existing value, keeping its name and place
    bool eraseValue(std::string_view name);
    std::unique_ptr<Key> clone() const;
};

enum class Root { LocalMachine, CurrentUser };
const char* rootName(Root r);  // "HKEY_LOCAL_MACHINE" / "HKEY_CURRENT_USER"
// Accepts HKLM, HKCU and the long names, any case.
bool parseRootName(std::string_view s, Root* out);

// Splits a key path at backslashes, ignoring one leading backslash and trailing backslashes.
// Fails on an empty component or one longer than 255 characters.
bool splitKeyPath(std::string_view path, std::vector<std::string>* parts);

// What a .reg text says, section by section, in order.
struct ValueOp {
    std::string name;
    bool erase = false;  // "name"=-
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};
struct Section {
    Root root = Root::LocalMachine;
    std::vector<std::string> path;
    bool eraseKey = false;  // [-KEY]
    std::vector<ValueOp> values;
};

struct ParseError : std::runtime_error {
    ParseError(int line_, const std::string& what) : std::runtime_error(what), line(line_) {}
    int line;
};

// Parses "Windows Registry Editor Version 5.00" (UTF-8 or UTF-16LE with BOM) or "REGEDIT4" text.
// allowErase: whether [-KEY] and "name"=- may appear (imports yes, hive files no).
std::vector<Section> parseRegText(std::string_view text, bool allowErase);

// Applies sections to a hive's root; sections of the other root are skipped.
void applySections(Key& root, Root which, const std::vector<Section>& sections);

// Writes the key (with its full path rootPrefix\...) and every key below it as .reg sections.
void writeRegSections(const Key& key, const std::string& fullPath, std::string& out);
inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

// Strings are UTF-8 in memory and UTF-16LE in hex(1)/hex(2)/hex(7) data, as regedit writes them.
// Bytes that are not UTF-8 travel as U+DC80..U+DCFF so that nothing is lost on the way back.
std::vector<std::uint8_t> toUtf16le(const std::vector<std::uint8_t>& narrow);
std::vector<std::uint8_t> fromUtf16le(const std::vector<std::uint8_t>& wide);
bool isValidUtf8(std::string_view s);

}  // namespace registry::detail
