// SPDX-License-Identifier: MIT
#include "store/changes.h"

#include <utility>
#include <vector>

namespace cookvale {

ChangeFeed::ChangeFeed() : listeners_(std::make_shared<Subscription::Listeners>()) {}

ChangeFeed::Subscription& ChangeFeed::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        if (auto l = listeners_.lock()) l->byId.erase(id_);
        listeners_ = std::move(other.listeners_);
        id_ = other.id_;
        other.listeners_.reset();
    }
    return *this;
}

ChangeFeed::Subscription::~Subscription() {
    if (auto l = listeners_.lock()) l->byId.erase(id_);
}

ChangeFeed::Subscription ChangeFeed::subscribe(Listener fn) {
    const int id = listeners_->next++;
    listeners_->byId.emplace(id, std::move(fn));
    return Subscription(listeners_, id);
}

void ChangeFeed::announce(const StoreChange& change) {
    if (holding_) {
        held_.push_back(change);
        return;
    }
    tell(change);
}

ChangeFeed::Hold ChangeFeed::hold() {
    holding_ = true;
    held_.clear();
    return Hold(*this);
}

ChangeFeed::Hold::~Hold() {
    if (!feed_) return;
    feed_->holding_ = false;
    feed_->held_.clear();
}

void ChangeFeed::Hold::release() {
    ChangeFeed* feed = std::exchange(feed_, nullptr);
    if (!feed) return;
    feed->holding_ = false;
    const std::vector<StoreChange> held = std::move(feed->held_);
    feed->held_.clear();
    for (const StoreChange& c : held) feed->tell(c);
}

void ChangeFeed::tell(const StoreChange& change) {
    // A listener may subscribe or leave while it hears: it works on a copy of the list.
    std::vector<Listener> now;
    now.reserve(listeners_->byId.size());
    for (const auto& [id, fn] : listeners_->byId) now.push_back(fn);
    for (const auto& fn : now) fn(change);
}

} // namespace cookvale
