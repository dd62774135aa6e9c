// SPDX-License-Identifier: MIT
// How a window's edit ends: the data module opens it (begin ...), the window shows its dialogs,
// and the module ends it with the user's answer. Every change set the edit touched is written
// in one transaction, or none is.
#pragma once

#include "db/cursor.h"
#include "db/database.h"

#include <initializer_list>
#include <vector>

namespace cookvale {

enum class EditEnd { Ok, Cancel };

// The change-set cursors of one edit.
class EditUnit {
public:
    EditUnit(db::Database& db, std::initializer_list<db::Cursor*> cursors)
        : db_(db), cursors_(cursors) {}

    // Posts the rows still in insert or edit and writes every change set in one transaction.
    // A write that fails stores nothing; the edit is then abandoned (so no half of it waits for
    // a later apply) and the error goes on to the caller.
    void commit();
    // Cancels the rows still in insert or edit and drops every change set: the cursors show
    // what the tables hold.
    void abandon();
    void end(EditEnd how) { how == EditEnd::Ok ? commit() : abandon(); }
    // As commit, but a write that fails stores nothing and leaves the edit as it stood (its
    // change sets, and the rows that were in insert or edit back in edit), so that the dialog
    // that made it can be shown again; the error goes on to the caller.
    void commitKeeping();
    void endKeeping(EditEnd how) { how == EditEnd::Ok ? commitKeeping() : abandon(); }

private:
    db::Database& db_;
    std::vector<db::Cursor*> cursors_;
};

} // namespace cookvale
