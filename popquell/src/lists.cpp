// SPDX-License-Identifier: MIT
#include "popquell/lists.h"

namespace popquell {

UrlList::UrlList(int limit) : limit_(limit), index_(std::make_shared<browser::AddressSet>()) {}

browser::AddressSet& UrlList::index() {
    if (index_.use_count() > 1) index_ = std::make_shared<browser::AddressSet>(*index_);
    return *index_;
}

bool UrlList::append(std::string text) {
    if (full()) return false;
    index().insert(text);
    entries_.push_back(std::move(text));
    return true;
}

void UrlList::removeAt(int index) {
    if (index < 0 || index >= count()) return;
    const auto at = entries_.begin() + index;
    browser::AddressSet& set = this->index();
    set.erase(set.find(*at));
    entries_.erase(at);
}

void UrlList::clear() {
    entries_.clear();
    index_ = std::make_shared<browser::AddressSet>();
}

bool In_List(const UrlList& list, std::string_view text) {
    return list.contains(text);
}

} // namespace popquell
