// SPDX-License-Identifier: MIT
#pragma once

#include "db/cursor.h"
#include "db/sqlite.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace db {

// A database file with what the cursors over it share: table descriptions, the keys
// reserved for pending rows, and the writing of change sets.
class Database {
public:
    explicit Database(const std::string& file);

    Connection& connection() { return conn_; }
    const std::string& file() const { return conn_.path(); }

    struct Column {
        std::string name;
        FieldType type;
        int maxLength;
        bool primaryKey;
        int pkOrder;
        bool autoIncrement;
    };
    // Throws Error with the engine's text when the table does not exist.
    const std::vector<Column>& columns(const std::string& table);
    bool hasTable(const std::string& table);
    std::vector<std::string> tables();

    // Largest value of one column as stored (pending rows do not count); 0 for an empty table.
    std::int64_t largestValue(const std::string& table, const std::string& column);

    // A key for a new row of a table with an autoincrement column. Never hands out a key
    // twice while this object lives, even when the row that held it was discarded.
    std::int64_t reserveKey(const std::string& table, const std::string& column);

    // Writes the change sets of all the cursors in one transaction, then re-reads them.
    // On failure nothing is written and every change set stays as it was. `alongside` runs in
    // the same transaction after the change sets are written, for writes that must go with
    // them: its failure, or the commit's, undoes everything and keeps the change sets too.
    // (Called inside a transaction of the caller's, a later failure of that one would find the
    // change sets already gone: what has to go with them goes in `alongside`.)
    void applyUpdates(std::initializer_list<Cursor*> cursors,
                      const std::function<void()>& alongside = {});
    void applyUpdates(const std::vector<Cursor*>& cursors,
                      const std::function<void()>& alongside = {});

    // Quotes an identifier for statement text; names come from the schema, not from users.
    static std::string quote(const std::string& identifier);

    TableStamp stamp(const std::string& table);
    // Called by the cursors after each row they write.
    void noteWrite(const std::string& table, std::int64_t rowid);
    // The rows the cursors wrote to a table since a stamp of it, when only they wrote to it
    // since and the record of their writes reaches back that far; the stamp is then brought up
    // to now. False (and the stamp as it was) otherwise.
    bool rowsWrittenSince(const std::string& table, TableStamp& since,
                          std::vector<std::int64_t>& rowids);

    // A statement prepared once and kept, reset for its next use: for reads made at every
    // post, apply or search (keys for posted rows, rows read back, which index a search can
    // use), which must not be compiled again each time. Step it to its end or reset it before
    // the next use of the same text.
    Statement& prepared(const std::string& sql);

private:
    void noticeOutsideWrites();
    // Changes whenever another connection commits to the file.
    std::int64_t dataVersion();

    Connection conn_;
    std::map<std::string, std::vector<Column>> columns_;
    std::map<std::string, std::int64_t> reserved_;
    // When each table's largest key was last read: this connection's count of changed rows
    // and the file's data version then.
    struct KeysRead {
        std::int64_t changes;
        std::int64_t dataVersion;
    };
    std::map<std::string, KeysRead> keysRead_;
    std::map<std::string, std::uint64_t> versions_;
    // Per table, the rowid each recent version wrote (the last version's at the back); kept
    // short, since a cursor further behind reads its table whole anyway.
    std::map<std::string, std::deque<std::int64_t>> written_;
    std::uint64_t epoch_ = 1;
    std::int64_t knownChanges_ = 0;
    std::int64_t knownDataVersion_ = 0;
    std::uint64_t knownRollbacks_ = 0;
    std::unique_ptr<Statement> dataVersion_;
    // The data version read last, and whether it was read in a write transaction (the
    // connection's count of ended ones then): it holds until that transaction ends.
    std::int64_t version_ = 0;
    bool versionWhileWriting_ = false;
    std::uint64_t versionWriteEnds_ = 0;
    std::map<std::string, std::unique_ptr<Statement>> prepared_;
};

} // namespace db
