// SPDX-License-Identifier: MIT
#include "db/sqlite.h"

#include "db/collation.h"

#include <sqlite3.h>

namespace db {

Connection::Connection(const std::string& path, Mode mode) : path_(path) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("Cannot open database \"" + path + "\": " + msg, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_commit_hook(
        db_, [](void* self) { return ++static_cast<Connection*>(self)->writeEnds_, 0; }, this);
    sqlite3_rollback_hook(
        db_, [](void* self) { ++static_cast<Connection*>(self)->writeEnds_; }, this);
    sqlite3_busy_timeout(db_, 2000);
    check(addFoldCollation(db_), "Cannot add the FOLD collation");
    exec("PRAGMA foreign_keys = OFF");
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

void Connection::check(int rc, std::string_view context) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    std::string msg = sqlite3_errmsg(db_);
    if (!context.empty()) msg = std::string(context) + ": " + msg;
    throw Error(msg, rc);
}

void Connection::exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(msg, rc);
    }
}

std::int64_t Connection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(db_);
}
int Connection::changes() const {
    return sqlite3_changes(db_);
}
bool Connection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}
bool Connection::inWriteTransaction() const {
    return sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE;
}
std::int64_t Connection::totalChanges() const {
    return sqlite3_total_changes64(db_);
}

Statement::Statement(const Connection& conn, std::string_view sql) : conn_(&conn) {
    int rc = sqlite3_prepare_v2(conn.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_,
                                nullptr);
    conn.check(rc);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : conn_(other.conn_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Statement& Statement::bind(int index, const Value& v) {
    int rc;
    if (v.isNull())
        rc = sqlite3_bind_null(stmt_, index);
    else if (v.isInteger())
        rc = sqlite3_bind_int64(stmt_, index, v.asInt());
    else if (v.isReal())
        rc = sqlite3_bind_double(stmt_, index, v.asDouble());
    else {
        std::string s = v.asText();
        rc =
            sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    conn_->check(rc);
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    conn_->check(rc);
    return false;
}

void Statement::reset() {
    int rc = sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    conn_->check(rc);
}

int Statement::tryReset() noexcept {
    int rc = sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc;
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}
int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}
std::string Statement::columnName(int i) const {
    return sqlite3_column_name(stmt_, i);
}
bool Statement::isNull(int i) const {
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
Statement::Kind Statement::kind(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_NULL:
        return Kind::Null;
    default:
        return Kind::Text;
    }
}

std::int64_t Statement::getInt(int i) const {
    return sqlite3_column_int64(stmt_, i);
}
double Statement::getDouble(int i) const {
    return sqlite3_column_double(stmt_, i);
}

std::string_view Statement::getTextView(int i) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string_view();
}

std::string Statement::getText(int i) const {
    return std::string(getTextView(i));
}

Value Statement::get(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt_, i));
    case SQLITE_NULL:
        return Value();
    default:
        return Value(getText(i));
    }
}

Transaction::Transaction(Connection& conn) : conn_(conn), nested_(conn.inTransaction()) {
    conn_.exec(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        conn_.noteRollback();
        try {
            conn_.exec(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
        } catch (...) {
            // A failed rollback leaves SQLite to roll back when the connection closes.
        }
    }
}

void Transaction::commit() {
    conn_.exec(nested_ ? "RELEASE nested" : "COMMIT");
    done_ = true;
}

} // namespace db
