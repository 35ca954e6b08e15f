// The settings blocks simulated switches start with, the location item a block carries, and
// the items a plant sets through blockItems.

#include <gtest/gtest.h>

#include "config/config_export.h"
#include "config/generations.h"
#include "config/ksw_format.h"
#include "config/value_lookup.h"
#include "sim/plant_file.h"
#include "sim/simulator.h"
#include "sim/switch_block.h"
#include "sim_test_support.h"

namespace ksw {
namespace {

using simtest::ip;

const ConfigGeneration& rowOf(const SimSwitchState& state) {
    // The cast assumes initSwitchState has set a non-negative row.
    return configGenerationTable()[static_cast<size_t>(state.generationRow)];
}

uint32_t numberItem(const SimSwitchState& state, int id) {
    // This value stays only when getItem writes nothing, and that case also fails the EXPECT_TRUE
    // with the item ID.
    uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(rowOf(state).getItem(id, state.block, value)) << "item " << id;
    return value;
}

std::string textItem(const SimSwitchState& state, int id) {
    // No assertion here: an item the row does not hold comes back as "<not held>", which the row-2
    // case expects for the SMTP account.
    std::string value = "<not held>";
    rowOf(state).getItem(id, state.block, value);
    return value;
}

TEST(SimSwitchBlock, FreshLx6008BlocksHoldPlausibleSettings) {
    struct Case {
        uint32_t firmware;
        int row;
        int locationItem;  // rows 2-4 keep the location in item 17, row 5 in item 187
        const char* smtpAccount;
    };
    // For model 0x6008, firmware 1.2.0 is expected on row 2 and firmware 2.0.6 on row 5. The two
    // rows keep the location in different items, and only row 5 holds an SMTP account.
    const Case cases[] = {{firmwareWord(1, 2, 0), 2, item::OldLocation, "<not held>"},
                          {firmwareWord(2, 0, 6), 5, item::Location, "switch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SimDeviceConfig config;
        config.modelId = 0x6008;
        config.firmwareVersion = c.firmware;
        config.ip = ip("10.4.0.2");
        config.name = "line-4";
        config.location = "Hall B, rack 2";
        SimSwitchState state;
        initSwitchState(config, state);
        ASSERT_EQ(state.generationRow, c.row);

        // The spanning-tree timings, bridge ID and port defaults are the same on both rows.
        EXPECT_EQ(numberItem(state, item::HelloTime), 2u);
        EXPECT_EQ(numberItem(state, item::MaxAge), 20u);
        EXPECT_EQ(numberItem(state, item::ForwardDelay), 15u);
        EXPECT_EQ(numberItem(state, item::BridgeId), 32768u);
        EXPECT_EQ(numberItem(state, item::Redundancy), 0u);
        // Every port from 1 to 8 gets the same defaults.
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(numberItem(state, item::portSetting(n, 0)), 0u);  // enabled
            EXPECT_EQ(numberItem(state, item::portSetting(n, 1)), 0u);  // MDI auto
            EXPECT_EQ(numberItem(state, item::portSetting(n, 2)), 0u);  // speed auto
            EXPECT_EQ(numberItem(state, item::stpEnable(n)), 1u);
            EXPECT_EQ(numberItem(state, item::stpPortId(n)), 128u);
            EXPECT_EQ(numberItem(state, item::stpPathCost(n)), 19u);
            EXPECT_EQ(numberItem(state, item::emailThreshold(n)), 80u);
            EXPECT_EQ(numberItem(state, item::emailDuration(n)), 10u);
        }
        EXPECT_EQ(textItem(state, item::UserName), "admin");
        EXPECT_EQ(textItem(state, item::Community), "public");
        EXPECT_EQ(textItem(state, item::MailServer), "smtp.plant.example");
        EXPECT_EQ(textItem(state, item::SmtpAccount), c.smtpAccount);
        EXPECT_EQ(textItem(state, item::Name), "line-4");
        EXPECT_EQ(numberItem(state, item::IpAddress), ip("10.4.0.2"));
        // The location lands in the item its row keeps.
        EXPECT_EQ(textItem(state, c.locationItem), "Hall B, rack 2");

        // A block written back gives the device the location of the item its row keeps.
        rowOf(state).setItem(c.locationItem, state.block, std::string_view{"Hall C"});
        // applyBlock reads the location back from the block into the config, so a block written by
        // a client changes what the device reports.
        applyBlock(state, config);
        EXPECT_EQ(config.location, "Hall C");
    }
}

// The KSW-508/QLB and KSW-726 blocks, with a plant's settings or fresh from the factory, hold
// values their own (strict) importers take back from their export.
TEST(SimSwitchBlock, KswBlocksExportFilesTheirImportersAccept) {
    // The error pointer may be nullptr here. Devices 2 and 4 start from factory settings. Device 4
    // also sets items by decimal ID, giving a number and a MAC-form text.
    auto plant = Simulator::loadPlant(R"({"devices": [
        {"modelId": "0x0518", "firmware": "1.1.0", "mac": "02:00:00:00:75:11", "ip": "10.4.0.11"},
        {"modelId": "0x2528", "firmware": "1.2", "mac": "02:00:00:00:75:12", "ip": "10.4.0.12"},
        {"modelId": "0x2528", "firmware": "1.2", "mac": "02:00:00:00:75:13", "ip": "10.4.0.13",
         "blockSettings": "factory"},
        {"modelId": "0x0726", "firmware": "1.0", "mac": "02:00:00:00:75:14", "ip": "10.4.0.14",
         "modules": [{"slot": 0}, {"slot": 2}, {"slot": 6}]},
        {"modelId": "0x0726", "firmware": "1.0", "mac": "02:00:00:00:75:15", "ip": "10.4.0.15",
         "blockSettings": "factory", "blockItems": {"1528": 3, "1400": "01-00-5E-00-00-07"}}]})",
                                      nullptr);
    ASSERT_TRUE(plant);
    // Model 0x0518 on firmware 1.1.0 is on row 0, 0x2528 on 1.2 is on row 1, and 0x0726 on 1.0 is
    // on row 6.
    const int rows[] = {0, 1, 1, 6, 6};
    for (size_t i = 0; i < plant->size(); ++i) {
        SCOPED_TRACE(i);
        const SimDeviceConfig& config = (*plant)[i];
        SimSwitchState state;
        initSwitchState(config, state);
        ASSERT_EQ(state.generationRow, rows[i]);
        const ConfigGeneration& g = rowOf(state);
        DeviceRecord device = discoveredRecord(config, 0);
        // The module words feed the record only for export and import. For the 726, these are the
        // words the modules fitted in the plant give.
        std::tie(device.ext726A, device.ext726B) = effectiveModuleWords(config);
        const std::string text = exportFile(g, device, state.block);
        std::vector<uint8_t> block = state.block;
        ConfigFileText file(text);
        uint64_t changes = 0;
        // The export is imported into a copy of the block. importFile must return 0, and exporting
        // the copy again must give the same text, so the block survives a round trip.
        EXPECT_EQ(g.importFile(g, device, block, file, changes), 0u);
        EXPECT_EQ(exportFile(g, device, block), text);
        const bool plantSettings = config.blockSettings == SimBlockSettings::Plant;
        // Plant settings give three VLANs in use, or two on row 6; factory settings give one.
        EXPECT_EQ(vlansInUse(g, state.block).size(), plantSettings ? (rows[i] == 6 ? 2u : 3u) : 1u);
        // Device 2, a factory block with no blockItems, holds no multicast record. Every other
        // block holds one.
        EXPECT_EQ(multicastRecords(g, state.block).size(), i == 2 ? 0u : 1u);
    }
    // Modules 1 and 3 and G-1: their ports, and the trunks in word A.
    EXPECT_EQ(effectiveModuleWords((*plant)[3]), std::make_pair(0x3D000F0Fu, 0x01000F0Fu));
}

