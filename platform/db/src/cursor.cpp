// SPDX-License-Identifier: MIT
#include "db/cursor.h"

#include "db/database.h"
#include "db/utf8.h"
#include "filter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace db {

namespace {

std::vector<std::int64_t> sortedUnique(std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

Value coerce(FieldType t, const Value& v) {
    if (v.isNull()) return v;
    switch (t) {
    case FieldType::Integer:
        if (v.isText()) return v.asText().empty() ? Value() : Value(v.asInt());
        if (v.isReal() && std::floor(v.asDouble()) == v.asDouble()) return Value(v.asInt());
        return v;
    case FieldType::Real:
        if (v.isText() && v.asText().empty()) return Value();
        return Value(v.asDouble());
    case FieldType::Text: {
        // An empty text is stored as null, as the engine's text fields do.
        std::string s = v.asText();
        return s.empty() ? Value() : Value(std::move(s));
    }
    case FieldType::Unknown:
        break;
    }
    return v;
}

} // namespace

Value RowRef::value(const std::string& field) const {
    return c_->valueAt(row_, field);
}

Cursor::Subscription& Cursor::Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        this->~Subscription();
        c_ = o.c_;
        id_ = o.id_;
        o.c_ = nullptr;
    }
    return *this;
}

Cursor::Subscription::~Subscription() {
    if (!c_) return;
    auto& l = c_->listeners_;
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.first == id_; }), l.end());
    c_ = nullptr;
}

Cursor::Cursor(Database& db, std::string name, bool readOnly, bool cached)
    : db_(&db), name_(std::move(name)), readOnly_(readOnly), cached_(cached) {}

Cursor::~Cursor() {
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Cursor* d : details_) d->master_ = nullptr;
}

void Cursor::resolveFields() {
    std::vector<FieldDef> all;
    describeFields(all);
    dataFields_ = static_cast<int>(all.size());
    for (auto& l : lookups_) {
        FieldDef f;
        f.name = l.name;
        f.kind = FieldKind::Lookup;
        all.push_back(f);
    }
    for (auto& c : calcs_) {
        FieldDef f;
        f.name = c.name;
        f.kind = FieldKind::Calculated;
        f.type = FieldType::Real;
        f.displayFormat = c.format;
        all.push_back(f);
    }
    for (auto& f : all) {
        if (auto it = labels_.find(f.name); it != labels_.end()) f.displayLabel = it->second;
        if (auto it = formats_.find(f.name); it != formats_.end()) f.displayFormat = it->second;
    }
    fields_ = std::move(all);
    for (auto& l : lookups_) {
        l.keyField = fieldIndex(l.keyFieldName);
        if (l.keyField < 0 || l.keyField >= dataFields_)
            throw Error(name_ + ": lookup field " + l.name + " has no key field " + l.keyFieldName);
    }
    detailIdx_ = master_ ? fieldIndex(detailField_) : -1;
    if (master_ && (detailIdx_ < 0 || detailIdx_ >= dataFields_))
        throw Error(name_ + ": no link field " + detailField_);
    // A detail view runs in link-field order (its secondary index), then in key order.
    if (detailIdx_ >= 0 && (order_.empty() || order_.front() != detailIdx_))
        order_.insert(order_.begin(), detailIdx_);
    if (!filterText_.empty()) setFilter(filterText_);
}

void Cursor::open() {
    if (isOpen()) return;
    resolveFields(); // a missing table or a statement that does not compile throws here
    state_ = State::Browse;
    linkKnown_ = false;
    view_.clear();
    unreadFrom_ = kAllRead;
    partial_ = false;
    removedAt_.reset();
    cur_ = -1;
    pending_ = PendingRead{};
    rebuild(false, false, true);
}

void Cursor::close() {
    if (!isOpen()) return;
    state_ = State::Inactive;
    pending_ = PendingRead{};
    view_.clear();
    unreadFrom_ = kAllRead;
    partial_ = false;
    removedAt_.reset();
    changes_.clear();
    stamped_ = false;
    cur_ = -1;
    eof_ = bof_ = true;
    invalidateIndexes();
    notify(CursorEvent::DataChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::DataChanged);
}

void Cursor::refresh() {
    if (!isOpen()) return;
    checkBrowse();
    rebuild(true, true);
}

bool Cursor::fresh() {
    const std::string* table = storedTable();
    return table && stamped_ && isOpen() && db_->stamp(*table) == readStamp_;
}

void Cursor::wroteRow(bool wasFresh, std::int64_t rowid) {
    const std::string* table = storedTable();
    if (!table) return;
    db_->noteWrite(*table, rowid);
    if (wasFresh) readStamp_ = db_->stamp(*table);
}

std::vector<Cursor::Row> Cursor::readRowsById(const std::vector<std::int64_t>&) {
    throw Error(name_ + ": rows of a query cannot be read back by rowid");
}

