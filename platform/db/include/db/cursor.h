// SPDX-License-Identifier: MIT
// Cursors over the tables of one database: a current row, navigation, editing states,
// change sets, master-detail links, lookup and calculated fields, filters.
#pragma once

#include "db/sqlite.h"
#include "db/value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {

class Database;
class Cursor;
class Filter;

// What a cursor knows of a table when it reads it (Database::stamp). Equal stamps mean that
// nothing has been written to the table since, by the cursors or otherwise: the epoch moves on
// every write the cursors did not make themselves (another connection, a statement run
// directly on the connection, a rollback), the version on every row a cursor wrote.
struct TableStamp {
    std::uint64_t epoch = 0;
    std::uint64_t version = 0;
    friend bool operator==(const TableStamp&, const TableStamp&) = default;
};

enum class FieldKind { Data, Lookup, Calculated };
enum class FieldType { Integer, Real, Text, Unknown };

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::Data;
    FieldType type = FieldType::Unknown;
    int maxLength = 0;          // characters; 0 means no limit
    bool autoIncrement = false; // assigned by the layer at post when left null
    std::string displayLabel;   // empty: the field's name
    std::string displayFormat;  // for numbers, e.g. "#.##"
};

// One row of a cursor's view, for readers that walk rows without moving the cursor
// (grids, calculated fields).
class RowRef {
public:
    static constexpr int kBuffer = -2; // the row being inserted or edited
    RowRef(const Cursor& c, int row) : c_(&c), row_(row) {}
    Value value(const std::string& field) const;
    const Cursor& cursor() const { return *c_; }
    int row() const { return row_; }

private:
    const Cursor* c_;
    int row_;
};

using CalcFunction = std::function<Value(const RowRef&)>;

// How a long list is read in parts: how many rows it has, then its first rows; the rest is
// read whole, by the list's own statement, when something needs a row past them (a value, a
// move there, a search for a row). A list no longer than the first rows is read whole at once.
struct ListPaging {
    ListPaging() = default;
    explicit ListPaging(std::string count) : countSql(std::move(count)) {}
    std::string countSql; // one number: how many rows the list's statement gives
    int headRows = 64;
    // The same rows in the same order by another way, quicker to the first ones of a list at
    // least this long; otherwise the first rows come from the list's own statement.
    std::string longHeadSql;
    int longFrom = 0;
    // The row of one key, with the list's columns: its statement takes the list's parameters,
    // then the key as its last. A search for a row by that field reads this row alone.
    std::string keyField;
    std::string keySql;
    bool enabled() const { return !countSql.empty(); }
};

enum class CursorEvent {
    Scrolled,     // the current row moved
    DataChanged,  // rows were read again, added, changed or removed
    StateChanged, // browse / insert / edit
    FieldChanged, // a value of the row being inserted or edited was set
    Posted,       // a row was posted (after DataChanged)
};

