// SPDX-License-Identifier: MIT
// reg: query and change the registry stand-in with the command syntax of Windows' reg.exe.
//   reg query KEY [/v NAME | /ve] [/s]
//   reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//   reg delete KEY [/v NAME | /ve | /va] [/f]
//   reg export KEY FILE [/y]
//   reg import FILE
// Exit code 0 on success, 1 on failure with a one-line error on stderr.
#include <cctype>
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

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message) {
    throw Failure{message};
}

const char* kNotFound = "The system was unable to find the specified registry key or value.";

std::string registryMessage(LONG rc) {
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

struct KeyName {
    Root root;
    HKEY hkey;
    std::vector<std::string> path;
    std::string subKey; // the path as typed, without the root
};

KeyName parseKey(const std::string& text) {
    KeyName k;
    std::size_t bs = text.find('\\');
    if (!detail::parseRootName(text.substr(0, bs), &k.root)) fail("Invalid key name.");
    k.hkey = k.root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    k.subKey = bs == std::string::npos ? std::string() : text.substr(bs + 1);
    // Windows takes one trailing backslash but refuses "ROOT\" and a path ending in two.
    if (bs != std::string::npos &&
        (k.subKey.empty() || text.size() < 2 || text.compare(text.size() - 2, 2, "\\\\") == 0))
        fail("Invalid key name.");
    std::string why;
    if (!detail::splitKeyPath(k.subKey, &k.path, &why)) fail("Invalid key name: " + why + ".");
    return k;
}

struct Options {
    std::vector<std::string> positional;
    bool hasV = false, ve = false, va = false, s = false, f = false, y = false;
    std::string v, t, d, separator;
    bool hasT = false, hasD = false, hasSeparator = false;
};

// add takes /s with a separator; query takes it alone, for "recurse".
Options parseOptions(const std::string& command, int argc, char** argv, int first) {
    Options o;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        std::string low = detail::fold(a);
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail("Invalid syntax: " + a + " needs a value.");
            return argv[++i];
        };
        // Only the known switches are switches: on Linux a file name may start with a slash.
        std::string name =
            low.size() >= 2 && (low[0] == '/' || low[0] == '-') ? low.substr(1) : std::string();
        if (name == "v")
            o.hasV = true, o.v = next();
        else if (name == "ve")
            o.ve = true;
        else if (name == "va" && command == "delete")
            o.va = true;
        else if (name == "s" && command == "add")
            o.hasSeparator = true, o.separator = next();
        else if (name == "s")
            o.s = true;
        else if (name == "f")
            o.f = true;
        else if (name == "y")
            o.y = true;
        else if (name == "t")
            o.hasT = true, o.t = next();
        else if (name == "d")
            o.hasD = true, o.d = next();
        else if (low.size() >= 2 && low[0] == '-')
            fail("Invalid syntax: unknown option " + a + ".");
        else
            o.positional.push_back(a);
    }
    if (o.hasV + o.ve + o.va > 1) fail("Invalid syntax: /v, /ve and /va exclude each other.");
    return o;
}

bool confirm(const std::string& question) {
    std::cout << question << " " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    answer = detail::fold(answer);
    return answer == "y" || answer == "yes";
}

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
    return type < 12 ? names[type] : nullptr;
}

