// SPDX-License-Identifier: MIT
#include "browser/site.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <fstream>
#include <vector>

namespace browser {

namespace {

// A rule in the form hosts are compared in: ASCII (punycode), lower case.
std::string ascii(const std::string& name) {
    const QByteArray ace = QUrl::toAce(QString::fromStdString(name));
    return ace.isEmpty() ? std::string() : ace.toLower().toStdString();
}

} // namespace

const PublicSuffixes& PublicSuffixes::system() {
    static const PublicSuffixes list("/usr/share/publicsuffix/public_suffix_list.dat");
    return list;
}

PublicSuffixes::PublicSuffixes(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // A rule is the line's first word; the rest of the line is not part of it.
        const auto begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos || line.compare(begin, 2, "//") == 0) continue;
        const auto end = line.find_first_of(" \t\r", begin);
        std::string rule = line.substr(begin, end == std::string::npos ? end : end - begin);
        if (rule.rfind("!", 0) == 0) {
            if (const std::string name = ascii(rule.substr(1)); !name.empty())
                exceptions_.insert(name);
        } else if (rule.rfind("*.", 0) == 0) {
            if (const std::string name = ascii(rule.substr(2)); !name.empty())
                wildcards_.insert(name);
        } else if (const std::string name = ascii(rule); !name.empty()) {
            rules_.insert(name);
        }
    }
}

std::string PublicSuffixes::site(const std::string& given) const {
    std::string host = QString::fromStdString(given).toLower().toStdString();
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty() || !QHostAddress(QString::fromStdString(host)).isNull() || host.front() == '[')
        return {};
    if (empty()) return host.rfind("www.", 0) == 0 ? host.substr(4) : host;

    // The suffixes of the host, longest first: "a.b.c", "b.c", "c".
    std::vector<std::string::size_type> starts{0};
    for (auto dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1))
        starts.push_back(dot + 1);
    // The public suffix is the longest match; an exception is no public suffix (its parent
    // is); a host no rule matches has its last label as public suffix.
    std::string::size_type suffix = starts.back();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::string s = host.substr(starts[i]);
        if (exceptions_.count(s) != 0) {
            suffix = i + 1 < starts.size() ? starts[i + 1] : starts[i];
            break;
        }
        const bool wildcard = i + 1 < starts.size() && wildcards_.count(host.substr(starts[i + 1]));
        if (rules_.count(s) != 0 || wildcard) {
            suffix = starts[i];
            break;
        }
    }
    // The site is one label more than the public suffix; a public suffix itself has none.
    if (suffix == 0) return {};
    std::size_t i = 0;
    while (starts[i] != suffix) ++i;
    return host.substr(starts[i - 1]);
}

} // namespace browser
