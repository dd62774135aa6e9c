// SPDX-License-Identifier: MIT
// Controls bound to a cursor: they show a field of the cursor's current row and follow every
// move and change of it; the editable ones write what the user types into that row.
#pragma once

#include "db/cursor.h"
#include "ui/cursormodel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A line edit on one field. Typing puts a browsing row into edit and sets the field (empty
// text sets it null); the cursor's post or cancel is its owner's business.
class DBEdit : public QLineEdit {
public:
    DBEdit(db::Cursor& cursor, std::string field, QWidget* parent = nullptr);

    // Values that stand for "not known" (a negative time, say) show as an empty box; the field
    // keeps its value until the user types.
    void setUnknownWhen(std::function<bool(const db::Value&)> unknown);

private:
    void reload();
    void edited(const QString& text);

    db::Cursor& cursor_;
    std::string field_;
    db::Cursor::Subscription sub_;
    bool writing_ = false;
    std::optional<db::Value> typed_; // what the text typed into this row's edit gave the field
    std::function<bool(const db::Value&)> unknown_;
};

// A read-only label showing a field's display text (its display format applied).
class DBText : public QLabel {
public:
    DBText(db::Cursor& cursor, std::string field, QWidget* parent = nullptr);

    // Values that stand for "not known" show as an empty text.
    void setUnknownWhen(std::function<bool(const db::Value&)> unknown);

private:
    void reload();

    db::Cursor& cursor_;
    std::string field_;
    db::Cursor::Subscription sub_;
    std::function<bool(const db::Value&)> unknown_;
};

// A read-only multi-line text of one field.
class DBMemo : public QPlainTextEdit {
public:
    DBMemo(db::Cursor& cursor, std::string field, QWidget* parent = nullptr);

private:
    void reload();

    db::Cursor& cursor_;
    std::string field_;
    db::Cursor::Subscription sub_;
};

// A drop-down of one field of every row of a list cursor. Choosing an entry makes that row
// the list's current row; nothing is chosen (index -1, empty text) until the user chooses.
// The entries follow the list's data changes; the choice is kept by text where it can be.
class DBLookupComboBox : public QComboBox {
public:
    DBLookupComboBox(db::Cursor& list, std::string listField, QWidget* parent = nullptr);

    bool hasChoice() const { return currentIndex() >= 0; }

private:
    void reload();
    void chosen(int index);

    db::Cursor& list_;
    std::string field_;
    db::Cursor::Subscription sub_;
    bool loading_ = false;
};

// A lookup field's drop-down: the entries are the result field of every row of the source
// cursor; the entry shown is the one whose key equals the key field of the cursor's current
// row (none when it is null or unknown). Choosing an entry puts a browsing row into edit and
// sets its key field to that entry's key; post or cancel is the owner's business.
class DBLookupFieldBox : public QComboBox {
public:
    DBLookupFieldBox(db::Cursor& cursor, std::string keyField, db::Cursor& source,
                     std::string sourceKey, std::string sourceResult, QWidget* parent = nullptr);

    bool hasChoice() const { return currentIndex() >= 0; }

private:
    void reloadEntries();
    void reloadChoice();
    void chosen(int index);

    db::Cursor& cursor_;
    std::string keyField_;
    db::Cursor& source_;
    std::string sourceKey_, sourceResult_;
    std::vector<db::Value> keys_;
    db::Cursor::Subscription cursorSub_, sourceSub_;
    bool writing_ = false;
};

// A read-only grid of a cursor, one row selected at a time, its current row in step with the
// cursor's. Column titles and formats as CursorModel gives them.
// The full text of the item at the view's viewport point when the item shows only part of it;
// empty when it shows all of it (or there is no item).
QString cutText(const QAbstractItemView& view, QPoint at);

// For a view's viewportEvent: a tooltip event over a cut item shows the item's full text.
// True when the event was a tooltip event and is handled.
bool showCutText(QAbstractItemView& view, QEvent* e);

class DBGrid : public QTableView {
public:
    DBGrid(db::Cursor& cursor, std::vector<CursorModel::Column> columns, QWidget* parent = nullptr);

    CursorModel& model() const { return *model_; }

protected:
    bool viewportEvent(QEvent* e) override;

private:
    CursorModel* model_;
};

} // namespace ui
