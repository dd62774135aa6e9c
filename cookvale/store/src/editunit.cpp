// SPDX-License-Identifier: MIT
#include "store/editunit.h"

namespace cookvale {

void EditUnit::commit() {
    try {
        for (db::Cursor* c : cursors_) c->post();
        db_.applyUpdates(cursors_);
    } catch (...) {
        abandon();
        throw;
    }
}

void EditUnit::abandon() {
    // Every row in insert goes before any set is dropped: re-reading a master would post them.
    for (db::Cursor* c : cursors_) c->cancel();
    for (db::Cursor* c : cursors_) c->discardUpdates();
}

} // namespace cookvale