bool Cursor::visible(const Row& r) const {
    if (master_) {
        const Value* lv = masterLinkValue();
        if (!lv || lv->isNull() || !(r.v[static_cast<std::size_t>(detailIdx_)] == *lv))
            return false;
    }
    if (filtered_ && filter_ && !filter_->empty()) {
        return filter_->matches([&](int i) { return r.v[static_cast<std::size_t>(i)]; });
    }
    return true;
}

bool Cursor::rowLess(const Row& a, const Row& b) const {
    for (int c : order_) {
        const Value& x = a.v[static_cast<std::size_t>(c)];
        const Value& y = b.v[static_cast<std::size_t>(c)];
        if (x < y) return true;
        if (y < x) return false;
    }
    // Stored rows in storage order; rows not stored yet after them, in posting order.
    bool as = a.rowid != 0, bs = b.rowid != 0;
    if (as != bs) return as;
    if (as) return a.rowid < b.rowid;
    return a.pending < b.pending;
}

Cursor::Position Cursor::savePosition(bool keepPosition) {
    Position p;
    p.index = cur_;
    if (keepPosition && cur_ >= 0 && cur_ < heldRows()) {
        p.rowid = view_[static_cast<std::size_t>(cur_)].rowid;
        p.pending = view_[static_cast<std::size_t>(cur_)].pending;
        // A row that an apply has just stored is found again by its new rowid.
        for (auto& [pending, rowid] : appliedInserts_)
            if (p.pending != 0 && pending == p.pending) p.rowid = rowid;
    }
    appliedInserts_.clear();
    return p;
}

void Cursor::restorePosition(bool keepPosition, const Position& p) {
    placePosition(keepPosition, p);
    notify(CursorEvent::DataChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::DataChanged);
}

void Cursor::placePosition(bool keepPosition, const Position& p) {
    invalidateIndexes();
    if (partial_ && removedAt_ && p.index < 0) {
        // Still no current row, unless the removed one came back (a discarded removal): the
        // rest of the view decides it.
        cur_ = -1;
        for (int i = 0; i < heldRows(); ++i)
            if (view_[static_cast<std::size_t>(i)].rowid == removedAt_->rowid) cur_ = i;
        if (cur_ >= 0) removedAt_.reset();
        return;
    }
    int target = view_.empty() ? -1 : 0;
    if (keepPosition && !view_.empty()) {
        // A list read in parts keeps a place past its first rows: the rest comes when needed.
        target = std::clamp(p.index, 0, viewLength() - 1);
        auto same = [&](const Row& r) {
            return (p.rowid != 0 && r.rowid == p.rowid) ||
                   (p.pending != 0 && r.pending == p.pending);
        };
        // Mostly the row is still where it was; only a moved one is searched for.
        if ((p.rowid != 0 || p.pending != 0) &&
            (target >= heldRows() || !same(view_[static_cast<std::size_t>(target)]))) {
            for (int i = 0; i < heldRows(); ++i) {
                if (same(view_[static_cast<std::size_t>(i)])) {
                    target = i;
                    break;
                }
            }
        }
    }
    cur_ = target;
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
}

void Cursor::rebuild(bool keepPosition, bool reuse, bool relink) {
    if (!pending_.due) {
        pending_.due = true;
        pending_.keepPosition = keepPosition;
        pending_.reuse = reuse;
        pending_.relink = relink;
        pending_.position = savePosition(keepPosition);
    } else {
        pending_.keepPosition = pending_.keepPosition && keepPosition;
        pending_.reuse = pending_.reuse && reuse;
        pending_.relink = pending_.relink || relink;
    }
    invalidateIndexes();
    notify(CursorEvent::DataChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::DataChanged);
}

void Cursor::readPending(bool currentOnly) {
    const PendingRead p = pending_;
    pending_.due = false; // what runs below reads the view as it is being made
    try {
        bool keep = p.keepPosition;
        if (p.relink && master_) {
            const Value* lv = masterLinkValue();
            Value link = lv ? *lv : Value();
            keep = keep && linkKnown_ && link == lastLink_ && link.isNull() == lastLink_.isNull();
            lastLink_ = std::move(link);
            linkKnown_ = true;
        }
        // The view already holds the stored rows and the pending ones placed among them.
        if (p.reuse && keep && (fresh() || catchUp())) {
            placePosition(keep, p.position);
            return;
        }
        if (currentOnly && readCurrentOnly(p.position, keep)) return;
        readView();
        placePosition(keep, p.position);
    } catch (...) {
        pending_ = p; // asked again, the read is tried again
        throw;
    }
}

bool Cursor::canReadInPart() const {
    return isOpen() && !master_ && !(filtered_ && filter_ && !filter_->empty()) && changes_.empty();
}

