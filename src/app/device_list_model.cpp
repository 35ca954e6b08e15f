/*
 * Table model over the device table. It reports rows_ rows, a count that only setRowCount changes
 * and not the table's live size, so data checks each row against the table before reading it.
 * setRowCount resets the whole model, while refreshRows repaints every existing cell in place.
 */
#include "app/device_list_model.h"

#include "app/device_columns.h"

namespace ksw {

DeviceListModel::DeviceListModel(DeviceTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

// Rows exist only at the top level: any valid parent has none.
int DeviceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DeviceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kListColumnCount);
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    // A row whose record is gone (the table is being refilled by a search) shows nothing.
    if (role != Qt::DisplayRole || !index.isValid() || static_cast<size_t>(index.row()) >= table_.size()) return {};
    // Each cell is the record's columnText converted to a QString.
    return QString::fromStdString(columnText(table_.at(static_cast<size_t>(index.row())), static_cast<size_t>(index.column())));
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(kListColumnCount)) return {};
    if (role == Qt::DisplayRole) return QString(kListColumns[static_cast<size_t>(section)].header);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void DeviceListModel::setRowCount(size_t rows) {
    beginResetModel();
    rows_ = static_cast<int>(rows);
    endResetModel();
}

void DeviceListModel::refreshRows() {
    // With no rows, index(rows_ - 1, …) would refer to row -1, so nothing is emitted; otherwise
    // the range covers all six columns of every row.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, static_cast<int>(kListColumnCount) - 1), {Qt::DisplayRole});
}

}  // namespace ksw
