// SPDX-License-Identifier: MIT
// The whitelist and the blocked list: web addresses in insertion order, each at most once,
// compared exactly as they are.
#pragma once

#include "browser/windows.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace popquell {

class UrlList {
public:
    // The blocked list keeps the 16-bit count of the list control; the whitelist is the user's
    // own data and keeps every entry it is given.
    static constexpr int kMaxEntries = 32767;
    static constexpr int kNoLimit = std::numeric_limits<int>::max();

    explicit UrlList(int limit = kNoLimit);

    const std::vector<std::string>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    bool full() const { return count() >= limit_; }
    const std::string& at(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

    // Appends without looking for the text; false, and nothing added, when the list is full.
    bool append(std::string text);
    // Nothing happens for an index outside the list.
    void removeAt(int index);
    void clear();

    // Whether some entry equals the text, in logarithmic time.
    bool contains(std::string_view text) const { return index_->find(text) != index_->end(); }
    // The entries as a set that stays as it is while the list changes on; the same set as long
    // as the list has not changed, so a copy is made only when the list did.
    browser::AllowedPages snapshot() const { return index_; }

private:
    // Copy-on-write: a snapshot handed out is never changed under its reader.
    browser::AddressSet& index();

    int limit_;
    std::vector<std::string> entries_;
    std::shared_ptr<browser::AddressSet> index_;
};

// True when some entry equals the text: whole text, case-sensitive, nothing trimmed.
bool In_List(const UrlList& list, std::string_view text);

} // namespace popquell