TEST(SimSwitchBlock, PlantBlockItemsAreWrittenOverTheDefaults) {
    // The keys are item IDs in decimal. The test shows 140 is the bridge ID, 18 the description,
    // 651 the first device IP (given as dotted text, stored as a number) and 137 the hello time.
    auto plant = Simulator::loadPlant(R"({"devices": [{"modelId": "0x6008", "firmware": "2.0.6",
        "mac": "02:00:00:00:75:01", "bind": "127.75.1.2",
        "blockItems": {"140": 4096, "18": "core switch", "651": "10.4.0.50", "137": 5}}]})",
                                      nullptr);
    ASSERT_TRUE(plant);
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.addDevices(*plant, &error)) << error;
    // The switch state can be read once the devices are added, without start().
    SimSwitchState state = sim.switchState(0);
    EXPECT_EQ(numberItem(state, item::BridgeId), 4096u);
    EXPECT_EQ(textItem(state, item::Description), "core switch");
    EXPECT_EQ(numberItem(state, item::deviceIp(1)), ip("10.4.0.50"));
    EXPECT_EQ(numberItem(state, item::HelloTime), 5u);
    EXPECT_EQ(numberItem(state, item::MaxAge), 20u);  // untouched defaults stay
}

TEST(SimSwitchBlock, BadBlockItemsAreRefusedWhenThePlantIsRead) {
    struct Case {
        const char* device;  // JSON members after modelId and mac
        const char* error;
    };
    // Item 17 is the location item of rows 2-4 and item 4 the IP address. Items that a plant key
    // already sets must be given through that key. Item 140 must fit in 16 bits, item 18 must be
    // text, and firmware 0.9 has no settings block at all.
    const Case cases[] = {
        {R"("firmware": "2.0.6", "blockItems": {"999": 1})",
         "devices[0].blockItems.999: no such item in this device's settings block"},
        {R"("firmware": "1.2.0", "blockItems": {"150": "acct"})",  // SMTP account: rows 3-5 only
         "devices[0].blockItems.150: no such item in this device's settings block"},
        {R"("firmware": "1.2.0", "blockItems": {"17": "Hall"})",
         "devices[0].blockItems.17: set by the plant key \"location\" (give that key instead)"},
        {R"("firmware": "2.0.6", "blockItems": {"4": 1})",
         "devices[0].blockItems.4: set by the plant key \"ip\" (give that key instead)"},
        {R"("firmware": "2.0.6", "blockItems": {"18": 5})",
         "devices[0].blockItems.18: expected a text of at most 30 characters"},
        {R"("firmware": "2.0.6", "blockItems": {"140": 65536})",
         "devices[0].blockItems.140: expected a number from 0 to 65535"},
        {R"("firmware": "2.0.6", "blockItems": {"x1": 1})",
         "devices[0].blockItems: x1: expected an item id in decimal"},
        {R"("firmware": "0.9", "blockItems": {"140": 1})",
         "devices[0].blockItems: this model and firmware hold no settings block"},
        {R"("firmware": "2.0.6", "blockSettings": "office")", "devices[0].blockSettings: expected one of"},
    };
    for (const Case& c : cases) {
        // Each case is one 0x6008 device with a fixed MAC. Its members are spliced after mac.
        const std::string text = std::string(R"({"devices": [{"modelId": "0x6008", "mac": "02:00:00:00:75:02", )") +
                                 c.device + "}]}";
        std::string error;
        EXPECT_FALSE(parsePlant(text, &error)) << c.device;
        // Unlike the plant-key tests, the message must start with the expected text, not merely
        // contain it.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
}

}  // namespace
}  // namespace ksw