bool Cursor::readCurrentOnly(const Position& p, bool keep) {
    if (!canReadInPart()) return false;
    std::vector<Row> rows;
    const std::string* table = storedTable();
    // The row the cursor was on, when it is still stored; otherwise the first row.
    bool first = true;
    if (keep && p.rowid != 0 && table) {
        rows = readRowsById({p.rowid});
        first = false;
    }
    if (rows.empty()) {
        if (!readFirst(rows)) return false;
        first = true;
    }
    if (table) {
        readStamp_ = db_->stamp(*table);
        stamped_ = true;
    }
    view_ = std::move(rows);
    unreadFrom_ = kAllRead;
    // An empty first row means an empty view: that is the whole of it.
    partial_ = !view_.empty();
    partialKey_ = -1;
    removedAt_.reset();
    invalidateIndexes();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = first || view_.empty();
    eof_ = view_.empty();
    return true;
}

void Cursor::completeView() {
    if (!partial_) return;
    // Who the current row is: a stored row by rowid, a posted one by its change, a list's row
    // by the key it was read by; none after a removal (its place is kept instead).
    const Row* held =
        cur_ >= 0 && cur_ < heldRows() ? &view_[static_cast<std::size_t>(cur_)] : nullptr;
    std::optional<Row> current;
    if (held && !(removedAt_ && cur_ < 0)) current = *held;
    const std::optional<Row> removed = removedAt_;
    const int key = partialKey_;
    partial_ = false;
    removedAt_.reset();
    partialKey_ = -1;
    try {
        readView();
        if (unreadFrom_ != kAllRead) readRest();
    } catch (...) {
        // Asked again, the read is tried again.
        partial_ = true;
        removedAt_ = removed;
        partialKey_ = key;
        throw;
    }
    invalidateIndexes();
    int target = -1;
    auto less = [&](const Row& a, const Row& b) { return rowLess(a, b); };
    if (current) {
        for (int i = 0; i < heldRows() && target < 0; ++i) {
            const Row& r = view_[static_cast<std::size_t>(i)];
            if (current->rowid != 0     ? r.rowid == current->rowid
                : current->pending != 0 ? r.pending == current->pending
                                        : key >= 0 && r.v[static_cast<std::size_t>(key)] ==
                                                          current->v[static_cast<std::size_t>(key)])
                target = i;
        }
    } else if (removed) {
        target = static_cast<int>(std::lower_bound(view_.begin(), view_.end(), *removed, less) -
                                  view_.begin());
    }
    if (!view_.empty()) target = std::clamp(target, 0, heldRows() - 1);
    const bool wasNone = !current;
    cur_ = view_.empty() ? -1 : target;
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    // After a removal the view has a current row again: details follow it. (The cursor's own
    // listeners are not told: this runs inside their reads.)
    if (wasNone && cur_ >= 0)
        for (Cursor* d : details_)
            if (d->isOpen()) d->masterEvent(CursorEvent::Scrolled);
}

void Cursor::readView() {
    partial_ = false;
    removedAt_.reset();
    partialKey_ = -1;
    const bool filtering = filtered_ && filter_ && !filter_->empty();
    std::vector<Row> rows;
    int total = 0;
    // A filter and pending changes are applied over the whole list: only a plain view is read
    // in parts.
    if (!filtering && changes_.empty() && readHead(rows, total)) {
        // The rows past the first ones are only counted: a long list holds no place for them.
        unreadFrom_ = rows.size() < static_cast<std::size_t>(total) ? rows.size() : kAllRead;
        listLength_ = static_cast<std::size_t>(total);
        view_ = std::move(rows);
        return;
    }
    rows = readRows();
    if (const std::string* table = storedTable()) {
        readStamp_ = db_->stamp(*table);
        stamped_ = true;
    }
    if (filtering || !changes_.empty()) {
        std::vector<std::int64_t> changed;
        for (auto& c : changes_)
            if (c.row.rowid != 0) changed.push_back(c.row.rowid);
        std::sort(changed.begin(), changed.end());
        rows.erase(
            std::remove_if(rows.begin(), rows.end(),
                           [&](const Row& r) {
                               if (r.rowid != 0 &&
                                   std::binary_search(changed.begin(), changed.end(), r.rowid))
                                   return true;
                               return filtering && !visible(r);
                           }),
            rows.end());
        bool added = false;
        for (auto& c : changes_) {
            if (c.kind == Change::Deleted || !visible(c.row)) continue;
            rows.push_back(c.row);
            added = true;
        }
        if (added)
            std::stable_sort(rows.begin(), rows.end(),
                             [&](const Row& a, const Row& b) { return rowLess(a, b); });
    }
    view_ = std::move(rows);
    unreadFrom_ = kAllRead;
}

const Cursor::Row* Cursor::viewRow(int index) const {
    if (index < 0) return nullptr;
    if (static_cast<std::size_t>(index) >= unreadFrom_) const_cast<Cursor*>(this)->readRest();
    return static_cast<std::size_t>(index) < view_.size() ? &view_[static_cast<std::size_t>(index)]
                                                          : nullptr;
}

void Cursor::readRest() {
    partial_ = false;
    // The list as it is now; written to since its first rows were read, it may have another
    // length, and the current row stays within it.
    view_ = readRows();
    unreadFrom_ = kAllRead;
    invalidateIndexes();
    if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
    eof_ = eof_ || view_.empty();
}

