#pragma once
// The columns of the device list and the sort of the device table by one of them.

#include <array>
#include <string>

#include "discovery/device_record.h"

namespace ksw {

struct ListColumn {
    const char* header;
    int width;  // pixels
};

constexpr size_t kListColumnCount = 6;
constexpr std::array<ListColumn, kListColumnCount> kListColumns = {{
    {"Model", 110},
    {"IP Address", 100},
    {"MAC Address", 120},
    {"Status", 100},
    {"Name", 100},
    {"Location", 100},
}};

// The text of one cell of a record's row.
std::string columnText(const DeviceRecord& record, size_t column);

// Sorts the table itself by the column's key, keeping the order of equal keys. Addresses sort
// as numbers (10.0.0.9 before 10.0.0.10), MAC addresses byte by byte, the status by the flags
// byte, texts byte-wise.
void sortDeviceTable(DeviceTable& table, size_t column, bool descending);

}  // namespace ksw
