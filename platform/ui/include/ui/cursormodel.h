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

    // Shows the rows in the order a person reads the field's text (letter case and accents
    // aside, numbers by value) instead of the cursor's; -1 keeps the cursor's order.
    void sortByText(const std::string& field);
    // The cursor's row shown in the model's row, and back (-1 when none).
    int cursorRow(int modelRow) const;
    int modelRow(int cursorRow) const;

private:
    void cursorEvent(db::CursorEvent e);
    void selectCurrent();
    void resort();

    db::Cursor& cursor_;
    std::vector<Column> columns_;
    db::Cursor::Subscription sub_;
    QItemSelectionModel* selection_ = nullptr;
    bool syncing_ = false;
    std::string sortField_;
    std::vector<int> order_; // model row -> cursor row, when sorted
    std::vector<int> place_; // cursor row -> model row, when sorted
};

// Names in the order a person reads them: letter case and accents aside, numbers by value.
void sortAsRead(std::vector<std::string>& names);
void sortAsRead(QStringList& names);

} // namespace ui
