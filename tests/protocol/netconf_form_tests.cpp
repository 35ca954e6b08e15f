/*
 * Checks the network-settings form that edits a copy of a device record: which fields and mode
 * buttons a change mask enables or ticks, the order and wording of its address checks, and how its
 * mode buttons map onto the low bits of ipConfigMode for each device family. Each test builds a
 * record with switchRecord, passes a copy to the form, edits through the form, then calls
 * accept(). accept() returns nullopt on success or the first refusal text, and the test then
 * inspects what reached the copy.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/net_text.h"
#include "protocol/netconf_form.h"

namespace ksw {
namespace {

// Builds a record with serial 42 and addresses on 192.168.1.x, and puts mode straight into
// ipConfigMode. The model name is looked up from modelId and dereferenced, so modelId must be one
// that modelNameOf knows.
DeviceRecord switchRecord(uint16_t modelId, uint32_t mode = 0) {
    DeviceRecord r;
    r.modelId = modelId;
    r.serialNo = 42;
    setFieldText(r.modelName, *modelNameOf(modelId), 40);
    r.ipAddr = *parseIp("192.168.1.20");
    r.netmask = *parseIp("255.255.255.0");
    r.gateway = *parseIp("192.168.1.254");
    r.dns1 = *parseIp("192.168.1.53");
    r.dns2 = *parseIp("192.168.1.54");
    r.ipConfigMode = mode;
    return r;
}

TEST(NetconfForm, OpenedByModifyIpEverythingDisabledAndOkChangesNothing) {
    DeviceRecord record = switchRecord(0x3508, 0x10);
    DeviceRecord copy = record;
    // A zero change mask leaves every address field and the mode buttons disabled.
    NetconfForm form(copy, 0);
    EXPECT_FALSE(form.modeButtonsEnabled());
    for (auto item : {NetconfItem::IpAddress, NetconfItem::Netmask, NetconfItem::Gateway, NetconfItem::Dns1, NetconfItem::Dns2})
        EXPECT_FALSE(form.fieldEnabled(item));
    // With nothing enabled, accept() finds nothing to refuse and writes nothing.
    EXPECT_EQ(form.accept(), std::nullopt);
    // A byte-for-byte comparison with the untouched original shows accept() changed no field of
    // the copy.
    EXPECT_EQ(0, memcmp(&record, &copy, sizeof record));
    // Serial 42 is shown padded with zeros to five digits.
    EXPECT_EQ(form.serialText(), "00042");
    EXPECT_EQ(form.modelText(), "KSW-508");
}

TEST(NetconfForm, ChangeMaskTicksTheBoxes) {
    DeviceRecord copy = switchRecord(0x3508);
    // The raw mask 0x6 ticks the IP address and netmask boxes but not the gateway.
    NetconfForm form(copy, 0x6);
    form.setImportMode(true);
    EXPECT_TRUE(form.importMode());
    EXPECT_TRUE(form.ticked(NetconfItem::IpAddress));
    EXPECT_TRUE(form.ticked(NetconfItem::Netmask));
    EXPECT_FALSE(form.ticked(NetconfItem::Gateway));
    // With AutoIp among the four bits, the mode buttons are enabled as well as the gateway and DNS
    // boxes.
    NetconfForm all(copy, change_mask::Dns1 | change_mask::Gateway | change_mask::Dns2 | change_mask::AutoIp);
    EXPECT_TRUE(all.ticked(NetconfItem::Dns1));
    EXPECT_TRUE(all.ticked(NetconfItem::Dns2));
    EXPECT_TRUE(all.ticked(NetconfItem::Gateway));
    EXPECT_TRUE(all.modeButtonsEnabled());
}

TEST(NetconfForm, ValidationInFieldOrder) {
    struct Case {
        NetconfItem item;
        const char* address;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {NetconfItem::Netmask, "255.255.255.255", "Netmask cannot be broadcast or multicast address"},
        {NetconfItem::Netmask, "255.255.255.0", std::nullopt},
        {NetconfItem::Gateway, "0.0.0.0", std::nullopt},
        {NetconfItem::IpAddress, "224.1.2.3", "IP address cannot be broadcast or multicast address"},
        {NetconfItem::IpAddress, "239.1.2.3", "IP address cannot be broadcast or multicast address"},
        {NetconfItem::IpAddress, "240.1.2.3", std::nullopt},
        {NetconfItem::Gateway, "10.0.0.255", "Gateway cannot be broadcast or multicast address"},
        {NetconfItem::Dns1, "224.0.0.1", "DNS IP cannot be broadcast or multicast address"},
        // Checked even when its box is not ticked.
        {NetconfItem::Dns2, "224.0.0.1", "DNS2 IP cannot be broadcast or multicast address"},
    };
    // Each case gets a fresh record and form, so a field written by one case cannot leak into the
    // next.
    for (const auto& c : cases) {
        DeviceRecord copy = switchRecord(0x3508);
        NetconfForm form(copy, 0);
        form.setAddress(c.item, *parseIp(c.address));
        EXPECT_EQ(form.accept(), c.refusal) << c.address;
    }
    // The first refused field wins; fields before it are already written into the copy.
    DeviceRecord copy = switchRecord(0x3508);
    NetconfForm form(copy, 0);
    form.setAddress(NetconfItem::IpAddress, *parseIp("10.0.0.7"));
    form.setAddress(NetconfItem::Gateway, *parseIp("224.0.0.9"));
    form.setAddress(NetconfItem::Dns2, *parseIp("10.0.0.255"));
    EXPECT_EQ(form.accept(), "Gateway cannot be broadcast or multicast address");
    EXPECT_EQ(copy.ipAddr, *parseIp("10.0.0.7"));
    EXPECT_EQ(copy.dns2, *parseIp("192.168.1.54"));
}

TEST(NetconfForm, ModeButtonsOfTheKswFamily) {
    DeviceRecord both = switchRecord(0x3508, 0x3);
    EXPECT_EQ(NetconfForm(both, 0).modeButton(), 2);  // bit 1 wins over bit 0
    // The high bits 0xF0 must survive every change, and bit 0 alone selects button 1, DHCP, on
    // this family.
    DeviceRecord copy = switchRecord(0x3508, 0xF0 | 0x1);
    NetconfForm form(copy, change_mask::AutoIp);
    EXPECT_EQ(form.modeButton(), 1);
    EXPECT_TRUE(form.showsBootp());
    EXPECT_TRUE(form.showsDns2());
    EXPECT_EQ(form.modeButtonText(1), "DHCP");
    // Button 2 sets bit 1 and clears bit 0, so 0xF1 becomes 0xF2.
    form.setModeButton(2);
    ASSERT_EQ(form.accept(), std::nullopt);
    EXPECT_EQ(copy.ipConfigMode, 0xF2u);  // only the two low bits change
    // Button 0 clears both low bits and leaves 0xF0.
    form.setModeButton(0);
    ASSERT_EQ(form.accept(), std::nullopt);
    EXPECT_EQ(copy.ipConfigMode, 0xF0u);
}

TEST(NetconfForm, Lx6008ShowsDisableAndEnableOnly) {
    // On this model, mode 0x2 (bit 1 only) shows as button 0, because its buttons follow bit 0
    // alone.
    DeviceRecord copy = switchRecord(0x6008, 0x2);
    NetconfForm form(copy, change_mask::AutoIp);
    EXPECT_EQ(form.modeButton(), 0);
    EXPECT_FALSE(form.showsBootp());
    EXPECT_FALSE(form.showsDns2());
    EXPECT_EQ(form.modeButtonText(1), "Enable");
    // Button 1 sets bit 0 and does not touch bit 1, so 0x2 becomes 0x3.
    form.setModeButton(1);
    ASSERT_EQ(form.accept(), std::nullopt);
    EXPECT_EQ(copy.ipConfigMode, 0x3u);  // bit 0 set, bit 1 as it was
}

TEST(NetconfForm, VideoServerOfType88HasNoBootp) {
    DeviceRecord copy = switchRecord(0x3508);
    // The id is changed after switchRecord has filled in the name from 0x3508. This leaves
    // modelName and modelId disagreeing, and the check shows the id on its own turns off BOOTP.
    copy.modelId = 0x1288;
    EXPECT_FALSE(NetconfForm(copy, 0).showsBootp());
}

}  // namespace
}  // namespace ksw