class Cursor {
public:
    enum class State { Inactive, Browse, Insert, Edit };

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Cursor* c, int id) : c_(c), id_(id) {}
        Subscription(Subscription&& o) noexcept : c_(o.c_), id_(o.id_) { o.c_ = nullptr; }
        Subscription& operator=(Subscription&& o) noexcept;
        ~Subscription();

    private:
        Cursor* c_ = nullptr;
        int id_ = 0;
    };

    virtual ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const std::string& name() const { return name_; }
    Database& database() const { return *db_; }

    // Opening checks the table or statement; the rows are read when something first needs
    // them (a count, a value, a move), so cursors nobody reads cost no reading. The same holds
    // for every later re-read (a refresh, a new master row, a filter): listeners hear
    // DataChanged at once, the rows come when asked for.
    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    // Shows what the table holds, keeping the current row where it can. A table cursor whose
    // table nobody has written to since it read it keeps the rows it has.
    void refresh();

    // Navigation. Moving while a row is being inserted or edited posts it first.
    // A cursor whose rows are not read yet reads only what the question needs where it can:
    // the current row (the first, or the one it was on) for a value, an edit or a new row, and
    // the one row of a key for locate. Its count and positions then wait until something asks
    // for them (recordCount, currentIndex, a move, a row by index), which reads the whole view.
    bool isEmpty() const;
    int recordCount() const;
    int currentIndex() const;
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int index);
    bool eof() const;
    bool bof() const;
    // Makes the first row whose field equals the value current; false (and no move) if none.
    // On a key the cursor can read a row by (a table's single-column key, a list's key
    // statement), with its rows not read yet, it reads that row alone.
    bool locate(const std::string& field, const Value& v);

    // Fields: data fields, then lookup fields, then calculated fields.
    const std::vector<FieldDef>& fields() const { return fields_; }
    int fieldIndex(const std::string& name) const; // -1 when absent
    const FieldDef& field(const std::string& name) const;
    void setDisplayLabel(const std::string& field, std::string label);
    void setDisplayFormat(const std::string& field, std::string format);

    // Values of the current row (the edit buffer while inserting or editing).
    Value value(const std::string& field) const;
    std::string displayText(const std::string& field) const;
    void setValue(const std::string& field, const Value& v);
    // Values of any row of the view.
    Value valueAt(int row, const std::string& field) const;
    std::string displayTextAt(int row, const std::string& field) const;

    // Editing.
    State state() const { return state_; }
    bool readOnly() const { return readOnly_; }
    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void remove();

    // Change sets.
    bool cachedUpdates() const { return cached_; }
    bool hasPendingChanges() const;
    void applyUpdates();
    void discardUpdates();

    // Filter text such as "Nutr_No=203 OR Nutr_No=204"; applies while filtering is on.
    // An empty text lets every row through. A text that does not parse throws.
    void setFilter(const std::string& text);
    const std::string& filterText() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // Follows the master's current row: only rows whose detailField equals the master's
    // masterField are shown, and new rows get that value.
    void setMaster(Cursor* master, const std::string& detailField, const std::string& masterField);
    Cursor* master() const { return master_; }

    void addLookupField(const std::string& name, const std::string& keyField, Cursor& source,
                        const std::string& sourceKey, const std::string& sourceResult);
    void addCalculatedField(const std::string& name, CalcFunction fn,
                            const std::string& displayFormat = {});

    // Finds a row of the view by a field value through a hash index built on first use.
    int findRow(const std::string& field, const Value& key) const;

    [[nodiscard]] Subscription subscribe(std::function<void(CursorEvent)> fn);
    // While disabled, events are held back; enabling sends one DataChanged if any came.
    void disableControls();
    void enableControls();

protected:
    Cursor(Database& db, std::string name, bool readOnly, bool cached);

    struct Row {
        std::vector<Value> v;
        std::int64_t rowid = 0;    // 0 for a row not stored yet
        std::uint64_t pending = 0; // the change that made this row, 0 for a stored one
    };

    // Subclasses read their rows (already restricted to the master link) in view order.
    virtual std::vector<Row> readRows() = 0;
    // A list read in parts puts its first rows in `head` and its length in `total`; false
    // when the cursor reads its rows whole.
    virtual bool readHead(std::vector<Row>& /*head*/, int& /*total*/) { return false; }
    // The rows whose field `field` equals the key, when the cursor can read them by it without
    // reading its other rows; false when it cannot.
    virtual bool readByKey(int /*field*/, const Value& /*key*/, std::vector<Row>& /*out*/) {
        return false;
    }
    // Whether readByKey reads by this field: a key, one row of the view at most per value.
    virtual bool readsByKey(int /*field*/) const { return false; }
    // The first row of the view alone (none for an empty one); false when the cursor cannot.
    virtual bool readFirst(std::vector<Row>& /*out*/) { return false; }
    virtual void describeFields(std::vector<FieldDef>& out) = 0;
    virtual void storeInsert(Row& row);
    virtual void storeUpdate(const Row& row);
    virtual void storeDelete(const Row& row);
    // The table whose rows the cursor shows, if it shows the rows of one table; the rows
    // stored under these rowids, whatever the master link and filter.
    virtual const std::string* storedTable() const { return nullptr; }
    virtual std::vector<Row> readRowsById(const std::vector<std::int64_t>& rowids);
    // After a write of the cursor's own: the write is part of what the cursor shows.
    void wroteRow(bool wasFresh, std::int64_t rowid);
    // True when the rows read last are still what the table holds (pending rows aside).
    bool fresh();

    const Value* masterLinkValue() const;
    int detailFieldIndex() const { return detailIdx_; }
    const std::vector<int>& orderColumns() const { return order_; }
    void setOrderColumns(std::vector<int> cols) { order_ = std::move(cols); }
    int dataFieldCount() const { return dataFields_; }

