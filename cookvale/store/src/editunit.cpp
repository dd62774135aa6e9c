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

void EditUnit::commitKeeping() {
    std::vector<db::Cursor*> open;
    for (db::Cursor* c : cursors_)
        if (c->state() == db::Cursor::State::Insert || c->state() == db::Cursor::State::Edit)
            open.push_back(c);
    for (db::Cursor* c : cursors_) c->post();
    try {
        db_.applyUpdates(cursors_);
    } catch (...) {
        // A failed apply keeps every change set; the row being typed is put back in edit.
        for (db::Cursor* c : open) {
            try {
                c->edit();
            } catch (...) {
                // Its change is in the set all the same; the dialog shows it in browse.
            }
        }
        throw;
    }
}

void EditUnit::abandon() {
    // Every row in insert goes before any set is dropped: re-reading a master would post them.
    for (db::Cursor* c : cursors_) c->cancel();
    for (db::Cursor* c : cursors_) c->discardUpdates();
}

} // namespace cookvale
