#pragma once
// The rows of the device list: row i shows record i of the device table. Rows are created only
// when a search has filled the table (setRowCount); a row refresh rewrites every cell.

#include <QAbstractTableModel>

#include "discovery/device_record.h"

namespace ksw {

class DeviceListModel : public QAbstractTableModel {
public:
    explicit DeviceListModel(DeviceTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Deletes every row and creates one per record of the table.
    void setRowCount(size_t rows);
    // Rewrites every row from its record.
    void refreshRows();

private:
    DeviceTable& table_;
    int rows_ = 0;
};

}  // namespace ksw
