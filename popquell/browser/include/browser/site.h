// SPDX-License-Identifier: MIT
// Sites as a user means them: "www.example.com", "example.com" and "shop.example.com" are one
// site, "alice.github.io" and "bob.github.io" two. A site is a host's registrable domain, the
// public suffix (such as "com", "co.uk" or "github.io") and one label more, after the Public
// Suffix List.
#pragma once

#include <string>
#include <unordered_set>

namespace browser {

class PublicSuffixes {
public:
    // The system's copy of the list (Debian's publicsuffix package), read once.
    static const PublicSuffixes& system();

    // Reads a list in its published layout: one rule a line, "//" comments and blank lines
    // between, "*." wildcard rules and "!" exceptions, names in Unicode. An unreadable file gives
    // an empty list.
    explicit PublicSuffixes(const std::string& path);

    bool empty() const { return rules_.empty() && wildcards_.empty(); }

    // The site of a host (in the browser's spelling: lower case, international names in their
    // ASCII form); empty when the host has none: an IP address, a public suffix itself. Without
    // a list, the host less a leading "www.".
    std::string site(const std::string& host) const;

private:
    std::unordered_set<std::string> rules_;      // "co.uk"
    std::unordered_set<std::string> wildcards_;  // "*.ck" as "ck"
    std::unordered_set<std::string> exceptions_; // "!www.ck" as "www.ck"
};

} // namespace browser
