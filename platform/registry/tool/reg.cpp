// SPDX-License-Identifier: MIT
// reg: query and change the registry stand-in with the command syntax of Windows' reg.exe.
//   reg query KEY [/v NAME | /ve] [/s] [/f DATA [/k] [/d] [/c] [/e]] [/t TYPE] [/z] [/se SEP]
//   reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//   reg delete KEY [/v NAME | /ve | /va] [/f]
//   reg copy KEY1 KEY2 [/s] [/f]
//   reg export KEY FILE [/y]
//   reg import FILE
// Exit code 0 on success, 1 on failure with a one-line error on stderr.
#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <map>
#include <set>
#include <tuple>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "registry/registry.h"
#include "store.h"

using namespace registry;
using registry::detail::Key;
using registry::detail::Root;
using registry::detail::Value;

namespace {

// Exception that carries the one-line error message: fail throws it, and main catches it, prints
// it after "ERROR: " on stderr and exits with 1.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) {
    throw Failure{message};
}

// The one message for every key or value that does not exist, whether a lookup, a walk or a change
// is what missed it.
const char* kNotFound = "The system was unable to find the specified registry key or value.";

// Turns a registry return code into the message shown to the user, using RegLastErrorText for the
// text of the failure that was seen last.
std::string registryMessage(LONG rc) {
    // Read before the switch so that every branch can use it; for ERROR_BADDB and ERROR_CANTWRITE
    // it is returned even when empty, and other codes fall back to "registry error N" only when it
    // is empty.
    std::string detail = RegLastErrorText();
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        return kNotFound;
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_BADDB:
    case ERROR_CANTWRITE:
        return detail;
    default:
        return detail.empty() ? "registry error " + std::to_string(rc) : detail;
    }
}

// A key name parsed once: the root it lies under, its name for display, and the full path inside
// the hive, which starts with the parts the root's name implies.
struct KeyName {
    Root root;
    std::string displayRoot;       // the root as messages and listings name it
    // findKey skips these parts when it builds the shown name, because displayRoot already names
    // them.
    std::size_t prefixLength = 0;  // leading parts of path that the root name stands for
    std::vector<std::string> path; // inside the hive
    std::string typed;             // as the user typed it
};

// deep: the path may go below Windows' depth limit, so that a key left there by an earlier
// version can be deleted.
KeyName parseKey(const std::string& text, bool deep = false) {
    // The part before the first backslash is the root; without a backslash, substr(0, npos) makes
    // the whole text the root and the path inside the root empty.
    KeyName k;
    k.typed = text;
    std::size_t bs = text.find('\\');
    detail::RootName root;
    if (!detail::parseRootName(text.substr(0, bs), &root)) fail("Invalid key name.");
    k.root = root.root;
    k.displayRoot = root.longName;
    const std::string sub = bs == std::string::npos ? std::string() : text.substr(bs + 1);
    // Windows takes one trailing backslash but refuses "ROOT\" and a path ending in two.
    if (bs != std::string::npos &&
        (sub.empty() || text.size() < 2 || text.compare(text.size() - 2, 2, "\\\\") == 0))
        fail("Invalid key name.");
    std::string why;
    std::vector<std::string> parts;
    // The depth limit covers the whole path, so the parts the root implies use some of it; with
    // deep set, no limit applies.
    const std::size_t limit = deep ? std::size_t(-1) : detail::kMaxKeyDepth - root.prefix.size();
    if (!detail::splitKeyPath(sub, &parts, &why, limit)) fail("Invalid key name: " + why + ".");
    k.prefixLength = root.prefix.size();
    k.path = root.prefix;
    k.path.insert(k.path.end(), parts.begin(), parts.end());
    return k;
}

// Switches as parsed. The has* flags tell a switch that was given an empty value apart from one
// that was not given at all, e.g. /d "" against no /d.
struct Options {
    std::string command;
    std::vector<std::string> positional;
    bool hasV = false, ve = false, va = false, s = false, f = false, y = false, help = false;
    std::string v, t, d, separator, pattern, outputSeparator;
    bool hasT = false, hasD = false, hasSeparator = false, hasPattern = false;
    bool keysOnly = false, dataOnly = false, caseSensitive = false, exact = false, numeric = false;
    bool hasOutputSeparator = false;
};

