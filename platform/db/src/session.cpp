// SPDX-License-Identifier: MIT
#include "db/session.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace db {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

std::string Session::Alias::param(const std::string& name) const {
    std::string key = upper(name) + "=";
    for (const auto& p : params)
        if (upper(p.substr(0, key.size())) == key) return p.substr(key.size());
    return {};
}

std::string Session::userAliasFile(const std::string& program) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/" + program + "/aliases.ini";
}

void Session::loadAliasFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return;
    std::string line, section;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[') {
            if (t.back() != ']') throw Error(path + ":" + std::to_string(lineNo) + ": missing ]");
            section = trim(t.substr(1, t.size() - 2));
            continue;
        }
        auto eq = t.find('=');
        if (eq == std::string::npos || section.empty())
            throw Error(path + ":" + std::to_string(lineNo) + ": expected [ALIAS] or NAME=value");
        std::string key = upper(trim(t.substr(0, eq)));
        std::string value = trim(t.substr(eq + 1));
        auto& a = aliases_[upper(section)];
        if (a.driver.empty()) a.driver = "STANDARD";
        a.params.push_back(key + "=" + value);
    }
}

bool Session::hasAlias(const std::string& name) const {
    return aliases_.count(upper(name)) > 0;
}

void Session::addAlias(const std::string& name, const std::string& driver,
                       std::vector<std::string> params) {
    if (hasAlias(name)) return;
    aliases_[upper(name)] = Alias{driver, std::move(params)};
}

const Session::Alias& Session::alias(const std::string& name) const {
    auto it = aliases_.find(upper(name));
    if (it == aliases_.end()) throw Error("Unknown database alias: " + name);
    return it->second;
}

std::string Session::aliasPath(const std::string& name) const {
    return alias(name).param("PATH");
}

Database& Session::database(const std::string& aliasName) {
    std::string folder = aliasPath(aliasName);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string file = folder + databaseFile_;
    auto it = open_.find(file);
    if (it != open_.end()) return *it->second;
    auto db = std::make_unique<Database>(file);
    return *open_.emplace(file, std::move(db)).first->second;
}

} // namespace db
