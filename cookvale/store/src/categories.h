// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "store/userprompt.h"

#include <string>

namespace cookvale {

// Deletes the current row of a category list (into its change set) after a yes/no question,
// unless a row of `users` (pending rows included) refers to it by `key`.
inline void deleteUnusedCategory(UserPrompt& prompt, db::Cursor& list, const char* key,
                                 const char* nameField, const db::Cursor& users,
                                 const std::string& inUseMessage) {
    if (list.isEmpty()) return;
    if (users.findRow(key, list.value(key)) >= 0) {
        prompt.tell(inUseMessage);
        return;
    }
    if (prompt.askYesNo("Confirmation!", "Are you sure you want to delete [ " +
                                             list.value(nameField).asText() + " ]"))
        list.remove();
}

} // namespace cookvale
