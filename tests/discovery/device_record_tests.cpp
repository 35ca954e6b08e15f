/*
 * Checks the model catalogue and the DeviceRecord text helpers against fixed examples. Covered are
 * lookups by model id, the family and video-server predicates, fixed-width text fields, status and
 * firmware strings, and insertion into a device list keyed on the MAC.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "discovery/device_record.h"

namespace ksw {
namespace {

TEST(Catalogue, NamesAndRanges) {
    // The catalogue holds 51 entries. The rows below are spot checks, and some pairs of ids from
    // different ranges give the same name.
    EXPECT_EQ(catalogueSize(), 51u);
    const std::pair<uint16_t, const char*> rows[] = {
        {0x6008, "LX6008"},        {0x6098, "LX6008-SS-SC-T"},   {0x2508, "QLB-8Tx"},
        {0x25B8, "QLB-6Tx-2SST-T"}, {0x3508, "KSW-508"},          {0x0508, "KSW-508"},
        {0x35D8, "KSW-508-1M-2SSC-T"}, {0x05D8, "KSW-508-1M-2SSC-T"}, {0x0726, "KSW-726"},
    };
    for (auto [id, name] : rows) {
        auto found = modelNameOf(id);
        ASSERT_TRUE(found) << std::hex << id;
        EXPECT_EQ(*found, name);
    }
    // Ids between or just past catalogue steps, plus 0 and 0xFFFF, must find no name.
    for (uint16_t id : {0x6000, 0x600C, 0x60A8, 0x25C8, 0x35E8, 0x0727, 0x0000, 0xFFFF})
        EXPECT_FALSE(modelNameOf(id)) << std::hex << id;
}

TEST(Catalogue, FamilyTests) {
    EXPECT_TRUE(isLx6008(0x6018));
    EXPECT_FALSE(isLx6008(0x6010));  // between two steps
    EXPECT_FALSE(isLx6008(0x60A8));  // above the family
    EXPECT_TRUE(isKsw508Family(0x0508));
    EXPECT_TRUE(isKsw508Family(0x25B8));
    EXPECT_TRUE(isKsw508Family(0x35D8));
    EXPECT_FALSE(isKsw508Family(0x25C8));
    EXPECT_FALSE(isKsw508Family(0x0726));
    EXPECT_TRUE(isKsw726(0x0726));
    EXPECT_TRUE(isVideoServerByType(0x1280));
    EXPECT_TRUE(isVideoServerByType(0x0088));
    EXPECT_FALSE(isVideoServerByType(0x8000));

    DeviceRecord record;
    record.modelId = 0x3508;
    // isVideoServerByName goes by the name field. With the model id unchanged, the longer name
    // passes and the three-letter one fails.
    setFieldText(record.modelName, "Vexon-100", 40);
    EXPECT_TRUE(isVideoServerByName(record));
    setFieldText(record.modelName, "Vex", 40);
    EXPECT_FALSE(isVideoServerByName(record));
}

TEST(DeviceRecord, FullWidthModelNameIsShownWhole) {
    DeviceRecord record;
    const std::string name(40, 'M');
    setFieldText(record.modelName, name, 40);
    EXPECT_EQ(fieldText(record.modelName), name);
    // Text longer than the 40-byte field is cut to its width, and all 40 characters still read
    // back.
    setFieldText(record.modelName, name + "overflow", 40);
    EXPECT_EQ(fieldText(record.modelName), name);
    EXPECT_EQ(record.serverName[30], 0);
}

TEST(DeviceRecord, StatusText) {
    DeviceRecord record;
    // The status is built from two parts. The first is Locked or Unlocked, by whether a password
    // is set when the protected flag is on. The second is Inaccessible, after a space. With only
    // the inaccessible flag set, the first part is empty and the leading space remains.
    EXPECT_EQ(statusText(record), "");
    record.flags = kFlagPasswordProtected;
    EXPECT_EQ(statusText(record), "Locked");
    setFieldText(record.password, "secret");
    EXPECT_EQ(statusText(record), "Unlocked");
    record.flags = kFlagPasswordProtected | kFlagInaccessible;
    EXPECT_EQ(statusText(record), "Unlocked Inaccessible");
    record.flags = kFlagInaccessible;
    EXPECT_EQ(statusText(record), " Inaccessible");
}

TEST(DeviceRecord, FirmwareText) {
    EXPECT_EQ(firmwareText(0x01020300), "1.2.3");
    EXPECT_EQ(firmwareText(0x01020000), "1.2");
    // A third byte of 0x30 prints no third part, just like 0x00.
    EXPECT_EQ(firmwareText(0x01023000), "1.2");
    // The parts print in hex, so 0x0A shows as A.
    EXPECT_EQ(firmwareText(0x0A0B0C00), "A.B.C");
}

// Duplicates are judged by MAC alone. A record with a known MAC is refused even with a new address
// and interface, and the stored one keeps its values. Another MAC at the same address is added.
TEST(DeviceRecord, InsertIfNewKeysOnMacOnly) {
    std::vector<DeviceRecord> list;
    DeviceRecord first;
    first.mac[5] = 1;
    first.ipAddr = 1;
    DeviceRecord sameMac = first;
    sameMac.ipAddr = 2;
    sameMac.interfaceAddr = 9;
    DeviceRecord other;
    other.mac[5] = 2;
    other.ipAddr = 1;  // same address, other MAC: a second device
    EXPECT_TRUE(insertIfNew(list, first));
    EXPECT_FALSE(insertIfNew(list, sameMac));
    EXPECT_TRUE(insertIfNew(list, other));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ipAddr, 1u);
    EXPECT_EQ(list[0].interfaceAddr, 0u);
}

}  // namespace
}  // namespace ksw
