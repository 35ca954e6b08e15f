// The list's column texts and the sort of the device table.

#include <gtest/gtest.h>

#include "app/device_columns.h"
#include "common/net_text.h"
#include "support/test_records.h"

namespace ksw {
namespace {

using test::makeRecord;

TEST(DeviceColumns, RowTextsAndStatus) {
    DeviceRecord r = makeRecord(0x3508, "10.0.0.9", 0xAB, "press");
    setFieldText(r.location, "hall 2");
    // The status joins Unlocked or Locked with Inaccessible. A password in the record makes a
    // protected switch Unlocked.
    r.flags = kFlagPasswordProtected | kFlagInaccessible;
    setFieldText(r.password, "pw");
    const std::vector<std::string> expected = {"KSW-508", "10.0.0.9", "02:4B:53:00:00:AB", "Unlocked Inaccessible", "press", "hall 2"};
    for (size_t c = 0; c < kListColumnCount; ++c) EXPECT_EQ(columnText(r, c), expected[c]) << c;
    r.flags = kFlagInaccessible;
    // Without protection the lock word is empty and the leading space remains.
    EXPECT_EQ(columnText(r, 3), " Inaccessible");
    r.flags = kFlagPasswordProtected;
    r.password[0] = '\0';
    // Protected with an empty password gives Locked.
    EXPECT_EQ(columnText(r, 3), "Locked");
}

std::vector<std::string> column(const DeviceTable& table, size_t c) {
    std::vector<std::string> texts;
    for (const auto& r : table.records()) texts.push_back(columnText(r, c));
    return texts;
}

TEST(DeviceColumns, SortsAddressesAsNumbersAndKeepsEqualKeysInOrder) {
    DeviceTable table;
    table.append(makeRecord(0x3508, "10.0.0.10", 1, "first twin"));
    table.append(makeRecord(0x3508, "10.0.0.9", 2));
    table.append(makeRecord(0x3508, "10.0.0.10", 3, "second twin"));
    table.append(makeRecord(0x3508, "9.255.255.255", 4));
    sortDeviceTable(table, 1, true);
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"10.0.0.10", "10.0.0.10", "10.0.0.9", "9.255.255.255"}));
    // The sort is stable: of two equal addresses, the first appended stays first.
    EXPECT_EQ(column(table, 4)[0], "first twin");
    sortDeviceTable(table, 1, false);
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"9.255.255.255", "10.0.0.9", "10.0.0.10", "10.0.0.10"}));
    // Ascending, the twins still keep their appended order, at index 2 and 3.
    EXPECT_EQ(column(table, 4)[2], "first twin");
    // MAC addresses byte by byte, names byte-wise (upper case before lower case).
    sortDeviceTable(table, 2, true);
    // MAC bytes compared one by one, descending, put last byte 4 first.
    EXPECT_EQ(table.at(0).mac[5], 4);
    // Flags 2 marks that record, so the status sort below can be checked for stability.
    table.at(0).flags = 2;
    setFieldText(table.at(1).serverName, "Zeta");
    setFieldText(table.at(2).serverName, "alpha");
    sortDeviceTable(table, 4, false);
    // Byte-wise ascending: the empty name, then "Zeta" (Z is 0x5A) before "alpha" (a is 0x61),
    // then "first twin".
    EXPECT_EQ(column(table, 4), (std::vector<std::string>{"", "Zeta", "alpha", "first twin"}));
    sortDeviceTable(table, 3, true);
    // The marked record is still first after sorting by status.
    EXPECT_EQ(table.at(0).flags, 2);
}

}  // namespace
}  // namespace ksw