// add takes /s with a separator, query and copy take it alone, for "recurse"; query's /f is a
// search pattern, elsewhere /f means "do not ask".
Options parseOptions(const std::string& command, int argc, char** argv, int first) {
    // Switches are matched by their folded name without the leading / or -, so "/V" and "-v" are
    // the same switch, and seen counts them together.
    Options o;
    o.command = command;
    std::map<std::string, int> seen;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        std::string low = detail::fold(a);
        // Takes the next argument as this switch's value and moves past it; when the switch is the
        // last argument, this fails.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail("Invalid syntax: " + a + " needs a value.");
            return argv[++i];
        };
        // Only the known switches are switches: on Linux a file name may start with a slash.
        std::string name =
            low.size() >= 2 && (low[0] == '/' || low[0] == '-') ? low.substr(1) : std::string();
        auto once = [&] {
            if (++seen[name] > 1) fail("Invalid syntax: " + a + " is given more than once.");
        };
        const bool query = command == "query";
        // Help is recorded but not acted on here; the checks after the loop are skipped for it.
        if (name == "?") {
            o.help = true;
        } else if (name == "reg:32" || name == "reg:64") {
            // One registry view: there is no 32-bit program here to redirect.
            once();
        } else if (name == "v") {
            once();
            o.hasV = true, o.v = next();
        } else if (name == "ve") {
            once();
            o.ve = true;
        } else if (name == "va" && command == "delete") {
            once();
            o.va = true;
        } else if (name == "s" && command == "add") {
            once();
            o.hasSeparator = true, o.separator = next();
        } else if (name == "s") {
            once();
            o.s = true;
        } else if (name == "f" && query) {
            once();
            o.hasPattern = true, o.pattern = next();
        } else if (name == "f") {
            once();
            o.f = true;
        } else if (name == "y") {
            once();
            o.y = true;
        } else if (name == "t") {
            once();
            o.hasT = true, o.t = next();
        } else if (name == "d" && query) {
            once();
            o.dataOnly = true;
        } else if (name == "d") {
            once();
            o.hasD = true, o.d = next();
        } else if (query && name == "k") {
            once();
            o.keysOnly = true;
        } else if (query && name == "c") {
            once();
            o.caseSensitive = true;
        } else if (query && name == "e") {
            once();
            o.exact = true;
        } else if (query && name == "z") {
            once();
            o.numeric = true;
        } else if (query && name == "se") {
            once();
            o.hasOutputSeparator = true, o.outputSeparator = next();
        } else if (low.size() >= 2 && low[0] == '-') {
            fail("Invalid syntax: unknown option " + a + ".");
        } else {
            o.positional.push_back(a);
        }
    }
    if (o.help) return o;
    // The bools add as 0 or 1, so a sum above 1 means at least two of them were given.
    if (o.hasV + o.ve + o.va > 1) fail("Invalid syntax: /v, /ve and /va exclude each other.");
    if (o.keysOnly && o.dataOnly) fail("Invalid syntax: /k and /d exclude each other.");
    // The search modifiers only make sense with a pattern to search for.
    if ((o.keysOnly || o.dataOnly || o.caseSensitive || o.exact) && !o.hasPattern)
        fail("Invalid syntax: /k, /d, /c and /e need /f.");
    if (o.hasOutputSeparator && o.outputSeparator.size() != 1)
        fail("Invalid syntax: /se takes one character.");
    return o;
}

// Answering no is the user's choice, not a failure: the command stops and exits 0.
struct Cancelled {};

// Asks on stdout and reads one line from stdin; after case folding, only "y" or "yes" counts as
// yes, and any other answer is no.
bool confirm(const std::string& question) {
    std::cout << question << " " << std::flush;
    std::string answer;
    // No answer at all is no choice: the command fails rather than guess.
    if (!std::getline(std::cin, answer)) {
        // The newline ends the question line before the error goes to stderr.
        std::cout << "\n";
        fail("The operation was canceled: no answer was given.");
    }
    answer = detail::fold(answer);
    return answer == "y" || answer == "yes";
}

// The names are indexed by the type's number, 0 to 11; typeFilter depends on this order when it
// maps names back to numbers.
const char* typeName(DWORD type) {
    static const char* names[] = {"REG_NONE",
                                  "REG_SZ",
                                  "REG_EXPAND_SZ",
                                  "REG_BINARY",
                                  "REG_DWORD",
                                  "REG_DWORD_BIG_ENDIAN",
                                  "REG_LINK",
                                  "REG_MULTI_SZ",
                                  "REG_RESOURCE_LIST",
                                  "REG_FULL_RESOURCE_DESCRIPTOR",
                                  "REG_RESOURCE_REQUIREMENTS_LIST",
                                  "REG_QWORD"};
    // For an unknown type the result is nullptr, and printValue then shows it as REG_0x followed
    // by the number in hex.
    return type < 12 ? names[type] : nullptr;
}

