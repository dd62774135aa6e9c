// SPDX-License-Identifier: MIT
#include "db/database.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace db {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

FieldType typeOf(const std::string& declared, int& maxLength) {
    std::string t = upper(declared);
    maxLength = 0;
    if (auto open = t.find('('); open != std::string::npos)
        maxLength = std::atoi(t.c_str() + open + 1);
    if (t.find("INT") != std::string::npos) return FieldType::Integer;
    if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos ||
        t.find("CLOB") != std::string::npos)
        return FieldType::Text;
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
        t.find("DOUB") != std::string::npos)
        return FieldType::Real;
    return FieldType::Unknown;
}

} // namespace

Database::Database(const std::string& file) : conn_(file, Connection::Mode::ReadWrite) {
    // Fails here, with the engine's text, when the file is not a database.
    Statement(conn_, "SELECT count(*) FROM sqlite_master").step();
}

std::string Database::quote(const std::string& identifier) {
    std::string s = "\"";
    for (char c : identifier) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + "\"";
}

bool Database::hasTable(const std::string& table) {
    Statement& st =
        prepared("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    st.bind(1, Value(table));
    bool found = st.step();
    st.tryReset();
    return found;
}

std::vector<std::string> Database::tables() {
    Statement st(
        conn_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
               "ESCAPE '\\' ORDER BY name");
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.getText(0));
    return out;
}

