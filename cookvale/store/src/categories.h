// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "store/userprompt.h"

#include <functional>
#include <string>

namespace cookvale {

// Deletes the current row of a category list (into its change set) after a yes/no question,
// unless `inUse` says a row refers to its key.
inline void deleteUnusedCategory(UserPrompt& prompt, db::Cursor& list, const char* key,
                                 const char* nameField,
                                 const std::function<bool(const db::Value&)>& inUse,
                                 const std::string& inUseMessage) {
    if (list.isEmpty()) return;
    if (inUse(list.value(key))) {
        prompt.tell(inUseMessage);
        return;
    }
    if (prompt.askYesNo("Confirmation!", "Are you sure you want to delete [ " +
                                             list.value(nameField).asText() + " ]"))
        list.remove();
}

// The same, in use when a row of `users` (pending rows included) refers to it by `key`.
inline void deleteUnusedCategory(UserPrompt& prompt, db::Cursor& list, const char* key,
                                 const char* nameField, const db::Cursor& users,
                                 const std::string& inUseMessage) {
    deleteUnusedCategory(
        prompt, list, key, nameField,
        [&](const db::Value& v) { return users.findRow(key, v) >= 0; }, inUseMessage);
}

} // namespace cookvale
