// SPDX-License-Identifier: MIT
// reg: query and change the registry stand-in with the command syntax of Windows' reg.exe.
//   reg query KEY [/v NAME | /ve] [/s]
//   reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]
//   reg delete KEY [/v NAME | /ve] [/f]
//   reg export KEY FILE [/y]
//   reg import FILE
// Exit code 0 on success, 1 on failure with a one-line error on stderr.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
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

[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

const char* kNotFound = "The system was unable to find the specified registry key or value.";

std::string registryMessage(LONG rc) {
    std::string detail = RegLastErrorText();
    switch (rc) {
        case ERROR_FILE_NOT_FOUND: return kNotFound;
        case ERROR_ACCESS_DENIED: return "Access is denied.";
        case ERROR_BADDB:
        case ERROR_CANTWRITE: return detail;
        default: return detail.empty() ? "registry error " + std::to_string(rc) : detail;
    }
}

struct KeyName {
    Root root;
    HKEY hkey;
    std::vector<std::string> path;
    std::string subKey;  // the path as typed, without the root
};

KeyName parseKey(const std::string& text) {
    KeyName k;
    std::size_t bs = text.find('\\');
    if (!detail::parseRootName(text.substr(0, bs), &k.root)) fail("Invalid key name.");
    k.hkey = k.root == Root::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    k.subKey = bs == std::string::npos ? std::string() : text.substr(bs + 1);
    if (!detail::splitKeyPath(k.subKey, &k.path)) fail("Invalid key name.");
    return k;
}

struct Options {
    std::vector<std::string> positional;
    bool hasV = false, ve = false, s = false, f = false, y = false;
    std::string v, t, d;
    bool hasT = false, hasD = false;
};

Options parseOptions(int argc, char** argv, int first) {
    Options o;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        std::string low = detail::fold(a);
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail("Invalid syntax: " + a + " needs a value.");
            return argv[++i];
        };
        // Only the known switches are switches: on Linux a file name may start with a slash.
        std::string name = low.size() >= 2 && (low[0] == '/' || low[0] == '-') ? low.substr(1) : std::string();
        if (name == "v") o.hasV = true, o.v = next();
        else if (name == "ve") o.ve = true;
        else if (name == "s") o.s = true;
        else if (name == "f") o.f = true;
        else if (name == "y") o.y = true;
        else if (name == "t") o.hasT = true, o.t = next();
        else if (name == "d") o.hasD = true, o.d = next();
        else if (low.size() >= 2 && low[0] == '-') fail("Invalid syntax: unknown option " + a + ".");
        else o.positional.push_back(a);
    }
    if (o.hasV && o.ve) fail("Invalid syntax: /v and /ve exclude each other.");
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
    static const char* names[] = {"REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD",
                                  "REG_DWORD_BIG_ENDIAN", "REG_LINK", "REG_MULTI_SZ", "REG_RESOURCE_LIST",
                                  "REG_FULL_RESOURCE_DESCRIPTOR", "REG_RESOURCE_REQUIREMENTS_LIST", "REG_QWORD"};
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
        case REG_EXPAND_SZ: return text.substr(0, text.find('\0'));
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
            if (v.data.size() != 4) break;
            std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(littleEndian(v.data)));
            return buf;
        case REG_QWORD:
            if (v.data.size() != 8) break;
            std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(littleEndian(v.data)));
            return buf;
        default: break;
    }
    return hexBytes(v.data);
}

