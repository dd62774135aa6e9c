// SPDX-License-Identifier: MIT
#include "ui/cursormodel.h"

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// The text as it is compared: letters without accents, in lower case.
QString readingKey(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) key += c.toCaseFolded();
    return key;
}

// Digits compare as the numbers they make ("9" before "10"); everything else letter by letter.
// The same on every machine, whatever the locale the program runs in.
int compareAsRead(const QString& x, const QString& y) {
    const QString a = readingKey(x);
    const QString b = readingKey(y);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros aside, the longer run is the larger number.
            QStringView da = QStringView(a).mid(i, ei - i);
            QStringView db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0') da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0') db = db.mid(1);
            if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return x.compare(y); // the same as read: a fixed order still
}

} // namespace

void sortAsRead(QStringList& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return compareAsRead(a, b) < 0; });
}

void sortAsRead(std::vector<std::string>& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return compareAsRead(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
}

void CursorModel::sortByText(const std::string& field) {
    beginResetModel();
    sortField_ = field;
    resort();
    endResetModel();
    selectCurrent();
}

void CursorModel::resort() {
    order_.clear();
    place_.clear();
    if (sortField_.empty() || !cursor_.isOpen()) return;
    const int n = cursor_.recordCount();
    std::vector<QString> texts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        texts[static_cast<std::size_t>(i)] =
            QString::fromStdString(cursor_.displayTextAt(i, sortField_));
    order_.resize(static_cast<std::size_t>(n));
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return compareAsRead(texts[static_cast<std::size_t>(a)],
                             texts[static_cast<std::size_t>(b)]) < 0;
    });
    place_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        place_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])] = i;
}

int CursorModel::cursorRow(int modelRow) const {
    if (order_.empty()) return modelRow;
    return modelRow >= 0 && modelRow < static_cast<int>(order_.size())
               ? order_[static_cast<std::size_t>(modelRow)]
               : -1;
}

int CursorModel::modelRow(int cursorRow) const {
    if (place_.empty()) return cursorRow;
    return cursorRow >= 0 && cursorRow < static_cast<int>(place_.size())
               ? place_[static_cast<std::size_t>(cursorRow)]
               : -1;
}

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
    const int row = cursorRow(index.row());
    if (row < 0) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(cursor_.displayTextAt(row, c.field));
    if (role == Qt::TextAlignmentRole && cursor_.fieldIndex(c.field) >= 0) {
        db::Value v = cursor_.valueAt(row, c.field);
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
                cursor_.moveTo(cursorRow(current.row()));
                syncing_ = false;
            });
    selectCurrent();
}

void CursorModel::cursorEvent(db::CursorEvent e) {
    if (e == db::CursorEvent::DataChanged) {
        // The view picks a current row of its own while it resets; the cursor must not follow it.
        syncing_ = true;
        beginResetModel();
        resort();
        endResetModel();
        syncing_ = false;
        selectCurrent();
    } else if (e == db::CursorEvent::Scrolled) {
        selectCurrent();
    }
}

void CursorModel::selectCurrent() {
    if (!selection_ || syncing_) return;
    int row = modelRow(cursor_.currentIndex());
    syncing_ = true;
    if (row >= 0 && row < rowCount())
        selection_->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    else
        selection_->clearSelection();
    syncing_ = false;
}

} // namespace ui
