// SPDX-License-Identifier: MIT
// Windows starts the HKCU Run values at log-on; a Linux desktop starts the XDG autostart entries.
// Each Run value is mirrored as one entry, marked as ours so that a user's own entry of the same
// name is never overwritten or removed.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "registry/desktopentry.h"
#include "store.h"
#include "system/atomic_file.h"

namespace registry::detail {

namespace {

constexpr const char* kMarker = "X-Registry-Run-Value=";

std::string fileNameFor(const std::string& valueName) {
    std::string n;
    for (char c : valueName) n += (c == '/' || c == '\0') ? '_' : c;
    if (!n.empty() && n.front() == '.') n.front() = '_';
    return n;
}

std::string entryPath(const std::string& valueName) {
    return autostartDirectory() + "/" + fileNameFor(valueName) + ".desktop";
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// True when the file is absent or was written by us.
bool oursOrAbsent(const std::string& path) {
    std::ifstream in(path);
    if (!in) return !exists(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(kMarker, 0) == 0) return true;
    return false;
}

std::string commandText(const Value& v) {
    std::string s(v.data.begin(), v.data.end());
    return s.substr(0, s.find('\0'));
}

bool isFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Splits the arguments after the program as Windows does: blanks separate, double quotes group,
// and \" is a literal quote.
std::vector<std::string> splitArguments(const std::string& s) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        std::string arg;
        bool inQuotes = false;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
                arg += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes && (c == ' ' || c == '\t')) {
                break;
            } else {
                arg += c;
            }
        }
        args.push_back(arg);
    }
    return args;
}

} // namespace

std::string autostartDirectory() {
    return envOr("XDG_CONFIG_HOME", homeDirectory() + "/.config") + "/autostart";
}

std::string desktopExec(const std::string& commandLine) {
    std::string program;
    std::string rest;
    std::size_t start = commandLine.find_first_not_of(" \t");
    std::string cl = start == std::string::npos ? std::string() : commandLine.substr(start);
    if (!cl.empty() && cl.front() == '"') {
        std::size_t close = cl.find('"', 1);
        program = cl.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        rest = close == std::string::npos ? std::string() : cl.substr(close + 1);
    } else {
        // An unquoted program path may hold blanks; like Windows, take the shortest prefix ending
        // at a blank that names an existing file, else the text up to the first blank.
        std::size_t cut = std::string::npos;
        for (std::size_t pos = cl.find(' '); pos != std::string::npos;
             pos = cl.find(' ', pos + 1)) {
            if (isFile(cl.substr(0, pos))) {
                cut = pos;
                break;
            }
        }
        if (cut == std::string::npos && !isFile(cl)) cut = cl.find(' ');
        program = cl.substr(0, cut);
        rest = cut == std::string::npos ? std::string() : cl.substr(cut);
    }
    std::string exec = registry::desktopExecArgument(program);
    for (const std::string& a : splitArguments(rest))
        exec += " " + registry::desktopExecArgument(a);
    return registry::desktopEntryString(exec);
}

void syncRunEntries(const Key* before, const Key* after) {
    auto isCommand = [](const Value& v) { return v.type == 1 || v.type == 2; };
    if (before) {
        for (const Value& old : before->values) {
            const Value* now = after ? after->findValue(old.name) : nullptr;
            if (old.name.empty() || (now && isCommand(*now))) continue;
            std::string path = entryPath(old.name);
            if (exists(path) && oursOrAbsent(path)) ::unlink(path.c_str());
        }
    }
    if (!after) return;
    for (const Value& v : after->values) {
        if (v.name.empty() || !isCommand(v)) continue;
        const Value* old = before ? before->findValue(v.name) : nullptr;
        std::string path = entryPath(v.name);
        if (old && *old == v && exists(path)) continue;
        if (!oursOrAbsent(path)) continue;
        std::string dir = autostartDirectory();
        std::string parent = dir.substr(0, dir.rfind('/'));
        ::mkdir(parent.c_str(), 0700);
        ::mkdir(dir.c_str(), 0700);
        std::ostringstream text;
        text << "[Desktop Entry]\n"
             << "Type=Application\n"
             << "Name=" << registry::desktopEntryString(v.name) << "\n"
             << "Exec=" << desktopExec(commandText(v)) << "\n"
             << "X-GNOME-Autostart-enabled=true\n"
             << kMarker << registry::desktopEntryString(v.name) << "\n";
        // All at once, so that the session never starts a half-written entry. Entries are
        // written with the HKCU hive's lock held, so a new file of this entry left beside it is
        // a killed writer's.
        removeStaleTemporaries(path);
        platform::writeFileAtomically(path, text.str());
    }
}

} // namespace registry::detail

namespace registry {

std::string desktopEntryString(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string desktopExecArgument(const std::string& a) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`=";
    std::string out;
    bool quote = a.empty() || a.find_first_of(reserved) != std::string::npos;
    if (quote) out += '"';
    for (char c : a) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%'; // field codes start with %
        out += c;
    }
    if (quote) out += '"';
    return out;
}

} // namespace registry