std::string hexBytes(const std::vector<std::uint8_t>& data) {
    std::string out;
    char buf[4];
    for (auto b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

std::uint64_t littleEndian(const std::vector<std::uint8_t>& data) {
    std::uint64_t v = 0;
    for (std::size_t k = data.size(); k-- > 0;) v = v << 8 | data[k];
    return v;
}

std::string formatData(const Value& v) {
    std::string text(v.data.begin(), v.data.end());
    char buf[32];
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return text.substr(0, text.find('\0'));
    case REG_MULTI_SZ: {
        std::string out;
        std::size_t start = 0;
        while (start < text.size() && text[start] != '\0') {
            std::size_t end = text.find('\0', start);
            if (!out.empty()) out += "\\0";
            out += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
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

void printValue(const Value& v) {
    char type[24];
    const char* name = typeName(v.type);
    if (!name) std::snprintf(type, sizeof type, "REG_0x%X", static_cast<unsigned>(v.type));
    std::cout << "    " << (v.name.empty() ? "(Default)" : v.name) << "    " << (name ? name : type)
              << "    " << formatData(v) << "\n";
}

std::shared_ptr<const Key> snapshot(Root root) {
    std::shared_ptr<const Key> hive;
    std::string message;
    LONG rc = detail::readHive(root, &hive, &message);
    if (rc != ERROR_SUCCESS) fail(message.empty() ? registryMessage(rc) : message);
    return hive;
}

const Key* findKey(const Key* hive, const KeyName& k, std::string* display) {
    *display = detail::rootName(k.root);
    const Key* key = hive;
    for (const auto& part : k.path) {
        key = key->find(part);
        if (!key) return nullptr;
        *display += "\\" + key->name;
    }
    return key;
}

// Visits key and, when recurse is set, every key below it, depth first in name order, with an
// explicit stack so that no depth can exhaust the call stack.
template <class F>
void forEachKey(const Key& top, const std::string& display, bool recurse, F visit) {
    std::vector<std::pair<const Key*, std::string>> work{{&top, display}};
    while (!work.empty()) {
        auto [key, path] = std::move(work.back());
        work.pop_back();
        visit(*key, path);
        if (!recurse) return;
        for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it)
            work.emplace_back(it->second.get(), path + "\\" + it->second->name);
    }
}

int searchValue(const Key& top, const std::string& display, const std::string& name, bool recurse) {
    int found = 0;
    forEachKey(top, display, recurse, [&](const Key& key, const std::string& path) {
        if (const Value* v = key.findValue(name)) {
            std::cout << "\n" << path << "\n";
            printValue(*v);
            ++found;
        }
    });
    return found;
}

void printKey(const Key& top, const std::string& display, bool recurse) {
    forEachKey(top, display, recurse, [&](const Key& key, const std::string& path) {
        std::cout << "\n" << path << "\n";
        for (const Value& v : key.values) printValue(v);
    });
    if (recurse) return;
    if (!top.subkeys.empty()) std::cout << "\n";
    for (const auto& [f, sub] : top.subkeys) std::cout << display << "\\" << sub->name << "\n";
}

int query(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg query KEY [/v NAME | /ve] [/s]");
    KeyName k = parseKey(o.positional[0]);
    auto hive = snapshot(k.root);
    std::string display;
    const Key* key = findKey(hive.get(), k, &display);
    if (!key) fail(kNotFound);
    if (o.hasV || o.ve) {
        std::string name = o.ve ? "" : o.v;
        int found = searchValue(*key, display, name, o.s);
        if (o.s) {
            std::cout << "End of search: " << found << " match(es) found.\n";
            return 0;
        }
        if (!found) {
            if (!o.ve) fail(kNotFound);
            std::cout << "\n" << display << "\n    (Default)    REG_SZ    (value not set)\n";
        }
        std::cout << "\n";
        return 0;
    }
    printKey(*key, display, o.s);
    if (!o.s) std::cout << "\n";
    return 0;
}

// A number as Windows' reg reads /d: hexadecimal after 0x, otherwise decimal (a leading zero
// does not make it octal); an empty /d is 0.
bool parseNumber(const std::string& s, std::uint64_t max, std::uint64_t* out) {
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
    std::vector<std::uint8_t> data;
    if (!d.empty()) {
        std::size_t start = 0;
        while (true) {
            std::size_t sep = d.find(separator, start);
            std::string item =
                d.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            if (item.empty() && start > 0) fail("Invalid data for REG_MULTI_SZ: an empty item.");
            data.insert(data.end(), item.begin(), item.end());
            data.push_back(0);
            if (sep == std::string::npos) break;
            start = sep + separator.size();
            if (start == d.size()) break; // a closing separator
        }
    }
    data.push_back(0);
    return data;
}

struct TypedData {
    DWORD type = REG_SZ;
    std::vector<std::uint8_t> data;
};

TypedData encodeData(const Options& o) {
    const std::string type = o.hasT ? o.t : "REG_SZ";
    const std::string t = detail::fold(type);
    const std::string& d = o.d;
    TypedData out;
    auto& data = out.data;
    auto text = [&](const std::string& s) {
        data.assign(s.begin(), s.end());
        data.push_back(0);
    };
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
        if (!parseNumber(d, qword ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull, &v))
            fail("Invalid data for " + type + ": " + d);
        // Windows' reg stores the big-endian type in the machine's order too.
        for (int k = 0; k < (qword ? 8 : 4); ++k)
            data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    } else if (t == "reg_binary") {
        out.type = REG_BINARY;
        // An odd count of digits reads as if a 0 led them.
        const std::string digits = d.size() % 2 ? "0" + d : d;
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
void changeKey(const KeyName& k, bool create, const std::function<LONG(Key&)>& change) {
    std::string message;
    LONG rc = detail::modifyHive(
        k.root,
        [&](Key& root, bool* changed) {
            Key* key = &root;
            for (const auto& part : k.path) key = create ? &key->child(part) : key->find(part);
            if (!key) return ERROR_FILE_NOT_FOUND;
            LONG r = change(*key);
            *changed = r == ERROR_SUCCESS;
            return r;
        },
        &message);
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
    const TypedData value = encodeData(o);
    if (!o.f) {
        auto hive = snapshot(k.root);
        std::string display;
        const Key* key = findKey(hive.get(), k, &display);
        if (key && key->findValue(name) &&
            !confirm("Value " + (name.empty() ? std::string("(Default)") : name) +
                     " exists, overwrite(Yes/No)?"))
            fail("The operation was canceled by the user.");
    }
    // The key and its value are written in one change, so a failure leaves no new key behind.
    changeKey(k, true, [&](Key& key) {
        key.setValue(Value{name, value.type, value.data});
        return ERROR_SUCCESS;
    });
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int remove(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg delete KEY [/v NAME | /ve | /va] [/f]");
    KeyName k = parseKey(o.positional[0]);
    auto hive = snapshot(k.root);
    std::string display;
    const Key* current = findKey(hive.get(), k, &display);
    if (!current) fail(kNotFound);
    if (o.hasV || o.ve) {
        std::string name = o.ve ? "" : o.v;
        if (!current->findValue(name)) fail(kNotFound);
        if (!o.f && !confirm("Delete the registry value " +
                             (o.ve ? std::string("(Default)") : name) + " (Yes/No)?"))
            fail("The operation was canceled by the user.");
        changeKey(k, false, [&](Key& key) {
            return key.eraseValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    } else if (o.va) {
        if (!o.f &&
            !confirm("Delete all values under the registry key " + o.positional[0] + " (Yes/No)?"))
            fail("The operation was canceled by the user.");
        changeKey(k, false, [&](Key& key) {
            key.values.clear();
            return ERROR_SUCCESS;
        });
    } else {
        if (k.path.empty()) fail("A root key cannot be deleted.");
        if (!o.f &&
            !confirm("Permanently delete the registry key " + o.positional[0] + " (Yes/No)?"))
            fail("The operation was canceled by the user.");
        LONG rc = RegDeleteTreeA(k.hkey, k.subKey.c_str());
        if (rc != ERROR_SUCCESS) fail(registryMessage(rc));
    }
    std::cout << "The operation completed successfully.\n";
    return 0;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int exportKey(const Options& o) {
    if (o.positional.size() != 2) fail("Invalid syntax: reg export KEY FILE [/y]");
    KeyName k = parseKey(o.positional[0]);
    const std::string& file = o.positional[1];
    auto hive = snapshot(k.root);
    std::string display;
    const Key* key = findKey(hive.get(), k, &display);
    if (!key) fail(kNotFound);
    if (fileExists(file) && !o.y &&
        !confirm("File " + file + " already exists. Overwrite (Yes/No)?"))
        fail("The operation was canceled by the user.");
    const std::string text = detail::regFileText(*key, display);
    std::string message;
    if (!detail::writeUserFile(file, text, &message)) fail(message);
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int import(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg import FILE");
    const std::string& file = o.positional[0];
    std::ifstream in(file, std::ios::binary);
    if (!in) fail("Cannot open " + file + ": " + std::strerror(errno));
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::vector<detail::Section> sections;
    try {
        sections = detail::parseRegText(
            buffer.str(), detail::RegText::Import); // all of it is checked before anything changes
    } catch (const detail::ParseError& e) {
        fail(file + ":" + std::to_string(e.line) + ": " + e.what() + "; nothing was imported");
    }
    for (Root root : {Root::LocalMachine, Root::CurrentUser}) {
        bool any = false;
        for (const auto& s : sections) any = any || s.root == root;
        if (!any) continue;
        std::string message;
        LONG rc = detail::modifyHive(
            root,
            [&](Key& hiveRoot, bool* changed) {
                detail::applySections(hiveRoot, root, sections);
                *changed = true;
                return ERROR_SUCCESS;
            },
            &message);
        if (rc != ERROR_SUCCESS) fail(message.empty() ? registryMessage(rc) : message);
    }
    std::cout << "The operation completed successfully.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    detail::setDamageReports(false); // reported below as the one error line
    try {
        if (argc < 2) fail("Invalid syntax: reg query|add|delete|export|import ...");
        std::string command = detail::fold(argv[1]);
        Options o = parseOptions(command, argc, argv, 2);
        if (command == "query") return query(o);
        if (command == "add") return add(o);
        if (command == "delete") return remove(o);
        if (command == "export") return exportKey(o);
        if (command == "import") return import(o);
        fail("Invalid syntax: unknown operation " + std::string(argv[1]) + ".");
    } catch (const Failure& f) {
        std::cerr << "ERROR: " << f.message << "\n";
        return 1;
    }
}
