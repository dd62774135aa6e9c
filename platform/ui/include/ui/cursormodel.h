// SPDX-License-Identifier: MIT
// A Qt item model over a database cursor: the grids show the cursor's rows and fields,
// and the grid's current row and the cursor's current row follow each other.
#pragma once

#include "db/cursor.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include <string>
#include <vector>

namespace ui {

class CursorModel : public QAbstractTableModel {
public:
    struct Column {
        std::string field;
        QString title; // empty: the field's display label, else its name
    };

    CursorModel(db::Cursor& cursor, std::vector<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    db::Cursor& cursor() const { return cursor_; }

    // Keeps a view's selection and the cursor's current row in step, both ways.
    void follow(QItemSelectionModel* selection);

private:
    void cursorEvent(db::CursorEvent e);
    void selectCurrent();

    db::Cursor& cursor_;
    std::vector<Column> columns_;
    db::Cursor::Subscription sub_;
    QItemSelectionModel* selection_ = nullptr;
    bool syncing_ = false;
};

} // namespace ui