void printValue(const Value& v) {
    char type[24];
    const char* name = typeName(v.type);
    if (!name) std::snprintf(type, sizeof type, "REG_0x%X", static_cast<unsigned>(v.type));
    std::cout << "    " << (v.name.empty() ? "(Default)" : v.name) << "    " << (name ? name : type) << "    "
              << formatData(v) << "\n";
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

int searchValue(const Key& key, const std::string& display, const std::string& name, bool recurse) {
    int found = 0;
    if (const Value* v = key.findValue(name)) {
        std::cout << "\n" << display << "\n";
        printValue(*v);
        ++found;
    }
    if (recurse)
        for (const auto& [f, sub] : key.subkeys) found += searchValue(*sub, display + "\\" + sub->name, name, true);
    return found;
}

void printKey(const Key& key, const std::string& display, bool recurse) {
    std::cout << "\n" << display << "\n";
    for (const Value& v : key.values) printValue(v);
    if (recurse) {
        for (const auto& [f, sub] : key.subkeys) printKey(*sub, display + "\\" + sub->name, true);
        return;
    }
    if (!key.subkeys.empty()) std::cout << "\n";
    for (const auto& [f, sub] : key.subkeys) std::cout << display << "\\" << sub->name << "\n";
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

bool parseNumber(const std::string& s, std::uint64_t max, std::uint64_t* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno || *end || s[0] == '-' || v > max) return false;
    *out = v;
    return true;
}

std::vector<std::uint8_t> encodeData(const std::string& type, const std::string& d, DWORD* code) {
    std::string t = detail::fold(type);
    std::vector<std::uint8_t> data;
    auto text = [&](const std::string& s) {
        data.assign(s.begin(), s.end());
        data.push_back(0);
    };
    if (t == "reg_sz" || t == "reg_expand_sz") {
        *code = t == "reg_sz" ? REG_SZ : REG_EXPAND_SZ;
        text(d);
    } else if (t == "reg_multi_sz") {
        *code = REG_MULTI_SZ;
        std::size_t start = 0;
        while (!d.empty()) {
            std::size_t sep = d.find("\\0", start);
            std::string item = d.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            if (item.empty()) fail("Invalid data for REG_MULTI_SZ: an empty item.");
            data.insert(data.end(), item.begin(), item.end());
            data.push_back(0);
            if (sep == std::string::npos) break;
            start = sep + 2;
        }
        data.push_back(0);
    } else if (t == "reg_dword" || t == "reg_qword") {
        bool dword = t == "reg_dword";
        *code = dword ? REG_DWORD : REG_QWORD;
        std::uint64_t v = 0;
        if (!parseNumber(d.empty() ? "0" : d, dword ? 0xFFFFFFFFull : std::numeric_limits<std::uint64_t>::max(), &v))
            fail("Invalid data for " + std::string(dword ? "REG_DWORD" : "REG_QWORD") + ": " + d);
        for (int k = 0; k < (dword ? 4 : 8); ++k) data.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    } else if (t == "reg_binary" || t == "reg_none") {
        *code = t == "reg_binary" ? REG_BINARY : REG_NONE;
        if (d.size() % 2) fail("Invalid data for " + type + ": an odd number of hex digits.");
        for (std::size_t k = 0; k < d.size(); k += 2) {
            std::uint64_t byte;
            if (!std::isxdigit(static_cast<unsigned char>(d[k])) || !std::isxdigit(static_cast<unsigned char>(d[k + 1])) ||
                !parseNumber("0x" + d.substr(k, 2), 255, &byte))
                fail("Invalid data for " + type + ": " + d);
            data.push_back(static_cast<std::uint8_t>(byte));
        }
    } else {
        fail("Invalid type: " + type + ".");
    }
    return data;
}

int add(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]");
    KeyName k = parseKey(o.positional[0]);
    if (!o.hasV && !o.ve && (o.hasT || o.hasD)) fail("Invalid syntax: /t and /d need /v or /ve.");
    DWORD type = REG_SZ;
    std::vector<std::uint8_t> data;
    if (o.hasV || o.ve) data = encodeData(o.hasT ? o.t : "REG_SZ", o.d, &type);
    HKEY raw = nullptr;
    LONG rc = RegCreateKeyExA(k.hkey, k.subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr);
    if (rc != ERROR_SUCCESS) fail(registryMessage(rc));
    UniqueKey key(raw);
    if (o.hasV || o.ve) {
        std::string name = o.ve ? "" : o.v;
        if (!o.f && RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            !confirm("Value " + (o.ve ? std::string("(Default)") : name) + " exists, overwrite(Yes/No)?"))
            fail("The operation was canceled by the user.");
        rc = RegSetValueExA(key.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
        if (rc != ERROR_SUCCESS) fail(registryMessage(rc));
    }
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int remove(const Options& o) {
    if (o.positional.size() != 1) fail("Invalid syntax: reg delete KEY [/v NAME | /ve] [/f]");
    KeyName k = parseKey(o.positional[0]);
    HKEY raw = nullptr;
    LONG rc = RegOpenKeyExA(k.hkey, k.subKey.c_str(), 0, KEY_ALL_ACCESS, &raw);
    if (rc != ERROR_SUCCESS) fail(registryMessage(rc));
    UniqueKey key(raw);
    if (o.hasV || o.ve) {
        std::string name = o.ve ? "" : o.v;
        if (RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            fail(kNotFound);
        if (!o.f && !confirm("Delete the registry value " + (o.ve ? std::string("(Default)") : name) + " (Yes/No)?"))
            fail("The operation was canceled by the user.");
        rc = RegDeleteValueA(key.get(), name.c_str());
    } else {
        if (k.path.empty()) fail("A root key cannot be deleted.");
        if (!o.f && !confirm("Permanently delete the registry key " + o.positional[0] + " (Yes/No)?"))
            fail("The operation was canceled by the user.");
        rc = RegDeleteTreeA(k.hkey, k.subKey.c_str());
    }
    if (rc != ERROR_SUCCESS) fail(registryMessage(rc));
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
    if (fileExists(file) && !o.y && !confirm("File " + file + " already exists. Overwrite (Yes/No)?"))
        fail("The operation was canceled by the user.");
    std::string text(detail::kRegHeader);
    text += "\n\n";
    detail::writeRegSections(*key, display, text);
    // The old file stays until the new one is complete.
    std::string tmp = file + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            ::unlink(tmp.c_str());
            fail("Cannot write " + file + ": " + std::strerror(errno));
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail("Cannot write " + file + ": " + std::strerror(err));
    }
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
        sections = detail::parseRegText(buffer.str(), true);  // all of it is checked before anything changes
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

}  // namespace

int main(int argc, char** argv) {
    detail::setDamageReports(false);  // reported below as the one error line
    try {
        if (argc < 2) fail("Invalid syntax: reg query|add|delete|export|import ...");
        std::string command = detail::fold(argv[1]);
        Options o = parseOptions(argc, argv, 2);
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
