// SPDX-License-Identifier: MIT
#include "db/database.h"

#include <algorithm>

namespace db {

TableCursor::TableCursor(Database& db, std::string name, std::string table, bool cachedUpdates)
    : Cursor(db, std::move(name), false, cachedUpdates), table_(std::move(table)) {}

void TableCursor::describeFields(std::vector<FieldDef>& out) {
    const auto& cols = database().columns(table_);
    std::vector<std::pair<int, int>> pk; // (pk order, field index)
    selectSql_ = "SELECT rowid";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        FieldDef f;
        f.name = c.name;
        f.type = c.type;
        f.maxLength = c.maxLength;
        f.autoIncrement = c.autoIncrement;
        out.push_back(f);
        if (c.primaryKey) pk.emplace_back(c.pkOrder, static_cast<int>(i));
        selectSql_ += ", " + Database::quote(c.name);
    }
    selectSql_ += " FROM " + Database::quote(table_);
    std::sort(pk.begin(), pk.end());
    rowidAlias_ =
        pk.size() == 1 && out[static_cast<std::size_t>(pk[0].second)].type == FieldType::Integer
            ? pk[0].second
            : -1;
    std::vector<int> order;
    for (auto& [o, i] : pk) order.push_back(i);
    setOrderColumns(std::move(order));
}

std::vector<Cursor::Row> TableCursor::readRows() {
    std::string sql = selectSql_;
    const Value* link = nullptr;
    if (master()) {
        link = masterLinkValue();
        if (!link || link->isNull()) return {};
        sql += " WHERE " +
               Database::quote(fields()[static_cast<std::size_t>(detailFieldIndex())].name) +
               " = ?";
    }
    sql += " ORDER BY ";
    for (int c : orderColumns())
        sql += Database::quote(fields()[static_cast<std::size_t>(c)].name) + ", ";
    sql += "rowid";

    // A detail re-reads with the same text at every move of its master: keep it prepared.
    if (sql != selectText_) select_.reset();
    selectText_ = sql;
    Statement& st = cached(select_, sql);
    if (link) st.bind(1, *link);
    std::vector<Row> rows;
    while (st.step()) rows.push_back(readRow(st));
    st.tryReset();
    return rows;
}

bool TableCursor::readsByKey(int field) const {
    // The table's own key of one column: one row per value, found through its index.
    return !master() && orderColumns().size() == 1 && orderColumns().front() == field;
}

bool TableCursor::readByKey(int field, const Value& key, std::vector<Row>& out) {
    if (!readsByKey(field)) return false;
    Statement& st = database().prepared(
        selectSql_ + " WHERE " + Database::quote(fields()[static_cast<std::size_t>(field)].name) +
        " = ? ORDER BY rowid");
    st.bind(1, key);
    out.clear();
    while (st.step()) out.push_back(readRow(st));
    st.tryReset();
    return true;
}

bool TableCursor::readFirst(std::vector<Row>& out) {
    if (master()) return false;
    std::string sql = selectSql_ + " ORDER BY ";
    for (int c : orderColumns())
        sql += Database::quote(fields()[static_cast<std::size_t>(c)].name) + ", ";
    Statement& st = database().prepared(sql + "rowid LIMIT 1");
    out.clear();
    if (st.step()) out.push_back(readRow(st));
    st.tryReset();
    return true;
}

Cursor::Row TableCursor::readRow(Statement& st) const {
    const int n = dataFieldCount();
    Row r;
    r.rowid = st.getInt(0);
    r.v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) r.v.push_back(st.get(i + 1));
    return r;
}

std::vector<Cursor::Row> TableCursor::readRowsById(const std::vector<std::int64_t>& rowids) {
    std::vector<Row> rows;
    // The rows of one apply mostly have consecutive rowids: one range read brings them all.
    if (rowids.size() > 1 && std::is_sorted(rowids.begin(), rowids.end()) &&
        rowids.back() - rowids.front() + 1 == static_cast<std::int64_t>(rowids.size())) {
        Statement& range = database().prepared(selectSql_ + " WHERE rowid BETWEEN ? AND ?");
        range.bindAll(rowids.front(), rowids.back());
        while (range.step()) rows.push_back(readRow(range));
        range.tryReset();
        return rows;
    }
    Statement& st = cached(selectOne_, selectSql_ + " WHERE rowid = ?");
    for (std::int64_t id : rowids) {
        st.bind(1, Value(id));
        if (st.step()) rows.push_back(readRow(st));
        st.tryReset();
    }
    return rows;
}

namespace {
std::string columnList(const std::vector<FieldDef>& f, int n, const char* sep, const char* suffix) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += sep;
        s += Database::quote(f[static_cast<std::size_t>(i)].name) + suffix;
    }
    return s;
}
} // namespace

Statement& TableCursor::cached(std::unique_ptr<Statement>& slot, const std::string& sql) {
    if (!slot) slot = std::make_unique<Statement>(database().connection(), sql);
    slot->tryReset();
    return *slot;
}

