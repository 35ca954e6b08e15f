/*
 * Gives each list column its cell text and its sort key, and sorts the device table by one column.
 * The two switches, compareBy and columnText, use the same column numbers 0 to 5, so a sort
 * follows what the column shows. Sorting works on a vector of positions, and the records are then
 * copied into a new vector in that order, which replaces the table's.
 */
#include "app/device_columns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/net_text.h"

namespace ksw {

namespace {

template <size_t N>
int compareText(const char (&a)[N], const char (&b)[N]) {
    // Compares at most N bytes, so a field that fills its whole array with no terminating zero is
    // still compared only within it.
    return std::strncmp(a, b, N);
}

int compareNumbers(uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int compareBy(size_t column, const DeviceRecord& a, const DeviceRecord& b) {
    switch (column) {
    case 0: return compareText(a.modelName, b.modelName);
    case 1: return compareNumbers(toHostOrder(a.ipAddr), toHostOrder(b.ipAddr));
    case 2: return std::memcmp(a.mac, b.mac, sizeof a.mac);
    case 3: return compareNumbers(a.flags, b.flags);
    case 4: return compareText(a.serverName, b.serverName);
    // Column 5, and any higher number, sorts by location.
    default: return compareText(a.location, b.location);
    }
}

}  // namespace

std::string columnText(const DeviceRecord& record, size_t column) {
    switch (column) {
    case 0: return fieldText(record.modelName);
    case 1: return formatIp(record.ipAddr);
    case 2: return formatMac(record.mac);
    case 3: return statusText(record);
    case 4: return fieldText(record.serverName);
    case 5: return fieldText(record.location);
    default: return {};
    }
}

void sortDeviceTable(DeviceTable& table, size_t column, bool descending) {
    // Records are a few kilobytes each: sort their positions, then move each record once.
    auto& records = table.records();
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int result = compareBy(column, records[a], records[b]);
        // A strict comparison (greater-than when descending) treats equal keys as neither before
        // nor after, so stable_sort leaves them in table order.
        return descending ? result > 0 : result < 0;
    });
    std::vector<DeviceRecord> sorted;
    sorted.reserve(records.size());
    for (size_t i : order) sorted.push_back(records[i]);
    records.swap(sorted);
}

}  // namespace ksw