private:
    friend class Database;
    friend class RowRef;
    struct Change {
        enum Kind { Inserted, Modified, Deleted } kind;
        Row row;
    };
    struct Lookup {
        std::string name;
        std::string keyFieldName;
        int keyField = -1;
        Cursor* source;
        std::string sourceKey;
        std::string sourceResult;
    };

    struct Position {
        std::int64_t rowid = 0;
        std::uint64_t pending = 0;
        int index = -1;
    };
    // A read put off until the rows are needed; several in a row merge into one.
    struct PendingRead {
        bool due = false;
        bool keepPosition = true;
        bool reuse = true;
        bool relink = false; // the master's row was not read yet: compare links at the read
        Position position;
    };
    void notify(CursorEvent e);
    // Marks the rows to be read again (with reuse, a fresh cursor keeps the rows it has) and
    // tells listeners and details; the read itself happens at the first need.
    void rebuild(bool keepPosition, bool reuse = false, bool relink = false);
    void ensureRows() const {
        if (pending_.due) const_cast<Cursor*>(this)->readPending(false);
        if (partial_) const_cast<Cursor*>(this)->completeView();
    }
    // What the current row needs: a view read only in part (the current row alone) will do.
    void ensureCurrent() const {
        if (pending_.due) const_cast<Cursor*>(this)->readPending(true);
    }
    void readPending(bool currentOnly);
    // Whether the view may be read in part now: rows of one table or list, unfiltered, not
    // following a master, with no change set.
    bool canReadInPart() const;
    // Reads the current row alone (the row of the kept position, or the first); false when
    // the cursor cannot.
    bool readCurrentOnly(const Position& p, bool keep);
    // Reads the whole view in place of the part of it held, keeping the current row.
    void completeView();
    // The rows the view holds now (the part of it, while it is read in part).
    int heldRows() const { return static_cast<int>(view_.size()); }
    // The length of the view, rows not read yet included.
    int viewLength() const {
        return static_cast<int>(unreadFrom_ != kAllRead ? listLength_ : view_.size());
    }
    void readView();
    // A row of the view; a row past the first ones of a list read in parts has the rest read.
    const Row* viewRow(int index) const;
    void readRest();
    // Ends a change set without reading the whole table: drops the set's rows from the view
    // (found by their place in its order), then reads back the stored rows of these rowids.
    void reloadRows(std::vector<std::int64_t> rowids);
    // Brings a view with no changes of its own up to date with the rows other cursors wrote
    // to its table since it was read, reading back only those; false when that is not known.
    bool catchUp();
    // Reads the stored rows of these rowids (sorted, unique) and puts each the view shows where
    // its values place it.
    void placeStoredRows(const std::vector<std::int64_t>& rowids);
    Position savePosition(bool keepPosition);
    // Puts the current row back after a read; restorePosition also tells listeners and details.
    void placePosition(bool keepPosition, const Position& p);
    void restorePosition(bool keepPosition, const Position& p);
    bool visible(const Row& r) const;
    bool rowLess(const Row& a, const Row& b) const;
    void placeRow(Row row);
    void eraseRow(const Row& r);
    Change* findChange(const Row& r);
    void checkLengths(const Row& r) const;
    void checkBrowse();
    void setCurrent(int index, bool notifyScroll = true);
    const Row* currentRow() const;
    Value computeField(const Row& r, int row, int idx) const;
    Value valueOfRow(const Row& r, int row, int idx) const;
    void writeChanges(); // inside the caller's transaction
    void clearChanges() { changes_.clear(); }
    void masterEvent(CursorEvent e);
    void resolveFields();
    void invalidateIndexes() { ++version_; }

    Database* db_;
    std::string name_;
    bool readOnly_;
    bool cached_;
    State state_ = State::Inactive;
    std::vector<FieldDef> fields_;
    int dataFields_ = 0;
    std::vector<Row> view_;
    static constexpr std::size_t kAllRead = static_cast<std::size_t>(-1);
    std::size_t unreadFrom_ = kAllRead; // rows of the view from here on wait for readRest
    std::size_t listLength_ = 0;        // the view's length while some of it is unread
    // view_ holds some of the view's rows, in view order (a row read by key, the first row,
    // rows posted since); positions in it are not the view's. completeView reads the rest.
    bool partial_ = false;
    // The row removed last while the view was held in part: where the current row goes.
    std::optional<Row> removedAt_;
    int partialKey_ = -1; // the field a list's row was read by, to find it again
    std::vector<Change> changes_;
    std::vector<std::pair<std::uint64_t, std::int64_t>> appliedInserts_; // pending -> rowid
    std::vector<std::int64_t> writtenRows_; // rowids an apply wrote, until it reads them back
    PendingRead pending_;
    TableStamp readStamp_;
    bool stamped_ = false;
    std::uint64_t nextPending_ = 1;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    Row buffer_;
    std::vector<int> order_;
    std::string filterText_;
    std::unique_ptr<Filter> filter_;
    bool filtered_ = false;
    Cursor* master_ = nullptr;
    std::string detailField_, masterField_;
    int detailIdx_ = -1;
    std::vector<Cursor*> details_;
    Value lastLink_;
    bool linkKnown_ = false;
    std::map<std::string, std::string> labels_, formats_;
    std::vector<Lookup> lookups_; // by field index - dataFields_
    struct Calc {
        std::string name;
        CalcFunction fn;
        std::string format;
    };
    std::vector<Calc> calcs_; // by field index - dataFields_ - lookups
    std::vector<std::pair<int, std::function<void(CursorEvent)>>> listeners_;
    int nextListener_ = 1;
    int disabled_ = 0;
    bool heldEvent_ = false;
    std::uint64_t version_ = 0;
    mutable std::unordered_map<int,
                               std::pair<std::uint64_t, std::unordered_map<Value, int, ValueHash>>>
        indexes_;
};

