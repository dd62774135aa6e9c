// SPDX-License-Identifier: MIT
#include "popquell/lists.h"

#include <algorithm>

namespace popquell {

bool UrlList::append(std::string text) {
    if (full()) return false;
    entries_.push_back(std::move(text));
    return true;
}

void UrlList::removeAt(int index) {
    if (index < 0 || index >= count()) return;
    entries_.erase(entries_.begin() + index);
}

bool In_List(const UrlList& list, std::string_view text) {
    return std::find(list.entries().begin(), list.entries().end(), text) != list.entries().end();
}

} // namespace popquell