bool Cursor::catchUp() {
    const std::string* table = storedTable();
    if (!table || !stamped_ || !isOpen() || !changes_.empty()) return false;
    std::vector<std::int64_t> rowids;
    TableStamp now = readStamp_; // taken on only once the rows are in: a failed read is tried again
    if (!db_->rowsWrittenSince(*table, now, rowids)) return false;
    // Inserted, changed and deleted rows alike leave the view; the stored ones come back.
    const std::vector<std::int64_t> sorted = sortedUnique(std::move(rowids));
    std::erase_if(view_, [&](const Row& r) {
        return std::binary_search(sorted.begin(), sorted.end(), r.rowid);
    });
    placeStoredRows(sorted);
    readStamp_ = now;
    invalidateIndexes();
    return true;
}

void Cursor::placeStoredRows(const std::vector<std::int64_t>& rowids) {
    auto less = [&](const Row& a, const Row& b) { return rowLess(a, b); };
    for (Row& r : readRowsById(rowids)) {
        if (!visible(r)) continue;
        view_.insert(std::upper_bound(view_.begin(), view_.end(), r, less), std::move(r));
    }
}

void Cursor::reloadRows(std::vector<std::int64_t> rowids) {
    Position p = savePosition(true);
    auto less = [&](const Row& a, const Row& b) { return rowLess(a, b); };
    // Each row of the change set sits in the view where its values place it; the order is
    // total (key, then rowid or posting order), so a binary search finds it.
    for (const auto& c : changes_) {
        if (c.kind == Change::Deleted) continue;
        auto [lo, hi] = std::equal_range(view_.begin(), view_.end(), c.row, less);
        if (lo != hi) {
            view_.erase(lo);
        } else if (visible(c.row)) {
            // Not where its values place it (a view sorted by other rules): look everywhere.
            auto it = std::find_if(view_.begin(), view_.end(), [&](const Row& r) {
                return c.row.rowid != 0 ? r.rowid == c.row.rowid : r.pending == c.row.pending;
            });
            if (it != view_.end()) view_.erase(it);
        }
    }
    changes_.clear();
    placeStoredRows(sortedUnique(std::move(rowids)));
    restorePosition(true, p);
}

void Cursor::masterEvent(CursorEvent e) {
    // A master whose rows are not read yet is not read for this: the links are compared
    // when the detail's rows are.
    if (master_ && master_->pending_.due) {
        checkBrowse();
        rebuild(true, true, true);
        return;
    }
    const Value* lv = masterLinkValue();
    Value link = lv ? *lv : Value();
    bool same = linkKnown_ && link == lastLink_ && link.isNull() == lastLink_.isNull();
    if (same && e != CursorEvent::DataChanged) return;
    lastLink_ = link;
    linkKnown_ = true;
    checkBrowse();
    rebuild(same, true);
}

const Value* Cursor::masterLinkValue() const {
    if (!master_ || !master_->isOpen()) return nullptr;
    int idx = master_->fieldIndex(masterField_);
    if (idx < 0) return nullptr;
    if (master_->state_ == State::Insert || master_->state_ == State::Edit)
        return idx < master_->dataFields_ ? &master_->buffer_.v[static_cast<std::size_t>(idx)]
                                          : nullptr;
    const Row* r = master_->currentRow();
    if (!r || idx >= master_->dataFields_) return nullptr;
    return &r->v[static_cast<std::size_t>(idx)];
}

bool Cursor::isEmpty() const {
    if (state_ == State::Insert) return false;
    // Read in part, one row is enough to answer (a table's first row is read with LIMIT 1);
    // a part without rows says nothing of the others.
    ensureCurrent();
    if (!view_.empty()) return false;
    ensureRows();
    return view_.empty();
}

int Cursor::recordCount() const {
    ensureRows();
    return viewLength();
}

int Cursor::currentIndex() const {
    ensureRows();
    return cur_;
}

bool Cursor::eof() const {
    ensureCurrent();
    if (partial_ && cur_ < 0) ensureRows();
    return eof_;
}

bool Cursor::bof() const {
    ensureCurrent();
    if (partial_ && cur_ < 0) ensureRows();
    return bof_;
}

const Cursor::Row* Cursor::currentRow() const {
    if (state_ == State::Insert || state_ == State::Edit) return &buffer_;
    ensureCurrent();
    if (partial_) {
        // A row removed from a part leaves no current row until the rest is read; a master's
        // details then show nothing rather than have the whole table read for them.
        if (removedAt_ && cur_ < 0) return nullptr;
        return cur_ >= 0 && cur_ < heldRows() ? &view_[static_cast<std::size_t>(cur_)] : nullptr;
    }
    if (cur_ < 0 || cur_ >= recordCount()) return nullptr;
    viewRow(cur_); // the rest of the list may keep the current row within a shorter one
    return cur_ >= 0 ? &view_[static_cast<std::size_t>(cur_)] : nullptr;
}