// All rows of one table, in key order (in link-field order when it follows a master).
class TableCursor : public Cursor {
public:
    TableCursor(Database& db, std::string name, std::string table, bool cachedUpdates);
    const std::string& table() const { return table_; }

protected:
    std::vector<Row> readRows() override;
    void describeFields(std::vector<FieldDef>& out) override;
    void storeInsert(Row& row) override;
    void storeUpdate(const Row& row) override;
    void storeDelete(const Row& row) override;
    const std::string* storedTable() const override { return &table_; }
    std::vector<Row> readRowsById(const std::vector<std::int64_t>& rowids) override;
    bool readsByKey(int field) const override;
    bool readByKey(int field, const Value& key, std::vector<Row>& out) override;
    bool readFirst(std::vector<Row>& out) override;

private:
    Statement& cached(std::unique_ptr<Statement>& slot, const std::string& sql);
    Row readRow(Statement& st) const;

    std::string table_;
    std::string selectSql_;
    int rowidAlias_ = -1; // a lone INTEGER PRIMARY KEY: the engine fills it when left null
    std::unique_ptr<Statement> insert_, update_, delete_, select_, selectOne_;
    std::string selectText_;
};

// The rows of a SELECT; read-only. Parameters are bound, never pasted into the text; every
// statement of the list (its count and first rows too) takes the same ones, as many as it has.
class QueryCursor : public Cursor {
public:
    QueryCursor(Database& db, std::string name);
    void setSql(std::string sql, std::vector<Value> params = {}, ListPaging paging = {});
    const std::string& sql() const { return sql_; }
    // Hands each row of the list to `row` as the engine gives it, in order, keeping none: for
    // one pass over a long list (a listing, an export). Field i is column i of the statement.
    // A closed list has no rows.
    void forEachRow(const std::function<void(const Statement&)>& row);

protected:
    std::vector<Row> readRows() override;
    bool readHead(std::vector<Row>& head, int& total) override;
    bool readsByKey(int field) const override;
    bool readByKey(int field, const Value& key, std::vector<Row>& out) override;
    void describeFields(std::vector<FieldDef>& out) override;

private:
    struct Kept {
        std::unique_ptr<Statement> statement;
        std::string text;
    };
    // The statement of this text, compiled once and kept for the reads after.
    Statement& statement(Kept& kept, const std::string& text);
    std::vector<Row> read(Statement& st);
    std::string limited(const std::string& sql) const;

    std::string sql_;
    std::vector<Value> params_;
    ListPaging paging_;
    Kept list_, count_, head_, longHead_, key_;
};

// Shows at most as many decimals as the format has after its point, drops trailing zeros.
std::string formatNumber(const std::string& format, double v);

} // namespace db