const std::vector<Database::Column>& Database::columns(const std::string& table) {
    auto it = columns_.find(table);
    if (it != columns_.end()) return it->second;
    // Preparing a read of the table reports a missing one in the engine's own words.
    Statement probe(conn_, "SELECT * FROM " + quote(table) + " LIMIT 0");
    std::string createSql;
    {
        Statement st(conn_, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        st.bind(1, Value(table));
        if (st.step()) createSql = upper(st.getText(0));
    }
    bool autoinc = createSql.find("AUTOINCREMENT") != std::string::npos;
    std::vector<Column> cols;
    Statement st(conn_, "SELECT name, type, pk FROM pragma_table_info(?)");
    st.bind(1, Value(table));
    int pkCount = 0;
    while (st.step()) {
        Column c;
        c.name = st.getText(0);
        c.type = typeOf(st.getText(1), c.maxLength);
        c.pkOrder = static_cast<int>(st.getInt(2));
        c.primaryKey = c.pkOrder > 0;
        c.autoIncrement = false;
        if (c.primaryKey) ++pkCount;
        cols.push_back(c);
    }
    // Only a lone INTEGER PRIMARY KEY can carry AUTOINCREMENT in SQLite.
    if (autoinc && pkCount == 1)
        for (auto& c : cols)
            if (c.primaryKey && c.type == FieldType::Integer) c.autoIncrement = true;
    return columns_.emplace(table, std::move(cols)).first->second;
}

Statement& Database::prepared(const std::string& sql) {
    auto& slot = prepared_[sql];
    if (!slot) slot = std::make_unique<Statement>(conn_, sql);
    slot->tryReset();
    return *slot;
}

std::int64_t Database::largestValue(const std::string& table, const std::string& column) {
    Statement& st = prepared("SELECT MAX(" + quote(column) + ") FROM " + quote(table));
    st.step();
    std::int64_t top = st.isNull(0) ? 0 : st.getInt(0);
    st.tryReset();
    return top;
}

std::int64_t Database::reserveKey(const std::string& table, const std::string& column) {
    std::int64_t& last = reserved_[table];
    // Nothing in the file changed since this table's largest key was read (no row written
    // through this connection, no commit from another), so that key still holds: the rows of
    // an edit are posted one after another before any is written, and need read it only once.
    const std::int64_t changes = conn_.totalChanges();
    const std::int64_t version = dataVersion();
    auto seen = keysRead_.find(table);
    if (seen != keysRead_.end() && seen->second.changes == changes &&
        seen->second.dataVersion == version)
        return ++last;
    // The statements stay prepared, and their reads share one read transaction (one lock of
    // the file, not three).
    struct ReadTogether {
        Connection& c;
        bool mine;
        explicit ReadTogether(Connection& conn) : c(conn), mine(!conn.inTransaction()) {
            if (mine) c.exec("BEGIN DEFERRED");
        }
        ~ReadTogether() {
            if (!mine) return;
            try {
                c.exec("COMMIT");
            } catch (...) {
                // Nothing was written: the engine ends the read when the connection goes.
            }
        }
        ReadTogether(const ReadTogether&) = delete;
        ReadTogether& operator=(const ReadTogether&) = delete;
    } together(conn_);
    std::int64_t top = largestValue(table, column);
    {
        Statement& st = prepared("SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'");
        bool sequences = st.step();
        st.tryReset();
        if (sequences) {
            // Prepared only once the table exists: the engine creates it with the first such key.
            Statement& seq = prepared("SELECT seq FROM sqlite_sequence WHERE name = ?");
            seq.bind(1, Value(table));
            if (seq.step()) top = std::max(top, seq.getInt(0));
            seq.tryReset();
        }
    }
    keysRead_[table] = {changes, version};
    last = std::max(last, top) + 1;
    return last;
}

std::int64_t Database::dataVersion() {
    // Every check of a cursor's rows asks, hundreds of times in a save: while this connection
    // writes no other can commit, so a version read in the same write transaction still holds.
    const bool writing = conn_.inWriteTransaction();
    if (writing && versionWhileWriting_ && versionWriteEnds_ == conn_.writeEnds()) return version_;
    if (!dataVersion_) dataVersion_ = std::make_unique<Statement>(conn_, "PRAGMA data_version");
    dataVersion_->step();
    version_ = dataVersion_->getInt(0);
    dataVersion_->tryReset();
    versionWhileWriting_ = writing;
    versionWriteEnds_ = conn_.writeEnds();
    return version_;
}

void Database::noticeOutsideWrites() {
    const std::int64_t dataVersion = this->dataVersion();
    std::int64_t changes = conn_.totalChanges();
    if (changes != knownChanges_ || dataVersion != knownDataVersion_ ||
        conn_.rollbacks() != knownRollbacks_) {
        ++epoch_;
        knownChanges_ = changes;
        knownDataVersion_ = dataVersion;
        knownRollbacks_ = conn_.rollbacks();
    }
}

TableStamp Database::stamp(const std::string& table) {
    noticeOutsideWrites();
    return {epoch_, versions_[table]};
}

void Database::noteWrite(const std::string& table, std::int64_t rowid) {
    ++versions_[table];
    // The rows the statement and its triggers changed are this layer's own.
    knownChanges_ = conn_.totalChanges();
    constexpr std::size_t kKept = 4096;
    auto& written = written_[table];
    written.push_back(rowid);
    if (written.size() > kKept) written.pop_front();
}

bool Database::rowsWrittenSince(const std::string& table, TableStamp& since,
                                std::vector<std::int64_t>& rowids) {
    const TableStamp now = stamp(table);
    if (now.epoch != since.epoch || now.version < since.version) return false;
    const std::uint64_t behind = now.version - since.version;
    const auto& written = written_[table];
    if (behind > written.size()) return false;
    rowids.assign(written.end() - static_cast<std::ptrdiff_t>(behind), written.end());
    since = now;
    return true;
}

void Database::applyUpdates(std::initializer_list<Cursor*> cursors,
                            const std::function<void()>& alongside) {
    applyUpdates(std::vector<Cursor*>(cursors), alongside);
}

void Database::applyUpdates(const std::vector<Cursor*>& cursors,
                            const std::function<void()>& alongside) {
    for (Cursor* c : cursors) {
        c->ensureCurrent(); // a view read in part is written and read back in part
        c->checkBrowse();
    }
    try {
        Transaction t(conn_);
        for (Cursor* c : cursors) c->writeChanges();
        if (alongside) alongside();
        t.commit();
    } catch (...) {
        for (Cursor* c : cursors) {
            c->appliedInserts_.clear();
            c->writtenRows_.clear();
        }
        throw;
    }
    for (Cursor* c : cursors) {
        std::vector<std::int64_t> written = std::move(c->writtenRows_);
        c->writtenRows_.clear();
        // A cursor whose table nobody else wrote to only needs the rows it wrote read back,
        // so an apply costs the same however many rows the table holds.
        if (c->isOpen() && c->fresh()) {
            c->reloadRows(std::move(written));
            continue;
        }
        c->clearChanges();
        if (c->isOpen()) c->rebuild(true);
    }
}

} // namespace db