void TableCursor::storeInsert(Row& row) {
    const int n = dataFieldCount();
    std::string sql = "INSERT INTO " + Database::quote(table_) + " (" +
                      columnList(fields(), n, ", ", "") + ") VALUES (";
    for (int i = 0; i < n; ++i) sql += i ? ", ?" : "?";
    sql += ")";
    Statement& st = cached(insert_, sql);
    for (int i = 0; i < n; ++i) st.bind(i + 1, row.v[static_cast<std::size_t>(i)]);
    bool wasFresh = fresh();
    st.run();
    st.tryReset();
    row.rowid = database().connection().lastInsertRowid();
    wroteRow(wasFresh, row.rowid);
    if (rowidAlias_ >= 0 && row.v[static_cast<std::size_t>(rowidAlias_)].isNull())
        row.v[static_cast<std::size_t>(rowidAlias_)] = Value(row.rowid);
}

void TableCursor::storeUpdate(const Row& row) {
    const int n = dataFieldCount();
    std::string sql = "UPDATE " + Database::quote(table_) + " SET " +
                      columnList(fields(), n, ", ", " = ?") + " WHERE rowid = ?";
    Statement& st = cached(update_, sql);
    for (int i = 0; i < n; ++i) st.bind(i + 1, row.v[static_cast<std::size_t>(i)]);
    st.bind(n + 1, Value(row.rowid));
    bool wasFresh = fresh();
    st.run();
    st.tryReset();
    wroteRow(wasFresh, row.rowid);
}

void TableCursor::storeDelete(const Row& row) {
    Statement& st = cached(delete_, "DELETE FROM " + Database::quote(table_) + " WHERE rowid = ?");
    st.bind(1, Value(row.rowid));
    bool wasFresh = fresh();
    st.run();
    st.tryReset();
    wroteRow(wasFresh, row.rowid);
}

QueryCursor::QueryCursor(Database& db, std::string name)
    : Cursor(db, std::move(name), true, false) {}

void QueryCursor::setSql(std::string sql, std::vector<Value> params, ListPaging paging) {
    sql_ = std::move(sql);
    params_ = std::move(params);
    paging_ = std::move(paging);
}

Statement& QueryCursor::statement(Kept& kept, const std::string& text) {
    if (!kept.statement || kept.text != text) {
        kept.statement.reset();
        kept.statement = std::make_unique<Statement>(database().connection(), text);
        kept.text = text;
    }
    Statement& st = *kept.statement;
    st.tryReset();
    const int n = std::min(st.parameterCount(), static_cast<int>(params_.size()));
    for (int i = 0; i < n; ++i) st.bind(i + 1, params_[static_cast<std::size_t>(i)]);
    return st;
}

void QueryCursor::describeFields(std::vector<FieldDef>& out) {
    if (sql_.empty()) throw Error(name() + ": no statement");
    Statement& st = statement(list_, sql_);
    for (int i = 0; i < st.columnCount(); ++i) {
        FieldDef f;
        f.name = st.columnName(i);
        out.push_back(f);
    }
    // The other statements of the list fail at the open too, not at the first read.
    if (paging_.enabled()) {
        statement(count_, paging_.countSql);
        statement(head_, limited(sql_));
        if (!paging_.longHeadSql.empty()) statement(longHead_, limited(paging_.longHeadSql));
        if (!paging_.keySql.empty()) statement(key_, paging_.keySql);
    }
}

bool QueryCursor::readsByKey(int field) const {
    return !paging_.keySql.empty() && field >= 0 && field < static_cast<int>(fields().size()) &&
           fields()[static_cast<std::size_t>(field)].name == paging_.keyField;
}

bool QueryCursor::readByKey(int field, const Value& key, std::vector<Row>& out) {
    if (!readsByKey(field)) return false;
    Statement& st = statement(key_, paging_.keySql);
    st.bind(st.parameterCount(), key);
    out = read(st);
    return true;
}

std::vector<Cursor::Row> QueryCursor::read(Statement& st) {
    std::vector<Row> rows;
    const int n = dataFieldCount();
    while (st.step()) {
        Row r;
        r.v.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) r.v.push_back(st.get(i));
        rows.push_back(std::move(r));
    }
    st.tryReset(); // no read stays open on the connection
    return rows;
}

std::vector<Cursor::Row> QueryCursor::readRows() {
    return read(statement(list_, sql_));
}

void QueryCursor::forEachRow(const std::function<void(const Statement&)>& row) {
    if (!isOpen()) return;
    Statement& st = statement(list_, sql_);
    try {
        while (st.step()) row(st);
    } catch (...) {
        st.tryReset();
        throw;
    }
    st.tryReset(); // no read stays open on the connection
}

std::string QueryCursor::limited(const std::string& sql) const {
    return sql + " LIMIT " + std::to_string(paging_.headRows);
}

bool QueryCursor::readHead(std::vector<Row>& head, int& total) {
    if (!paging_.enabled()) return false;
    Statement& count = statement(count_, paging_.countSql);
    total = count.step() ? static_cast<int>(count.getInt(0)) : 0;
    count.tryReset();
    if (total <= paging_.headRows) {
        head = readRows();
        total = static_cast<int>(head.size());
        return true;
    }
    const bool longList = !paging_.longHeadSql.empty() && total >= paging_.longFrom;
    head = longList ? read(statement(longHead_, limited(paging_.longHeadSql)))
                    : read(statement(head_, limited(sql_)));
    total = std::max(total, static_cast<int>(head.size()));
    return true;
}

} // namespace db
