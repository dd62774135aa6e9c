// SPDX-License-Identifier: MIT
#include "ui/cursormodel.h"

namespace ui {

CursorModel::CursorModel(db::Cursor& cursor, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor), columns_(std::move(columns)) {
    sub_ = cursor_.subscribe([this](db::CursorEvent e) { cursorEvent(e); });
}

int CursorModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !cursor_.isOpen() ? 0 : cursor_.recordCount();
}

int CursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Column& c = columns_[static_cast<std::size_t>(index.column())];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(cursor_.displayTextAt(index.row(), c.field));
    if (role == Qt::TextAlignmentRole && cursor_.fieldIndex(c.field) >= 0) {
        db::Value v = cursor_.valueAt(index.row(), c.field);
        if (v.isNumber()) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const Column& c = columns_[static_cast<std::size_t>(section)];
    if (!c.title.isEmpty()) return c.title;
    if (cursor_.fieldIndex(c.field) >= 0 && !cursor_.field(c.field).displayLabel.empty())
        return QString::fromStdString(cursor_.field(c.field).displayLabel);
    return QString::fromStdString(c.field);
}

void CursorModel::follow(QItemSelectionModel* selection) {
    selection_ = selection;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (syncing_ || !current.isValid()) return;
                syncing_ = true;
                cursor_.moveTo(current.row());
                syncing_ = false;
            });
    selectCurrent();
}

void CursorModel::cursorEvent(db::CursorEvent e) {
    if (e == db::CursorEvent::DataChanged) {
        // The view picks a current row of its own while it resets; the cursor must not follow it.
        syncing_ = true;
        beginResetModel();
        endResetModel();
        syncing_ = false;
        selectCurrent();
    } else if (e == db::CursorEvent::Scrolled) {
        selectCurrent();
    }
}

void CursorModel::selectCurrent() {
    if (!selection_ || syncing_) return;
    int row = cursor_.currentIndex();
    syncing_ = true;
    if (row >= 0 && row < rowCount())
        selection_->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    else
        selection_->clearSelection();
    syncing_ = false;
}

} // namespace ui
