// SPDX-License-Identifier: MIT
// RAII over SQLite's C API. The engine's header stays inside this layer.
#pragma once

#include "db/value.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// An engine or layer error, carrying the engine's result code (0 for the layer's own).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

class Connection {
public:
    enum class Mode { ReadWrite, ReadOnly, Create };
    // Throws Error naming the file when it cannot be opened; ReadWrite and ReadOnly never
    // create a missing file.
    explicit Connection(const std::string& path, Mode mode = Mode::ReadWrite);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const std::string& sql);
    std::int64_t lastInsertRowid() const;
    int changes() const;
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    bool inTransaction() const;
    // Rows changed through this connection since it opened, triggers' changes included.
    std::int64_t totalChanges() const;
    // Rollbacks of Transaction objects on this connection so far: each may have undone writes
    // that readers of the tables already took in.
    std::uint64_t rollbacks() const { return rollbacks_; }
    void noteRollback() { ++rollbacks_; }
    // True while this connection holds a write transaction: no other connection can commit.
    bool inWriteTransaction() const;
    // Write transactions of this connection that ended (committed or rolled back) so far.
    std::uint64_t writeEnds() const { return writeEnds_; }

    // Throws Error with the engine's message when rc is not a success code.
    void check(int rc, std::string_view context = {}) const;

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::uint64_t rollbacks_ = 0;
    std::uint64_t writeEnds_ = 0;
};

class Statement {
public:
    Statement(const Connection& conn, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    // Parameters count from 1, as in SQLite.
    Statement& bind(int index, const Value& v);
    template <typename... Ts>
    Statement& bindAll(const Ts&... vs) {
        int i = 0;
        (bind(++i, Value(vs)), ...);
        return *this;
    }
    // Steps once; true while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run() {
        while (step()) {}
    }
    void reset();
    int tryReset() noexcept;

    int columnCount() const;
    int parameterCount() const;
    std::string columnName(int i) const;
    bool isNull(int i) const;
    enum class Kind { Null, Integer, Real, Text };
    Kind kind(int i) const;
    std::int64_t getInt(int i) const;
    double getDouble(int i) const;
    std::string getText(int i) const;
    std::string_view getTextView(int i) const;
    Value get(int i) const;

private:
    const Connection* conn_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back in its destructor unless committed. Inside another transaction it is a
// savepoint, so an operation can be all-or-nothing within a larger one.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& conn_;
    bool done_ = false;
    bool nested_ = false;
};

} // namespace db