void Cursor::setCurrent(int index, bool notifyScroll) {
    int old = cur_;
    cur_ = index;
    if (notifyScroll && old != cur_) {
        notify(CursorEvent::Scrolled);
        for (Cursor* d : details_)
            if (d->isOpen()) d->masterEvent(CursorEvent::Scrolled);
    }
}

void Cursor::checkBrowse() {
    if (state_ == State::Insert || state_ == State::Edit) post();
}

void Cursor::first() {
    ensureRows();
    checkBrowse();
    setCurrent(view_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = view_.empty();
}

void Cursor::last() {
    ensureRows();
    checkBrowse();
    setCurrent(recordCount() - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void Cursor::next() {
    ensureRows();
    checkBrowse();
    if (cur_ + 1 < recordCount()) {
        setCurrent(cur_ + 1);
        eof_ = false;
    } else {
        eof_ = true;
    }
    bof_ = false;
}

void Cursor::prior() {
    ensureRows();
    checkBrowse();
    if (cur_ > 0) {
        setCurrent(cur_ - 1);
        bof_ = false;
    } else {
        bof_ = true;
    }
    eof_ = false;
}

void Cursor::moveTo(int index) {
    ensureRows();
    checkBrowse();
    if (view_.empty()) return;
    setCurrent(std::clamp(index, 0, recordCount() - 1));
    bof_ = eof_ = false;
}

bool Cursor::locate(const std::string& field, const Value& v) {
    const int idx = fieldIndex(field);
    if ((pending_.due || partial_) && idx >= 0 && idx < dataFields_ && readsByKey(idx) &&
        canReadInPart() && state_ == State::Browse) {
        // Held in part, a row already there is found without reading.
        if (partial_) {
            for (int i = 0; i < heldRows(); ++i) {
                if (view_[static_cast<std::size_t>(i)].v[static_cast<std::size_t>(idx)] == v) {
                    removedAt_.reset();
                    setCurrent(i);
                    bof_ = eof_ = false;
                    return true;
                }
            }
        }
        std::vector<Row> rows;
        if (readByKey(idx, v, rows)) {
            if (rows.empty()) return false;
            if (pending_.due) {
                pending_.due = false;
                view_.clear();
                unreadFrom_ = kAllRead;
                if (const std::string* table = storedTable()) {
                    readStamp_ = db_->stamp(*table);
                    stamped_ = true;
                }
            }
            partial_ = true;
            partialKey_ = idx;
            removedAt_.reset();
            auto at = std::upper_bound(view_.begin(), view_.end(), rows.front(),
                                       [&](const Row& a, const Row& b) { return rowLess(a, b); });
            const int row = static_cast<int>(at - view_.begin());
            view_.insert(at, std::move(rows.front()));
            invalidateIndexes();
            cur_ = -1; // the row is new to the view: tell whoever follows it
            setCurrent(row);
            bof_ = eof_ = false;
            return true;
        }
    }
    ensureRows();
    checkBrowse();
    int row = findRow(field, v);
    if (row < 0) return false;
    setCurrent(row);
    bof_ = eof_ = false;
    return true;
}

int Cursor::findRow(const std::string& fieldName, const Value& key) const {
    int idx = fieldIndex(fieldName);
    if (idx < 0) throw Error(name_ + ": no field " + fieldName);
    ensureRows();
    if (idx >= dataFields_) {
        for (int i = 0; i < recordCount(); ++i)
            if (valueAt(i, fieldName) == key) return i;
        return -1;
    }
    if (unreadFrom_ != kAllRead) const_cast<Cursor*>(this)->readRest();
    auto& slot = indexes_[idx];
    if (slot.first != version_ || (slot.second.empty() && !view_.empty())) {
        slot.second.clear();
        slot.second.reserve(view_.size());
        for (int i = 0; i < recordCount(); ++i)
            slot.second.emplace(view_[static_cast<std::size_t>(i)].v[static_cast<std::size_t>(idx)],
                                i);
        slot.first = version_;
    }
    auto it = slot.second.find(key);
    return it == slot.second.end() ? -1 : it->second;
}

int Cursor::fieldIndex(const std::string& name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

const FieldDef& Cursor::field(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw Error(name_ + ": no field " + name);
    return fields_[static_cast<std::size_t>(i)];
}

void Cursor::setDisplayLabel(const std::string& f, std::string label) {
    int i = fieldIndex(f);
    if (i >= 0) fields_[static_cast<std::size_t>(i)].displayLabel = label;
    labels_[f] = std::move(label);
}

void Cursor::setDisplayFormat(const std::string& f, std::string format) {
    int i = fieldIndex(f);
    if (i >= 0) fields_[static_cast<std::size_t>(i)].displayFormat = format;
    formats_[f] = std::move(format);
}

Value Cursor::computeField(const Row& r, int row, int idx) const {
    int li = idx - dataFields_;
    if (li < static_cast<int>(lookups_.size())) {
        const Lookup& l = lookups_[static_cast<std::size_t>(li)];
        const Value& key = r.v[static_cast<std::size_t>(l.keyField)];
        if (key.isNull() || !l.source->isOpen()) return {};
        int srow = l.source->findRow(l.sourceKey, key);
        return srow < 0 ? Value() : l.source->valueAt(srow, l.sourceResult);
    }
    const Calc& c = calcs_[static_cast<std::size_t>(li) - lookups_.size()];
    return c.fn(RowRef(*this, row));
}

Value Cursor::valueOfRow(const Row& r, int row, int idx) const {
    if (idx < dataFields_) return r.v[static_cast<std::size_t>(idx)];
    return computeField(r, row, idx);
}

Value Cursor::value(const std::string& f) const {
    int idx = fieldIndex(f);
    if (idx < 0) throw Error(name_ + ": no field " + f);
    // A calculated field reads its row by index, which a view read in part does not have; after
    // a removal from such a view, the row that follows it is known only from the whole view.
    if (state_ == State::Browse &&
        (idx >= dataFields_ + static_cast<int>(lookups_.size()) || (partial_ && removedAt_)))
        ensureRows();
    const Row* r = currentRow();
    if (!r) return {};
    bool buffered = state_ == State::Insert || state_ == State::Edit;
    return valueOfRow(*r, buffered ? RowRef::kBuffer : cur_, idx);
}

Value Cursor::valueAt(int row, const std::string& f) const {
    int idx = fieldIndex(f);
    if (idx < 0) throw Error(name_ + ": no field " + f);
    if (row == RowRef::kBuffer) {
        const Row* r = currentRow();
        return r ? valueOfRow(*r, row, idx) : Value();
    }
    if (row < 0 || row >= recordCount()) return {};
    const Row* r = viewRow(row); // null when the rest of the list, read now, is shorter
    return r ? valueOfRow(*r, row, idx) : Value();
}

static std::string display(const FieldDef& f, const Value& v) {
    if (v.isNull()) return {};
    if (!f.displayFormat.empty() && v.isNumber())
        return formatNumber(f.displayFormat, v.asDouble());
    return v.asText();
}

std::string Cursor::displayText(const std::string& f) const {
    return display(field(f), value(f));
}

std::string Cursor::displayTextAt(int row, const std::string& f) const {
    return display(field(f), valueAt(row, f));
}

void Cursor::setValue(const std::string& f, const Value& v) {
    if (state_ != State::Insert && state_ != State::Edit)
        throw Error(name_ + ": not in insert or edit mode");
    int idx = fieldIndex(f);
    if (idx < 0) throw Error(name_ + ": no field " + f);
    if (idx >= dataFields_) throw Error(name_ + ": field " + f + " cannot be modified");
    buffer_.v[static_cast<std::size_t>(idx)] =
        coerce(fields_[static_cast<std::size_t>(idx)].type, v);
    notify(CursorEvent::FieldChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::FieldChanged);
}

void Cursor::insert() {
    if (!isOpen()) throw Error(name_ + ": cursor is not open");
    if (readOnly_) throw Error(name_ + ": cannot modify a read-only cursor");
    ensureCurrent();
    checkBrowse();
    buffer_ = Row{};
    buffer_.v.assign(static_cast<std::size_t>(dataFields_), Value());
    if (master_) {
        const Value* lv = masterLinkValue();
        if (lv) buffer_.v[static_cast<std::size_t>(detailIdx_)] = *lv;
    }
    state_ = State::Insert;
    notify(CursorEvent::StateChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::StateChanged);
}

void Cursor::edit() {
    if (!isOpen()) throw Error(name_ + ": cursor is not open");
    if (readOnly_) throw Error(name_ + ": cannot modify a read-only cursor");
    if (state_ == State::Insert || state_ == State::Edit) return;
    ensureCurrent();
    if (partial_ && (cur_ < 0 || view_.empty())) ensureRows();
    if (view_.empty()) throw Error(name_ + ": cannot edit an empty cursor");
    buffer_ = view_[static_cast<std::size_t>(cur_)];
    state_ = State::Edit;
    notify(CursorEvent::StateChanged);
}

void Cursor::checkLengths(const Row& r) const {
    for (int i = 0; i < dataFields_; ++i) {
        const FieldDef& f = fields_[static_cast<std::size_t>(i)];
        const Value& v = r.v[static_cast<std::size_t>(i)];
        if (f.maxLength > 0 && v.isText()) {
            std::size_t n = utf8Length(v.asText());
            if (n > static_cast<std::size_t>(f.maxLength))
                throw Error("Field '" + f.name + "' holds at most " + std::to_string(f.maxLength) +
                            " characters; the value has " + std::to_string(n));
        }
    }
}

Cursor::Change* Cursor::findChange(const Row& r) {
    for (auto& c : changes_) {
        if (r.rowid != 0 && c.row.rowid == r.rowid) return &c;
        if (r.rowid == 0 && r.pending != 0 && c.row.pending == r.pending) return &c;
    }
    return nullptr;
}

void Cursor::eraseRow(const Row& r) {
    for (std::size_t i = 0; i < view_.size(); ++i) {
        const Row& x = view_[i];
        if ((r.rowid != 0 && x.rowid == r.rowid) ||
            (r.rowid == 0 && r.pending != 0 && x.pending == r.pending)) {
            view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Cursor::placeRow(Row row) {
    if (!visible(row)) {
        cur_ = view_.empty() ? -1 : std::clamp(cur_, 0, heldRows() - 1);
        return;
    }
    auto it = std::upper_bound(view_.begin(), view_.end(), row,
                               [&](const Row& a, const Row& b) { return rowLess(a, b); });
    cur_ = static_cast<int>(it - view_.begin());
    view_.insert(it, std::move(row));
    removedAt_.reset(); // the posted row is current
}

void Cursor::post() {
    if (state_ != State::Insert && state_ != State::Edit) return;
    ensureCurrent();
    Row r = buffer_;
    bool inserting = state_ == State::Insert;
    if (inserting) {
        for (int i = 0; i < dataFields_; ++i) {
            const FieldDef& f = fields_[static_cast<std::size_t>(i)];
            if (f.autoIncrement && r.v[static_cast<std::size_t>(i)].isNull()) {
                auto* t = dynamic_cast<TableCursor*>(this);
                r.v[static_cast<std::size_t>(i)] = Value(db_->reserveKey(t->table(), f.name));
            }
        }
    }
    checkLengths(r);
    if (cached_) {
        if (inserting) {
            r.pending = nextPending_++;
            changes_.push_back({Change::Inserted, r});
        } else if (Change* c = findChange(r)) {
            c->row = r;
        } else {
            changes_.push_back({Change::Modified, r});
        }
    } else if (inserting) {
        storeInsert(r);
    } else {
        storeUpdate(r);
    }
    if (!inserting) eraseRow(buffer_);
    state_ = State::Browse;
    placeRow(std::move(r));
    invalidateIndexes();
    bof_ = eof_ = false;
    notify(CursorEvent::StateChanged);
    notify(CursorEvent::DataChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::DataChanged);
    notify(CursorEvent::Posted);
}

void Cursor::cancel() {
    if (state_ != State::Insert && state_ != State::Edit) return;
    state_ = State::Browse;
    buffer_ = Row{};
    notify(CursorEvent::StateChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::Scrolled);
}

void Cursor::remove() {
    if (!isOpen()) throw Error(name_ + ": cursor is not open");
    if (readOnly_) throw Error(name_ + ": cannot modify a read-only cursor");
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    ensureCurrent();
    if (partial_ && (cur_ < 0 || view_.empty())) ensureRows();
    if (view_.empty()) throw Error(name_ + ": cannot delete from an empty cursor");
    Row r = view_[static_cast<std::size_t>(cur_)];
    if (cached_) {
        Change* c = findChange(r);
        if (c && c->kind == Change::Inserted) {
            changes_.erase(changes_.begin() + (c - changes_.data()));
        } else if (c) {
            c->kind = Change::Deleted;
        } else {
            changes_.push_back({Change::Deleted, r});
        }
    } else {
        storeDelete(r);
    }
    if (partial_) {
        // Which row follows is known once the rest of the view is read: until then there is
        // no current row, and the read puts it where this one was.
        removedAt_ = r;
        view_.erase(view_.begin() + cur_);
        cur_ = -1;
        invalidateIndexes();
        notify(CursorEvent::DataChanged);
        for (Cursor* d : details_)
            if (d->isOpen()) d->masterEvent(CursorEvent::DataChanged);
        return;
    }
    view_.erase(view_.begin() + cur_);
    if (cur_ >= heldRows()) cur_ = heldRows() - 1;
    eof_ = view_.empty();
    invalidateIndexes();
    notify(CursorEvent::DataChanged);
    for (Cursor* d : details_)
        if (d->isOpen()) d->masterEvent(CursorEvent::DataChanged);
}

bool Cursor::hasPendingChanges() const {
    return !changes_.empty();
}

void Cursor::applyUpdates() {
    db_->applyUpdates({this});
}

void Cursor::discardUpdates() {
    cancel();
    ensureCurrent();
    std::vector<std::int64_t> stored;
    for (const auto& c : changes_)
        if (c.row.rowid != 0) stored.push_back(c.row.rowid);
    // The stored rows a change set edited or deleted come back as the table holds them.
    if (isOpen() && fresh()) {
        reloadRows(std::move(stored));
        return;
    }
    changes_.clear();
    if (isOpen()) rebuild(true);
}

void Cursor::writeChanges() {
    for (auto kind : {Change::Deleted, Change::Modified, Change::Inserted}) {
        for (const auto& c : changes_) {
            if (c.kind != kind) continue;
            Row copy = c.row;
            if (kind == Change::Deleted)
                storeDelete(copy);
            else if (kind == Change::Modified)
                storeUpdate(copy);
            else {
                storeInsert(copy);
                appliedInserts_.emplace_back(c.row.pending, copy.rowid);
            }
            writtenRows_.push_back(copy.rowid);
        }
    }
}

void Cursor::storeInsert(Row&) {
    throw Error(name_ + ": cannot modify a read-only cursor");
}
void Cursor::storeUpdate(const Row&) {
    throw Error(name_ + ": cannot modify a read-only cursor");
}
void Cursor::storeDelete(const Row&) {
    throw Error(name_ + ": cannot modify a read-only cursor");
}

void Cursor::setFilter(const std::string& text) {
    filterText_ = text;
    if (!isOpen() && fields_.empty()) {
        filter_.reset(); // parsed when the fields are known, at open
        return;
    }
    // Field names in a filter are case-insensitive, as in the engine's filter texts.
    auto parsed = std::make_unique<Filter>(text, [&](const std::string& n) {
        for (int i = 0; i < dataFields_; ++i) {
            const std::string& f = fields_[static_cast<std::size_t>(i)].name;
            if (f.size() == n.size() &&
                std::equal(f.begin(), f.end(), n.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                }))
                return i;
        }
        return -1;
    });
    filter_ = std::move(parsed);
    if (isOpen() && filtered_) rebuild(true);
}

void Cursor::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isOpen()) {
        checkBrowse();
        rebuild(true);
    }
}

void Cursor::setMaster(Cursor* master, const std::string& detailField,
                       const std::string& masterField) {
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    master_ = master;
    detailField_ = detailField;
    masterField_ = masterField;
    if (master_) master_->details_.push_back(this);
    linkKnown_ = false;
}

void Cursor::addLookupField(const std::string& name, const std::string& keyField, Cursor& source,
                            const std::string& sourceKey, const std::string& sourceResult) {
    if (isOpen()) throw Error(name_ + ": fields are added before opening");
    lookups_.push_back({name, keyField, -1, &source, sourceKey, sourceResult});
}

void Cursor::addCalculatedField(const std::string& name, CalcFunction fn,
                                const std::string& format) {
    if (isOpen()) throw Error(name_ + ": fields are added before opening");
    calcs_.push_back({name, std::move(fn), format});
}

Cursor::Subscription Cursor::subscribe(std::function<void(CursorEvent)> fn) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(fn));
    return Subscription(this, id);
}

void Cursor::disableControls() {
    ++disabled_;
}

void Cursor::enableControls() {
    if (disabled_ > 0 && --disabled_ == 0 && heldEvent_) {
        heldEvent_ = false;
        notify(CursorEvent::DataChanged);
    }
}

void Cursor::notify(CursorEvent e) {
    if (disabled_ > 0) {
        heldEvent_ = true;
        return;
    }
    auto copy = listeners_;
    for (auto& [id, fn] : copy) fn(e);
}

namespace {
constexpr double kScientificFrom = 1e9;
} // namespace

std::string formatNumber(const std::string& format, double v) {
    auto dot = format.find('.');
    int decimals = dot == std::string::npos ? 0 : static_cast<int>(format.size() - dot - 1);
    if (!std::isfinite(v)) return std::to_string(v);
    // Far beyond any real quantity, every digit written out would only make the text wider than
    // any window: such a number is written in scientific form, three significant digits.
    if (std::fabs(v) >= kScientificFrom) {
        char big[32];
        std::snprintf(big, sizeof big, "%.3g", v);
        return big;
    }
    // Round the value as written with 15 significant digits, half away from zero, so that
    // 1.485 shows as 1.49 although its binary value lies just below.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits[0] has weight 10^exp; keep the digits down to weight 10^-decimals.
    int keep = exp + 1 + decimals;
    std::string intPart, fracPart;
    if (keep < 0) {
        digits = "0";
        exp = 0;
        keep = 1 + decimals;
        digits.resize(static_cast<std::size_t>(keep), '0');
    } else {
        bool up =
            keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep), '0');
        for (int i = keep - 1; up && i >= 0; --i) {
            char& d = digits[static_cast<std::size_t>(i)];
            if (d == '9')
                d = '0';
            else {
                ++d;
                up = false;
            }
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            ++exp;
        }
    }
    int intDigits = exp + 1;
    if (intDigits > 0) {
        intPart = digits.substr(0, static_cast<std::size_t>(intDigits));
        fracPart = digits.substr(static_cast<std::size_t>(intDigits));
    } else {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-intDigits), '0') + digits;
        fracPart.resize(static_cast<std::size_t>(decimals), '0');
    }
    while (!fracPart.empty() && fracPart.back() == '0') fracPart.pop_back();
    std::string out = intPart + (fracPart.empty() ? "" : "." + fracPart);
    if (v < 0 && out != "0") out = "-" + out;
    return out;
}

} // namespace db
