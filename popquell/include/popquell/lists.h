// SPDX-License-Identifier: MIT
// The whitelist and the blocked list: web addresses in insertion order, each at most once,
// compared exactly as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace popquell {

class UrlList {
public:
    // Counts and indexes of the lists are 16-bit.
    static constexpr int kMaxEntries = 32767;

    const std::vector<std::string>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    bool full() const { return count() >= kMaxEntries; }
    const std::string& at(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

    // Appends without looking for the text; false, and nothing added, when the list is full.
    bool append(std::string text);
    // Nothing happens for an index outside the list.
    void removeAt(int index);
    void clear() { entries_.clear(); }

private:
    std::vector<std::string> entries_;
};

// True when some entry equals the text: whole text, case-sensitive, nothing trimmed.
bool In_List(const UrlList& list, std::string_view text);

} // namespace popquell
