/*
 * Tests of ModifyIpForm, which edits a copy of a DeviceRecord. The change mask given at
 * construction decides which boxes are ticked and whether the mode buttons are enabled. accept()
 * checks the address fields in a fixed order and writes each passing field into the copy. The mode
 * buttons map onto the two low bits of ipConfigMode in a way that depends on modelId. Each test
 * builds a record with switchRecord, opens a form over it, changes fields through the setters and
 * then checks either accept's refusal text or nullopt, and the resulting record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/net_text.h"
#include "protocol/modify_ip_form.h"

namespace ksw {
namespace {

// Builds a fixed record: serial 42, the model name looked up from modelId (dereferenced, so the id
// must be one modelNameOf knows), five addresses on one /24 network, and the given mode bits.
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

TEST(ModifyIpForm, OpenedByModifyIpEverythingDisabledAndOkChangesNothing) {
    DeviceRecord record = switchRecord(0x3508, 0x10);
    DeviceRecord copy = record;
    // Mask 0 asks for no change at all, so every field and the mode buttons stay disabled.
    ModifyIpForm form(copy, 0);
    EXPECT_FALSE(form.modeButtonsEnabled());
    for (auto item : {ModifyIpItem::IpAddress, ModifyIpItem::Netmask, ModifyIpItem::Gateway, ModifyIpItem::Dns1, ModifyIpItem::Dns2})
        EXPECT_FALSE(form.fieldEnabled(item));
    EXPECT_EQ(form.accept(), std::nullopt);
    // memcmp over the whole struct shows that accept() with mask 0 left every byte of the copy as
    // it was.
    EXPECT_EQ(0, memcmp(&record, &copy, sizeof record));
    // The serial is zero-padded to five digits: 42 becomes "00042".
    EXPECT_EQ(form.serialText(), "00042");
    EXPECT_EQ(form.modelText(), "KSW-508");
}

TEST(ModifyIpForm, ChangeMaskTicksTheBoxes) {
    DeviceRecord copy = switchRecord(0x3508);
    // Mask 0x6 ticks the IP address and the netmask but not the gateway.
    ModifyIpForm form(copy, 0x6);
    form.setImportMode(true);
    EXPECT_TRUE(form.importMode());
    EXPECT_TRUE(form.ticked(ModifyIpItem::IpAddress));
    EXPECT_TRUE(form.ticked(ModifyIpItem::Netmask));
    EXPECT_FALSE(form.ticked(ModifyIpItem::Gateway));
    // Once AutoIp is in the mask, the mode buttons become enabled.
    ModifyIpForm all(copy, change_mask::Dns1 | change_mask::Gateway | change_mask::Dns2 | change_mask::AutoIp);
    EXPECT_TRUE(all.ticked(ModifyIpItem::Dns1));
    EXPECT_TRUE(all.ticked(ModifyIpItem::Dns2));
    EXPECT_TRUE(all.ticked(ModifyIpItem::Gateway));
    EXPECT_TRUE(all.modeButtonsEnabled());
}

TEST(ModifyIpForm, ValidationInFieldOrder) {
    struct Case {
        ModifyIpItem item;
        const char* address;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {ModifyIpItem::Netmask, "255.255.255.255", "Netmask cannot be broadcast or multicast address"},
        {ModifyIpItem::Netmask, "255.255.255.0", std::nullopt},
        {ModifyIpItem::Gateway, "0.0.0.0", std::nullopt},
        {ModifyIpItem::IpAddress, "224.1.2.3", "IP address cannot be broadcast or multicast address"},
        {ModifyIpItem::IpAddress, "239.1.2.3", "IP address cannot be broadcast or multicast address"},
        {ModifyIpItem::IpAddress, "240.1.2.3", std::nullopt},
        {ModifyIpItem::Gateway, "10.0.0.255", "Gateway cannot be broadcast or multicast address"},
        {ModifyIpItem::Dns1, "224.0.0.1", "DNS IP cannot be broadcast or multicast address"},
        // Checked even when its box is not ticked.
        {ModifyIpItem::Dns2, "224.0.0.1", "DNS2 IP cannot be broadcast or multicast address"},
    };
    for (const auto& c : cases) {
        // A fresh record and form for each case, so a field set in one case never reaches the
        // next.
        DeviceRecord copy = switchRecord(0x3508);
        ModifyIpForm form(copy, 0);
        form.setAddress(c.item, *parseIp(c.address));
        EXPECT_EQ(form.accept(), c.refusal) << c.address;
    }
    // The first refused field wins; fields before it are already written into the copy.
    DeviceRecord copy = switchRecord(0x3508);
    // Three fields are changed, but only the gateway is refused. The IP address comes before it in
    // the checking order, so it is already written. Dns2 comes after it, so it keeps its old
    // value.
    ModifyIpForm form(copy, 0);
    form.setAddress(ModifyIpItem::IpAddress, *parseIp("10.0.0.7"));
    form.setAddress(ModifyIpItem::Gateway, *parseIp("224.0.0.9"));
    form.setAddress(ModifyIpItem::Dns2, *parseIp("10.0.0.255"));
    EXPECT_EQ(form.accept(), "Gateway cannot be broadcast or multicast address");
    EXPECT_EQ(copy.ipAddr, *parseIp("10.0.0.7"));
    EXPECT_EQ(copy.dns2, *parseIp("192.168.1.54"));
}

TEST(ModifyIpForm, ModeButtonsOfTheKswFamily) {
    DeviceRecord both = switchRecord(0x3508, 0x3);
    // Mode 0x3 has both low bits set and selects button 2.
    EXPECT_EQ(ModifyIpForm(both, 0).modeButton(), 2);  // bit 1 wins over bit 0
    DeviceRecord copy = switchRecord(0x3508, 0xF0 | 0x1);
    ModifyIpForm form(copy, change_mask::AutoIp);
    EXPECT_EQ(form.modeButton(), 1);
    EXPECT_TRUE(form.showsBootp());
    EXPECT_TRUE(form.showsDns2());
    EXPECT_EQ(form.modeButtonText(1), "DHCP");
    form.setModeButton(2);
    ASSERT_EQ(form.accept(), std::nullopt);
    // Starting from 0xF1, button 2 gives 0xF2: the high nibble is kept, and only the two low bits
    // are replaced.
    EXPECT_EQ(copy.ipConfigMode, 0xF2u);  // only the two low bits change
    form.setModeButton(0);
    ASSERT_EQ(form.accept(), std::nullopt);
    EXPECT_EQ(copy.ipConfigMode, 0xF0u);
}

TEST(ModifyIpForm, Lx6008ShowsDisableAndEnableOnly) {
    // On this model, mode 0x2 shows button 0, because only bit 0 decides between Disable and
    // Enable here.
    DeviceRecord copy = switchRecord(0x6008, 0x2);
    ModifyIpForm form(copy, change_mask::AutoIp);
    EXPECT_EQ(form.modeButton(), 0);
    EXPECT_FALSE(form.showsBootp());
    EXPECT_FALSE(form.showsDns2());
    EXPECT_EQ(form.modeButtonText(1), "Enable");
    form.setModeButton(1);
    ASSERT_EQ(form.accept(), std::nullopt);
    // Button 1 sets bit 0 and leaves bit 1 alone, so 0x2 becomes 0x3.
    EXPECT_EQ(copy.ipConfigMode, 0x3u);  // bit 0 set, bit 1 as it was
}

TEST(ModifyIpForm, VideoServerOfType88HasNoBootp) {
    DeviceRecord copy = switchRecord(0x3508);
    // Only modelId is changed after the record is built. The model name still belongs to the other
    // id, so showsBootp follows modelId alone.
    copy.modelId = 0x1288;
    EXPECT_FALSE(ModifyIpForm(copy, 0).showsBootp());
}

}  // namespace
}  // namespace ksw
