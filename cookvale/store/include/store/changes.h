// SPDX-License-Identifier: MIT
// What the store's operations announce after each change they wrote, so that every list, tab,
// tree and preview can show the stored state, whichever window or tool made the change. No
// widgets here: a window subscribes and refreshes what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace cookvale {

enum class Change {
    RecipeSaved,      // key: R_ID. A recipe was added or written (row, types, ingredients,
                      // links or totals), by any operation.
    RecipeDeleted,    // key: R_ID.
    FoodSaved,        // key: NDB_No. A food was added or its values or measures written.
    FoodDeleted,      // key: NDB_No.
    RecipeCategories, // cuisines or recipe types were added, renamed or deleted.
    FoodGroups,       // food groups were added, renamed or deleted.
    Searches,         // keywords or saved searches of either side were written.
};

struct StoreChange {
    Change what;
    std::int64_t key = 0; // the recipe's or food's number; 0 for the lists
    friend bool operator==(const StoreChange&, const StoreChange&) = default;
};

// One feed for both data modules. Listeners hear a change after it is committed and after the
// modules' own cursors show it.
class ChangeFeed {
public:
    using Listener = std::function<void(const StoreChange&)>;

    // Listens while it lives.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class ChangeFeed;
        struct Listeners;
        Subscription(std::weak_ptr<Listeners> listeners, int id)
            : listeners_(std::move(listeners)), id_(id) {}
        std::weak_ptr<Listeners> listeners_;
        int id_ = 0;
    };

    // Keeps the changes announced while it lives until the write that holds them is committed:
    // release() then tells them, in order; dropped unreleased (the write rolled back), it forgets
    // them, since the listeners still show what is stored.
    class Hold {
    public:
        Hold(Hold&& other) noexcept : feed_(std::exchange(other.feed_, nullptr)) {}
        Hold& operator=(Hold&&) = delete;
        ~Hold();
        void release();

    private:
        friend class ChangeFeed;
        explicit Hold(ChangeFeed& feed) : feed_(&feed) {}
        ChangeFeed* feed_;
    };

    ChangeFeed();
    [[nodiscard]] Subscription subscribe(Listener fn);
    // Tells every listener, in the order they subscribed. A listener that subscribes or leaves
    // while hearing takes effect from the next change. Kept back while a Hold lives.
    void announce(const StoreChange& change);
    // One hold at a time.
    [[nodiscard]] Hold hold();

private:
    void tell(const StoreChange& change);

    std::shared_ptr<Subscription::Listeners> listeners_;
    bool holding_ = false;
    std::vector<StoreChange> held_;
};

struct ChangeFeed::Subscription::Listeners {
    int next = 1;
    std::map<int, Listener> byId;
};

} // namespace cookvale