// Upper-case hex with no separators, two digits per byte; buf holds the two digits and the
// terminating zero.
std::string hexBytes(const std::vector<std::uint8_t>& data) {
    std::string out;
    char buf[4];
    for (auto b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

// Reads the bytes with the first one least significant: {0x78,0x56,0x34,0x12} gives 0x12345678.
// Any length up to 8 bytes fits.
std::uint64_t littleEndian(const std::vector<std::uint8_t>& data) {
    std::uint64_t v = 0;
    for (std::size_t k = data.size(); k-- > 0;) v = v << 8 | data[k];
    return v;
}

// The data as query shows it. Data of the wrong size for its type, and all other types, are shown
// as hex bytes.
std::string formatData(const Value& v, const std::string& separator = "\\0") {
    std::string text(v.data.begin(), v.data.end());
    char buf[32];
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // A string ends at its first zero byte, or at the end of the data when it has none.
        return text.substr(0, text.find('\0'));
    case REG_MULTI_SZ: {
        std::string out;
        std::size_t start = 0;
        // Joins the strings of a REG_MULTI_SZ with separator and stops at the first empty string,
        // which marks the end of the list. Bytes "a\0b\0\0" shown with "\\0" become a\0b.
        while (start < text.size() && text[start] != '\0') {
            std::size_t end = text.find('\0', start);
            if (start > 0) out += separator;
            out += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        // REG_DWORD_BIG_ENDIAN is read in the same byte order as REG_DWORD, the order encodeData
        // writes it in. A size other than 4 falls through to hex.
        if (v.data.size() != 4) break;
        std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(littleEndian(v.data)));
        return buf;
    case REG_QWORD:
        if (v.data.size() != 8) break;
        std::snprintf(buf, sizeof buf, "0x%llx",
                      static_cast<unsigned long long>(littleEndian(v.data)));
        return buf;
    default:
        break;
    }
    return hexBytes(v.data);
}

// How printValue shows data; query fills it from /se and /z.
struct Display {
    std::string separator = "\\0"; // between the strings of a REG_MULTI_SZ
    bool numeric = false;          // the type's number after its name
};

// One line per value: four spaces, the name ("(Default)" for the empty name), the type and the
// data, each separated by four spaces.
void printValue(const Value& v, const Display& how = {}) {
    // 48 bytes hold the longest name from typeName, its number in parentheses and the terminating
    // zero.
    char type[48];
    const char* name = typeName(v.type);
    if (!name)
        std::snprintf(type, sizeof type, "REG_0x%X", static_cast<unsigned>(v.type));
    else if (how.numeric)
        std::snprintf(type, sizeof type, "%s (%u)", name, static_cast<unsigned>(v.type));
    else
        std::snprintf(type, sizeof type, "%s", name);
    std::cout << "    " << (v.name.empty() ? "(Default)" : v.name) << "    " << type << "    "
              << formatData(v, how.separator) << "\n";
}

// A hive's warning goes to stderr at most once per process for each root, however many reads and
// writes touch that hive.
void printWarning(Root root) {
    static bool printed[3] = {};
    const std::string w = detail::hiveWarning(root);
    if (!w.empty() && !printed[static_cast<int>(root)]) {
        printed[static_cast<int>(root)] = true;
        std::cerr << "WARNING: " << w << "\n";
    }
}

// The whole hive as it is read now; a read failure ends the command, using the store's own message
// when it gives one.
std::shared_ptr<const Key> snapshot(Root root) {
    std::shared_ptr<const Key> hive;
    std::string message;
    LONG rc = detail::readHive(root, &hive, &message);
    if (rc != ERROR_SUCCESS) fail(message.empty() ? registryMessage(rc) : message);
    printWarning(root);
    return hive;
}

// The key k names with its values and the names of its sub-keys: through the hive's index when
// it has one for the file as it is, so that one key costs what it holds, not what the hive holds.
// With a value's name, only that value is read.
std::shared_ptr<const Key> snapshotKey(const KeyName& k, const std::string* valueName = nullptr) {
    // A partial tree that holds only what the key needs.
    std::shared_ptr<const Key> partial;
    const LONG rc = detail::readHiveKey(k.root, k.path, &partial, valueName);
    if (rc == ERROR_SUCCESS) return partial;
    // The key is not there: an empty tree makes findKey report that nothing is found along the
    // path.
    if (rc == ERROR_FILE_NOT_FOUND) return std::make_shared<const Key>();
    // On any other failure the whole hive is read instead; if that fails as well, snapshot reports
    // the error.
    return snapshot(k.root);
}

// Walks k.path down from the hive's top; nullptr when a part is missing. display gets the key's
// name with the stored spelling of each part, not the spelling the user typed.
const Key* findKey(const Key* hive, const KeyName& k, std::string* display) {
    *display = k.displayRoot;
    const Key* key = hive;
    for (std::size_t i = 0; i < k.path.size(); ++i) {
        key = key->find(k.path[i]);
        if (!key) return nullptr;
        if (i >= k.prefixLength) *display += "\\" + key->name;
    }
    return key;
}

// Visits key and, when recurse is set, every key below it, depth first in name order, with an
// explicit stack so that no depth can exhaust the call stack.
template <class F>
void forEachKey(const Key& top, const std::string& display, bool recurse, F visit) {
    // Each entry carries the path shown for its key, so every key is printed under its full name.
    std::vector<std::pair<const Key*, std::string>> work{{&top, display}};
    while (!work.empty()) {
        auto [key, path] = std::move(work.back());
        work.pop_back();
        visit(*key, path);
        // Without recursion only top is visited, and its sub-keys are never pushed.
        if (!recurse) return;
        // The sub-keys are pushed in reverse, so the one first in name order is popped and visited
        // first.
        for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it)
            work.emplace_back(it->second.get(), path + "\\" + it->second->name);
    }
}

// Which value types /t names: one type, or several separated by commas.
std::vector<DWORD> typeFilter(const std::string& text) {
    // Each piece between commas must match a type name after case folding, or the alias
    // reg_dword_little_endian. An empty piece, as in "REG_SZ," or "", is an invalid type.
    std::vector<DWORD> types;
    std::size_t start = 0;
    while (start <= text.size()) {
        // When there is no comma, comma - start is huge, so substr takes the rest of the text.
        std::size_t comma = text.find(',', start);
        const std::string one = detail::fold(text.substr(start, comma - start));
        bool known = false;
        for (DWORD t = 0; t < 12; ++t)
            if (one == detail::fold(typeName(t))) types.push_back(t), known = true;
        if (one == "reg_dword_little_endian") types.push_back(REG_DWORD), known = true;
        if (!known) fail("Invalid type: " + text.substr(start, comma - start) + ".");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return types;
}

// reg query with /f or /t: the keys, value names and data that match, then a count.
int search(const Options& o, const Key& top, const std::string& display, const Display& how) {
    // With /t alone the pattern is "*", which matches everything, so every value of the given
    // types is listed.
    const std::string pattern = o.hasPattern ? o.pattern : "*";
    const std::vector<DWORD> types = o.hasT ? typeFilter(o.t) : std::vector<DWORD>{};
    auto matches = [&](const std::string& text) {
        if (pattern == "*") return true;
        const std::string a = o.caseSensitive ? text : detail::fold(text);
        const std::string b = o.caseSensitive ? pattern : detail::fold(pattern);
        // /e asks for the whole text to be equal; otherwise the pattern may appear anywhere in the
        // text.
        return o.exact ? a == b : a.find(b) != std::string::npos;
    };
    int found = 0;
    auto visit = [&](const Key& key, const std::string& path, bool isTop) {
        // A key's own name is a match when names are searched and no type narrows the search.
        if (!isTop && !o.dataOnly && types.empty() && o.hasPattern && matches(key.name)) {
            std::cout << "\n" << path << "\n";
            ++found;
        }
        // Without /s the keys below are searched by name only.
        if (o.keysOnly || (!isTop && !o.s)) return;
        bool header = false;
        for (const Value& v : key.values) {
            if (!types.empty() && std::find(types.begin(), types.end(), v.type) == types.end())
                continue;
            // A value matches on its name (unless /d is given) or on its data shown as query would
            // show it, with the chosen separator for REG_MULTI_SZ.
            const bool hit = (!o.dataOnly && matches(v.name.empty() ? "(Default)" : v.name)) ||
                             matches(formatData(v, how.separator));
            if (!hit) continue;
            // The key's path is printed once, before its first matching value; a key with no
            // matching value prints nothing here.
            if (!header) std::cout << "\n" << path << "\n";
            header = true;
            printValue(v, how);
            ++found;
        }
    };
    // The third field marks the top key. Without /s, only the top pushes its sub-keys, so the
    // search goes one level down for names.
    std::vector<std::tuple<const Key*, std::string, bool>> work{{&top, display, true}};
    while (!work.empty()) {
        auto [key, path, isTop] = std::move(work.back());
        work.pop_back();
        visit(*key, path, isTop);
        if (!isTop && !o.s) continue;
        for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it)
            work.emplace_back(it->second.get(), path + "\\" + it->second->name, false);
    }
    std::cout << "End of search: " << found << " match(es) found.\n";
    return 0;
}

// Without /s, /f or /t only one key is read, and with /v or /ve only one value of it; a search or
// /s needs every key below, so the whole hive is read.
int query(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg query KEY [/v NAME | /ve] [/s]");
    KeyName k = parseKey(o.positional[0]);
    const bool wholeTree = o.s || o.hasPattern || o.hasT;
    const std::string wanted = o.ve ? std::string() : o.v;
    auto hive = wholeTree ? snapshot(k.root) : snapshotKey(k, o.hasV || o.ve ? &wanted : nullptr);
    std::string display;
    const Key* key = findKey(hive.get(), k, &display);
    if (!key) fail(kNotFound);
    Display how;
    if (o.hasOutputSeparator) how.separator = o.outputSeparator;
    how.numeric = o.numeric;
    if (o.hasPattern || o.hasT) {
        // This check comes after the key lookup, so a missing key is reported before the syntax
        // conflict.
        if (o.hasV || o.ve) fail("Invalid syntax: /v and /ve do not go with /f or /t.");
        return search(o, *key, display, how);
    }
    if (o.hasV || o.ve) {
        std::string name = o.ve ? "" : o.v;
        int found = 0;
        // With /s the value is looked for in every key below as well, and each key that has it is
        // listed.
        forEachKey(*key, display, o.s, [&](const Key& each, const std::string& path) {
            if (const Value* v = each.findValue(name)) {
                std::cout << "\n" << path << "\n";
                printValue(*v, how);
                ++found;
            }
        });
        if (o.s) {
            std::cout << "End of search: " << found << " match(es) found.\n";
            return 0;
        }
        // A missing default value is shown as not set rather than as an error, while a named value
        // that is missing is an error.
        if (!found) {
            if (!o.ve) fail(kNotFound);
            std::cout << "\n" << display << "\n    (Default)    REG_SZ    (value not set)\n";
        }
        std::cout << "\n";
        return 0;
    }
    forEachKey(*key, display, o.s, [&](const Key& each, const std::string& path) {
        std::cout << "\n" << path << "\n";
        for (const Value& v : each.values) printValue(v, how);
    });
    // Without /s, the values are followed by the full names of the direct sub-keys, each on its
    // own line.
    if (!o.s) {
        if (!key->subkeys.empty()) std::cout << "\n";
        for (const auto& [f, sub] : key->subkeys) std::cout << display << "\\" << sub->name << "\n";
        std::cout << "\n";
    }
    return 0;
}

// A number as Windows' reg reads /d: hexadecimal after 0x, otherwise decimal (a leading zero
// does not make it octal); an empty /d is 0.
bool parseNumber(const std::string& s, std::uint64_t max, std::uint64_t* out) {
    // Worked example: "0x1F" has base 16 and gives 31, while "010" is decimal and gives 10.
    std::size_t i = 0;
    int base = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        i = 2;
        if (i == s.size()) return false;
    } else {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i < s.size() && s[i] == '+') ++i;
        if (i == s.size()) return s.empty(); // "" is 0; " " or "+" are not numbers
    }
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int digit = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                    : base == 16 && std::isxdigit(static_cast<unsigned char>(s[i]))
                        ? std::tolower(static_cast<unsigned char>(s[i])) - 'a' + 10
                        : -1;
        // Refuses a value before it passes max. With max 0xFFFFFFFF and "4294967296", at the last
        // digit v is 429496729, and (4294967295 - 6) / 10 is 429496728, so it is refused.
        if (digit < 0 ||
            v > (max - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
            return false;
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    *out = v;
    return true;
}

// REG_MULTI_SZ data: items between separators; one separator at the end is allowed, two in a row
// are not; "" is the empty list and a lone separator the list of one empty string.
std::vector<std::uint8_t> multiString(const std::string& d, const std::string& separator) {
    // Worked examples with separator "\\0": "a\\0b" gives a 0 b 0 0, "a\\0" gives a 0 0, "" gives
    // 0, and "\\0" gives 0 0.
    std::vector<std::uint8_t> data;
    if (!d.empty()) {
        std::size_t start = 0;
        while (true) {
            std::size_t sep = d.find(separator, start);
            std::string item =
                d.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            // An empty first item is allowed, since it is how a lone separator gives one empty
            // string; an empty item later means two separators in a row.
            if (item.empty() && start > 0) fail("Invalid data for REG_MULTI_SZ: an empty item.");
            data.insert(data.end(), item.begin(), item.end());
            data.push_back(0);
            if (sep == std::string::npos) break;
            start = sep + separator.size();
            if (start == d.size()) break; // a closing separator
        }
    }
    // The last zero ends the list after the zero of its last string.
    data.push_back(0);
    return data;
}

struct TypedData {
    DWORD type = REG_SZ;
    std::vector<std::uint8_t> data;
};

// Turns /t and /d into the bytes that are stored. Without /t the type is REG_SZ; type names are
// compared after case folding.
TypedData encodeData(const Options& o) {
    const std::string type = o.hasT ? o.t : "REG_SZ";
    const std::string t = detail::fold(type);
    const std::string& d = o.d;
    TypedData out;
    auto& data = out.data;
    // A string value is stored with its terminating zero byte.
    auto text = [&](const std::string& s) {
        data.assign(s.begin(), s.end());
        data.push_back(0);
    };
    // This check runs before the type is looked at, so a bad /s fails even when the type is not
    // REG_MULTI_SZ.
    if (o.hasSeparator && (o.separator.size() != 1))
        fail("Invalid syntax: /s takes one character.");
    if (t == "reg_sz" || t == "reg_expand_sz") {
        out.type = t == "reg_sz" ? REG_SZ : REG_EXPAND_SZ;
        text(d);
    } else if (t == "reg_multi_sz") {
        out.type = REG_MULTI_SZ;
        data = multiString(d, o.hasSeparator ? o.separator : std::string("\\0"));
    } else if (t == "reg_dword" || t == "reg_dword_little_endian" || t == "reg_dword_big_endian" ||
               t == "reg_qword") {
        const bool qword = t == "reg_qword";
        out.type = qword                         ? REG_QWORD
                   : t == "reg_dword_big_endian" ? REG_DWORD_BIG_ENDIAN
                                                 : REG_DWORD;
        std::uint64_t v = 0;
        if (!o.hasD) fail("Invalid syntax: " + type + " needs /d.");
        // A QWORD may be negative, stored in two's complement as Windows' reg stores it.
        const bool negative = qword && d.size() > 1 && d[0] == '-' && d[1] != '-' && d[1] != '+';
        // A negative value may be at most 2^63 and only in decimal: "-9223372036854775808" is
        // allowed, and "-0x1" is refused.
        if (!parseNumber(negative ? d.substr(1) : d,
                         qword ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull, &v) ||
            (negative && (d.compare(1, 2, "0x") == 0 || v > (std::uint64_t{1} << 63))))
            fail("Invalid data for " + type + ": " + d);
        // Two's complement: "-1" parses as 1, and ~1 + 1 is 0xFFFFFFFFFFFFFFFF.
        if (negative) v = ~v + 1;
        // Windows' reg stores the big-endian type in the machine's order too.
        for (int k = 0; k < (qword ? 8 : 4); ++k)
            data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    } else if (t == "reg_binary") {
        out.type = REG_BINARY;
        // An odd count of digits reads as if a 0 led them.
        const std::string digits = d.size() % 2 ? "0" + d : d;
        // Worked example: "ABC" becomes "0ABC", which gives the bytes 0x0A and 0xBC. Any character
        // that is not a hex digit refuses the whole data.
        for (std::size_t k = 0; k < digits.size(); k += 2) {
            int hi = std::isxdigit(static_cast<unsigned char>(digits[k]))
                         ? std::stoi(digits.substr(k, 1), nullptr, 16)
                         : -1;
            int lo = std::isxdigit(static_cast<unsigned char>(digits[k + 1]))
                         ? std::stoi(digits.substr(k + 1, 1), nullptr, 16)
                         : -1;
            if (hi < 0 || lo < 0) fail("Invalid data for " + type + ": " + d);
            data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    } else if (t == "reg_none") {
        // Windows keeps the text, in UTF-16 with its terminating zero, as the value's bytes.
        out.type = REG_NONE;
        // The text's bytes become UTF-16LE, and the two zero bytes that follow are the terminating
        // zero.
        std::vector<std::uint8_t> narrow(d.begin(), d.end());
        data = detail::toUtf16le(narrow);
        data.push_back(0);
        data.push_back(0);
    } else {
        fail("Invalid type: " + type + ".");
    }
    return out;
}

// Runs change on the key under the hive lock; nothing is written when it fails.
// With a scope (what the change reads and changes), a small change is appended to the hive.
void changeKey(const KeyName& k, bool create, const std::function<LONG(Key&)>& change,
               std::size_t depth = std::size_t(-1), const detail::Scope* scope = nullptr) {
    // The callback walks k.path, or only its first depth parts, to the key it changes. With create
    // set, missing keys on the way are made; otherwise a missing one ends the change with
    // ERROR_FILE_NOT_FOUND.
    std::string message;
    LONG rc = detail::modifyHive(
        k.root,
        [&](Key& root, bool* changed) {
            Key* key = &root;
            for (std::size_t i = 0; key && i < std::min(depth, k.path.size()); ++i)
                key = create ? &key->child(k.path[i]) : key->find(k.path[i]);
            if (!key) return ERROR_FILE_NOT_FOUND;
            // *changed is set only when change succeeds.
            LONG r = change(*key);
            *changed = r == ERROR_SUCCESS;
            return r;
        },
        &message, scope);
    // The warning is printed after the change whether it succeeded or not.
    printWarning(k.root);
    if (rc != ERROR_SUCCESS)
        fail(rc == ERROR_FILE_NOT_FOUND ? kNotFound
             : message.empty()          ? registryMessage(rc)
                                        : message);
}

int add(const Options& o) {
    if (o.positional.size() != 1)
        fail("Invalid syntax: reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]");
    KeyName k = parseKey(o.positional[0]);
    // Without /v the value is the key's default one: "reg add KEY" alone sets it to "".
    const std::string name = o.hasV ? o.v : "";
    if (detail::utf16Length(name) > detail::kMaxValueNameLength)
        fail("Invalid syntax: the value name is too long.");
    // The data is checked before anything else is read or asked, so bad data fails with no
    // question and no change.
    const TypedData value = encodeData(o);
    if (!o.f) {
        // Only the one value is read to see whether it exists; a missing key means there is
        // nothing to overwrite.
        auto hive = snapshotKey(k, &name);
        std::string display;
        const Key* key = findKey(hive.get(), k, &display);
        if (key && key->findValue(name) &&
            !confirm("Value " + (name.empty() ? std::string("(Default)") : name) +
                     " exists, overwrite(Yes/No)?"))
            throw Cancelled{};
    }
    // The key and its value are written in one change, so a failure leaves no new key behind.
    const detail::Scope scope{k.path, detail::Scope::Values::One, name};
    // create is true: the key and every missing key above it are made by the same change that sets
    // the value.
    changeKey(
        k, true,
        [&](Key& key) {
            key.setValue(Value{name, value.type, value.data});
            return ERROR_SUCCESS;
        },
        std::size_t(-1), &scope);
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int remove(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg delete KEY [/v NAME | /ve | /va] [/f]");
    // Deleting a whole key uses a deep parse, so a key below the depth limit can be named and
    // removed.
    const bool wholeKey = !(o.hasV || o.ve || o.va);
    KeyName k = parseKey(o.positional[0], wholeKey);
    const std::string wanted = o.ve ? std::string() : o.v;
    // Reads the key, and with /v or /ve only the one value, so that a missing key or value fails
    // before any question is asked.
    auto hive = snapshotKey(k, o.hasV || o.ve ? &wanted : nullptr);
    std::string display;
    const Key* current = findKey(hive.get(), k, &display);
    if (!current) fail(kNotFound);
    if (o.hasV || o.ve) {
        std::string name = o.ve ? "" : o.v;
        if (!current->findValue(name)) fail(kNotFound);
        if (!o.f && !confirm("Delete the registry value " +
                             (o.ve ? std::string("(Default)") : name) + " (Yes/No)?"))
            throw Cancelled{};
        const detail::Scope scope{k.path, detail::Scope::Values::One, name};
        changeKey(
            k, false,
            [&](Key& key) { return key.eraseValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; },
            std::size_t(-1), &scope);
    } else if (o.va) {
        if (!o.f &&
            !confirm("Delete all values under the registry key " + o.positional[0] + " (Yes/No)?"))
            throw Cancelled{};
        // All values go and the sub-keys stay.
        const detail::Scope scope{k.path, detail::Scope::Values::All, {}};
        changeKey(
            k, false,
            [&](Key& key) {
                key.clearValues();
                return ERROR_SUCCESS;
            },
            std::size_t(-1), &scope);
    } else {
        // A path with no parts past the root's prefix is the root itself.
        if (k.path.size() == k.prefixLength) fail("A root key cannot be deleted.");
        if (!o.f &&
            !confirm("Permanently delete the registry key " + o.positional[0] + " (Yes/No)?"))
            throw Cancelled{};
        // The key is removed from its parent, which is reached by walking all but the last part
        // (depth k.path.size() - 1); the parent's sub-key map is erased by the folded last name.
        const std::string last = detail::fold(k.path.back());
        const detail::Scope scope{k.path, detail::Scope::Values::None, {}};
        changeKey(
            k, false,
            [&](Key& parent) {
                return parent.subkeys.erase(last) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
            },
            k.path.size() - 1, &scope);
    }
    std::cout << "The operation completed successfully.\n";
    return 0;
}

// Copies the values of from into to, and with recurse every key below from as well; skip says
// which values of to are kept.
void copyInto(const Key& from, Key& to, bool recurse,
              const std::function<bool(const std::string& path, const Value&)>& keep) {
    // Each entry pairs a source key, the key it is copied into, and its path relative to from (""
    // for from itself), which keep uses to tell values apart across keys.
    std::vector<std::tuple<const Key*, Key*, std::string>> work{{&from, &to, ""}};
    while (!work.empty()) {
        auto [source, target, path] = work.back();
        work.pop_back();
        for (const Value& v : source->values)
            if (!target->findValue(v.name) || !keep(path, v)) target->setValue(v);
        if (!recurse) continue;
        for (const auto& [f, sub] : source->subkeys)
            work.emplace_back(sub.get(), &target->child(sub->name), path + "\\" + sub->name);
    }
}

int copy(const Options& o) {
    if (o.positional.size() != 2) fail("Invalid syntax: reg copy KEY1 KEY2 [/s] [/f]");
    // Both names are parsed before anything is read, so a bad second name fails as early as a bad
    // first one.
    KeyName from = parseKey(o.positional[0]), to = parseKey(o.positional[1]);
    auto sourceHive = snapshot(from.root);
    std::string display;
    const Key* found = findKey(sourceHive.get(), from, &display);
    if (!found) fail(kNotFound);
    // The source as it is now, so that copying a key into itself ends.
    std::shared_ptr<const Key> source = found->clone();
    // With /s, copying HKCU\A into HKCU\A\B is refused. Copying a key onto itself, or into a key
    // below it without /s, is allowed.
    if (from.root == to.root && o.s) {
        const std::size_t n = std::min(from.path.size(), to.path.size());
        bool inside = to.path.size() >= from.path.size();
        for (std::size_t i = 0; i < n && inside; ++i)
            inside = detail::equalsFolded(from.path[i], to.path[i]);
        if (inside && to.path.size() > from.path.size())
            fail("Invalid syntax: a key cannot be copied into a key below itself.");
    }
    // The answers are asked for before anything is written.
    std::set<std::pair<std::string, std::string>> kept;
    if (!o.f) {
        auto targetHive = snapshot(to.root);
        std::string targetDisplay;
        if (const Key* existing = findKey(targetHive.get(), to, &targetDisplay)) {
            // A dry run on a clone asks once for each value that would be overwritten, in the same
            // order as the real copy; the clone is then thrown away.
            std::unique_ptr<Key> preview = existing->clone();
            copyInto(*source, *preview, o.s, [&](const std::string& path, const Value& v) {
                if (!confirm("Value " + (v.name.empty() ? std::string("(Default)") : v.name) +
                             " exists, overwrite(Yes/No)?"))
                    kept.emplace(detail::fold(path), detail::fold(v.name));
                return true;
            });
        }
    }
    // No scope is passed, so the whole hive is written by this change; with /f, kept is empty and
    // every existing value is replaced.
    changeKey(to, true, [&](Key& key) {
        copyInto(*source, key, o.s, [&](const std::string& path, const Value& v) {
            return kept.count({detail::fold(path), detail::fold(v.name)}) > 0;
        });
        return ERROR_SUCCESS;
    });
    std::cout << "The operation completed successfully.\n";
    return 0;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The whole hive is read, because the export holds every key below KEY.
int exportKey(const Options& o) {
    if (o.positional.size() != 2) fail("Invalid syntax: reg export KEY FILE [/y]");
    KeyName k = parseKey(o.positional[0]);
    const std::string& file = o.positional[1];
    auto hive = snapshot(k.root);
    std::string display;
    const Key* key = findKey(hive.get(), k, &display);
    if (!key) fail(kNotFound);
    // With /y an existing file is replaced without a question; the key is found before the
    // question is asked.
    if (fileExists(file) && !o.y &&
        !confirm("File " + file + " already exists. Overwrite (Yes/No)?"))
        throw Cancelled{};
    const std::string text = detail::regFileText(*key, display);
    std::string message;
    if (!detail::writeUserFile(file, text, &message)) fail(message);
    std::cout << "The operation completed successfully.\n";
    return 0;
}

// A longer line is no registry text anyone wrote: refused before it fills the memory.
constexpr std::size_t kMaxImportLine = 64u << 20;

// The file is opened once and parsed from that descriptor; a directory is refused with the
// system's text for EISDIR.
int import(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg import FILE");
    const std::string& file = o.positional[0];
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Cannot open " + file + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail("Cannot import " + file + ": " + std::strerror(EISDIR));
    }
    std::vector<detail::Section> sections;
    try {
        // All of it is read and checked before anything changes.
        sections = detail::parseRegFile(fd, detail::RegText::Import, kMaxImportLine);
        ::close(fd);
    } catch (const detail::ParseError& e) {
        ::close(fd);
        fail(file + ":" + std::to_string(e.line) + ": " + e.what() + "; nothing was imported");
    }
    // Every hive the file names changes, or none does.
    std::vector<Root> roots;
    for (const auto& s : sections) roots.push_back(s.root);
    std::string message;
    const LONG rc = detail::modifyHives(
        roots,
        [&](Root root, Key& hiveRoot, bool* changed) {
            // Each hive the sections name gets the same list of sections, and each is marked as
            // changed.
            detail::applySections(hiveRoot, root, sections);
            *changed = true;
            return ERROR_SUCCESS;
        },
        &message);
    if (rc != ERROR_SUCCESS)
        fail("Cannot import " + file + ": " + (message.empty() ? registryMessage(rc) : message) +
             (rc == ERROR_CANTWRITE ? "" : "; nothing was imported"));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

// Shown for "reg /?" and for a command's /? when the command has no help text of its own.
const char* const kUsage = R"(Usage:
  REG [operation] [parameters]

Operations:
  QUERY | ADD | DELETE | COPY | EXPORT | IMPORT

For help on one operation, type:
  REG [operation] /?
)";

// Help texts for each command's /?; the command name must already be folded to lower case.
const char* help(const std::string& command) {
    if (command == "query")
        return R"(REG QUERY KEY [/v NAME | /ve] [/s] [/f DATA [/k] [/d] [/c] [/e]] [/t TYPE] [/z] [/se SEP]

  KEY    ROOT\SubKey, ROOT one of HKLM, HKCU, HKCR, HKU, HKCC (or the long names)
  /v     the value NAME only          /ve   the default value only
  /s     every key below KEY as well
  /f     search key names, value names and data for DATA ("*" for all)
  /k     search key names only        /d    search data only
  /c     case-sensitive search        /e    exact matches only
  /t     only values of TYPE (REG_SZ, REG_DWORD, ...; several separated by commas)
  /z     show each type's number      /se   the separator shown in REG_MULTI_SZ data
  /reg:32, /reg:64  accepted; there is one registry view
)";
    if (command == "add")
        return R"(REG ADD KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]

  /v     the value to add             /ve   the default value (also without /v)
  /t     REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_DWORD_BIG_ENDIAN,
         REG_QWORD, REG_BINARY, REG_NONE
  /s     the separator of REG_MULTI_SZ items in DATA (default \0)
  /d     the data; numbers in decimal or 0x hexadecimal
  /f     replace an existing value without asking
)";
    if (command == "delete")
        return R"(REG DELETE KEY [/v NAME | /ve | /va] [/f]

  Without /v, /ve or /va the key is deleted with everything below it.
  /v     the value NAME               /ve   the default value
  /va    every value of the key (its sub-keys stay)
  /f     delete without asking
)";
    if (command == "copy")
        return R"(REG COPY KEY1 KEY2 [/s] [/f]

  Copies the values of KEY1 into KEY2, which is created when missing.
  /s     copy every key below KEY1 as well
  /f     replace existing values without asking
)";
    if (command == "export")
        return R"(REG EXPORT KEY FILE [/y]

  Writes KEY and every key below it to FILE as regedit does (UTF-16 with a byte order mark).
  A symbolic link is followed and its file keeps its permissions; a read-only file is refused.
  /y     replace an existing FILE without asking
)";
    if (command == "import")
        return R"(REG IMPORT FILE

  Applies a .reg file ("Windows Registry Editor Version 5.00" or REGEDIT4).
  The whole file is checked first: if one line is wrong, nothing is imported and the error names
  that line (Windows' reg would import the lines before it and skip the bad one).
  A file naming keys of several hives (HKLM, HKCU, HKU) changes all of them or, when one cannot
  be written, none.
)";
    return kUsage;
}

} // namespace

