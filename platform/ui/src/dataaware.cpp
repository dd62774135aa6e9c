// SPDX-License-Identifier: MIT
#include "ui/dataaware.h"

#include <QHelpEvent>
#include <QHeaderView>
#include <QToolTip>
#include <QSignalBlocker>

namespace ui {

namespace {

// The text a control shows for the cursor's current row; empty when there is none.
QString currentText(const db::Cursor& cursor, const std::string& field,
                    const std::function<bool(const db::Value&)>& unknown = {}) {
    if (!cursor.isOpen() || (cursor.isEmpty() && cursor.state() == db::Cursor::State::Browse))
        return {};
    if (unknown && unknown(cursor.value(field))) return {};
    return QString::fromStdString(cursor.displayText(field));
}

} // namespace

DBEdit::DBEdit(db::Cursor& cursor, std::string field, QWidget* parent)
    : QLineEdit(parent), cursor_(cursor), field_(std::move(field)) {
    sub_ = cursor_.subscribe([this](db::CursorEvent e) {
        if (e != db::CursorEvent::FieldChanged) typed_.reset();
        reload();
    });
    connect(this, &QLineEdit::textEdited, this, &DBEdit::edited);
    reload();
}

void DBEdit::reload() {
    if (writing_) return; // our own write: keep the caret where the user is typing
    // Another box of the row was typed into: this one keeps the text typed here as long as
    // the field holds what that text gave it (a number box's "1." holds 1, its "-" 0).
    if (typed_ && cursor_.state() != db::Cursor::State::Browse && cursor_.value(field_) == *typed_)
        return;
    const QString text = currentText(cursor_, field_, unknown_);
    if (text != this->text()) setText(text);
}

void DBEdit::setUnknownWhen(std::function<bool(const db::Value&)> unknown) {
    unknown_ = std::move(unknown);
    typed_.reset();
    reload();
}

void DBEdit::edited(const QString& text) {
    writing_ = true;
    try {
        if (cursor_.state() == db::Cursor::State::Browse) cursor_.edit();
        if (text.isEmpty())
            cursor_.setValue(field_, db::Value());
        else
            cursor_.setValue(field_, db::Value(text.toStdString()));
        typed_ = cursor_.value(field_);
    } catch (...) {
        writing_ = false;
        reload();
        throw;
    }
    writing_ = false;
}

DBText::DBText(db::Cursor& cursor, std::string field, QWidget* parent)
    : QLabel(parent), cursor_(cursor), field_(std::move(field)) {
    sub_ = cursor_.subscribe([this](db::CursorEvent) { reload(); });
    reload();
}

void DBText::reload() {
    setText(currentText(cursor_, field_, unknown_));
}

void DBText::setUnknownWhen(std::function<bool(const db::Value&)> unknown) {
    unknown_ = std::move(unknown);
    reload();
}

DBMemo::DBMemo(db::Cursor& cursor, std::string field, QWidget* parent)
    : QPlainTextEdit(parent), cursor_(cursor), field_(std::move(field)) {
    setReadOnly(true);
    sub_ = cursor_.subscribe([this](db::CursorEvent) { reload(); });
    reload();
}

void DBMemo::reload() {
    const QString text = currentText(cursor_, field_);
    if (text != toPlainText()) setPlainText(text);
}

DBLookupComboBox::DBLookupComboBox(db::Cursor& list, std::string listField, QWidget* parent)
    : QComboBox(parent), list_(list), field_(std::move(listField)) {
    setEditable(false);
    sub_ = list_.subscribe([this](db::CursorEvent e) {
        if (e == db::CursorEvent::DataChanged) reload();
    });
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::chosen);
    reload();
    setCurrentIndex(-1);
}

void DBLookupComboBox::reload() {
    const QString keep = currentIndex() >= 0 ? currentText() : QString();
    const QSignalBlocker block(this);
    clear();
    if (!list_.isOpen()) return;
    for (int row = 0; row < list_.recordCount(); ++row)
        addItem(QString::fromStdString(list_.displayTextAt(row, field_)));
    setCurrentIndex(keep.isEmpty() ? -1 : findText(keep));
}

void DBLookupComboBox::chosen(int index) {
    if (index >= 0 && index < list_.recordCount()) list_.moveTo(index);
}

DBLookupFieldBox::DBLookupFieldBox(db::Cursor& cursor, std::string keyField, db::Cursor& source,
                                   std::string sourceKey, std::string sourceResult, QWidget* parent)
    : QComboBox(parent), cursor_(cursor), keyField_(std::move(keyField)), source_(source),
      sourceKey_(std::move(sourceKey)), sourceResult_(std::move(sourceResult)) {
    setEditable(false);
    sourceSub_ = source_.subscribe([this](db::CursorEvent e) {
        if (e == db::CursorEvent::DataChanged) reloadEntries();
    });
    cursorSub_ = cursor_.subscribe([this](db::CursorEvent) { reloadChoice(); });
    connect(this, &QComboBox::activated, this, &DBLookupFieldBox::chosen);
    reloadEntries();
}

void DBLookupFieldBox::reloadEntries() {
    {
        const QSignalBlocker block(this);
        clear();
        keys_.clear();
        if (source_.isOpen()) {
            for (int row = 0; row < source_.recordCount(); ++row) {
                keys_.push_back(source_.valueAt(row, sourceKey_));
                addItem(QString::fromStdString(source_.displayTextAt(row, sourceResult_)));
            }
        }
    }
    reloadChoice();
}

void DBLookupFieldBox::reloadChoice() {
    if (writing_) return;
    int index = -1;
    if (cursor_.isOpen() && !(cursor_.isEmpty() && cursor_.state() == db::Cursor::State::Browse)) {
        const db::Value key = cursor_.value(keyField_);
        if (!key.isNull())
            for (std::size_t i = 0; i < keys_.size() && index < 0; ++i)
                if (keys_[i] == key) index = static_cast<int>(i);
    }
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

void DBLookupFieldBox::chosen(int index) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) return;
    writing_ = true;
    try {
        if (cursor_.state() == db::Cursor::State::Browse) cursor_.edit();
        cursor_.setValue(keyField_, keys_[static_cast<std::size_t>(index)]);
    } catch (...) {
        writing_ = false;
        reloadChoice();
        throw;
    }
    writing_ = false;
}

DBGrid::DBGrid(db::Cursor& cursor, std::vector<CursorModel::Column> columns, QWidget* parent)
    : QTableView(parent), model_(new CursorModel(cursor, std::move(columns), this)) {
    setModel(model_);
    model_->follow(selectionModel());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A read-only list: Tab moves the focus on, as everywhere else, instead of down a row.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    setWordWrap(false);
}

bool DBGrid::viewportEvent(QEvent* e) {
    return showCutText(*this, e) || QTableView::viewportEvent(e);
}

QString cutText(const QAbstractItemView& view, QPoint at) {
    const QModelIndex index = view.indexAt(at);
    if (!index.isValid()) return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return {};
    const QRect shown = view.visualRect(index).intersected(view.viewport()->rect());
    // The style's text margins on either side, as the item delegate draws them.
    const int margins =
        2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    return view.fontMetrics().horizontalAdvance(text) + margins > shown.width() ? text : QString();
}

bool showCutText(QAbstractItemView& view, QEvent* e) {
    if (e->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(e);
    const QString full = cutText(view, help->pos());
    if (full.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), full, view.viewport());
    return true;
}

} // namespace ui