int main(int argc, char** argv) {
    detail::setDamageReports(false); // reported below as the one error line
    try {
        // Failures here, before any command runs, also go through the Failure handler and exit 1.
        if (argc < 2) fail("Invalid syntax. Type \"REG /?\" for help.");
        std::string command = detail::fold(argv[1]);
        // The general help is handled before options are parsed, so "reg /?" needs no command.
        if (command == "/?" || command == "-?") {
            std::cout << kUsage;
            return 0;
        }
        // Options are parsed before the command name is checked, so a bad switch is reported
        // before an unknown operation.
        Options o = parseOptions(command, argc, argv, 2);
        static const char* const known[] = {"query", "add", "delete", "copy", "export", "import"};
        if (std::find(std::begin(known), std::end(known), command) == std::end(known))
            fail("Invalid syntax: unknown operation " + std::string(argv[1]) + ".");
        // A command's /? skips the syntax checks and runs nothing.
        if (o.help) {
            std::cout << help(command);
            return 0;
        }
        if (command == "query") return query(o);
        if (command == "add") return add(o);
        if (command == "delete") return remove(o);
        if (command == "copy") return copy(o);
        if (command == "export") return exportKey(o);
        return import(o);
    } catch (const Failure& f) {
        std::cerr << "ERROR: " << f.message << "\n";
        return 1;
    } catch (const Cancelled&) {
        std::cout << "The operation was canceled by the user.\n";
        return 0;
    }
}
