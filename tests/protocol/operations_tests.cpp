// The device operations against simulated switches on loopback.

#include <gtest/gtest.h>

#include "config/generations.h"
#include "protocol/operations.h"
#include "protocol_test_support.h"

namespace ksw {
namespace {

using namespace prototest;

// The request codes a device received, from the n-th on.
B commandsFrom(const Simulator& sim, size_t device, size_t n) {
    // Keeps only the codes from index n on.
    B all = sim.counters(device).commands;
    // n is clamped to the number of recorded codes, so asking past the end yields an empty list
    // and never an iterator beyond end().
    return B(all.begin() + static_cast<long>(std::min(n, all.size())), all.end());
}

TEST(Operations, ExtendedSwitchGetsOneSetNetworkAndNothingElse) {
    SimDeviceConfig plain = simSwitch("127.79.10.2", 0x3508, 0x01020000, 1);
    // The two switches differ only in the fault. The second one drops the connection after taking
    // CMD_SET_NETWORK.
    SimDeviceConfig resetting = simSwitch("127.79.10.3", 0x3508, 0x01020000, 1);
    resetting.faults.command = CommandFault::Reset;  // takes the settings, then drops the connection
    resetting.faults.commandCode = CMD_SET_NETWORK;
    SimPlant plant({plain, resetting});
    ChannelTimeouts timeouts = quickTimeouts();
    // The pause after a reset is made long, so the timing checks below can tell it apart from the
    // quick time-outs.
    timeouts.networkResetPauseMs = 2000;

    for (size_t i = 0; i < 2; ++i) {
        DeviceRecord record = recordOf(plant.sim.device(i));
        std::vector<uint8_t> block;
        ASSERT_EQ(ReadNetworkSettings(record, block, timeouts), 0);
        // For this switch the read leaves the block empty, and the apply below uses the single
        // SET_NETWORK command.
        EXPECT_TRUE(block.empty());
        DeviceRecord copy = record;
        copy.ipAddr = ip("10.1.2.3");
        copy.dns2 = ip("10.1.2.54");
        copy.ipConfigMode = 1;
        // Counts the codes already recorded, so commandsFrom sees only those sent by this apply.
        const size_t seen = plant.sim.counters(i).commands.size();
        const int64_t start = steadyMs();
        // The resetting switch yields 1 instead of 0, yet the checks after the call show that its
        // settings still arrived.
        EXPECT_EQ(ApplyNetworkSettings(record, copy, block, timeouts), i == 0 ? 0 : 1);
        if (i == 1) {
            EXPECT_GE(elapsedMs(start), 1950);  // the pause after the reset
            EXPECT_LT(elapsedMs(start), 2600);
        }
        // Challenge, login, then SET_NETWORK alone: no block, no password and no save.
        EXPECT_EQ(commandsFrom(plant.sim, i, seen), (B{CMD_GET_CHALLENGE, CMD_LOGIN, CMD_SET_NETWORK}));
        SimDeviceConfig now = plant.sim.device(i);
        EXPECT_EQ(now.ip, ip("10.1.2.3"));
        EXPECT_EQ(now.dns2, ip("10.1.2.54"));
        EXPECT_EQ(now.ipConfigMode, 1u);
    }
}

TEST(Operations, ShortAnswerSwitchGetsBlockPasswordSmtpPasswordAndSave) {
    SimDeviceConfig d = simSwitch("127.79.11.2", 0x3508, 0x01020000);  // row 1
    d.smtpPassword = "mail#Pass";
    d.dns2 = ip("10.0.0.99");
    SimPlant plant({d});
    DeviceRecord record = recordOf(d);
    std::vector<uint8_t> block;
    ASSERT_EQ(ReadNetworkSettings(record, block, quickTimeouts()), 0);
    // Row 1's block is 12364 bytes, and dns1 and dns2 are read back from it into the record.
    EXPECT_EQ(block.size(), 12364u);
    EXPECT_EQ(record.dns1, d.dns1);  // taken from the block
    EXPECT_EQ(record.dns2, ip("10.0.0.99"));

    DeviceRecord copy = record;
    copy.ipAddr = ip("10.7.0.2");
    copy.ipConfigMode = 2;  // BOOTP
    setFieldText(copy.password, "n3w");  // as an import would ask
    const size_t seen = plant.sim.counters(0).commands.size();
    EXPECT_EQ(ApplyNetworkSettings(record, copy, block, quickTimeouts()), 0);
    // Block first, then the admin password, then the SMTP password, and one save at the end.
    EXPECT_EQ(commandsFrom(plant.sim, 0, seen), (B{CMD_GET_CHALLENGE, CMD_LOGIN, CMD_PUT_BLOCK, CMD_SET_PASSWORD,
                                                   CMD_PUT_SMTP_PASSWORD, CMD_SAVE}));
    EXPECT_EQ(fieldText(copy.password), "n3w");  // the record follows the password the switch now has

    SimDeviceConfig now = plant.sim.device(0);
    SimSwitchState state = plant.sim.switchState(0);
    EXPECT_EQ(now.ip, ip("10.7.0.2"));
    EXPECT_EQ(now.ipConfigMode & 3, 2u);
    EXPECT_EQ(now.adminPassword, "n3w");
    EXPECT_EQ(state.smtpPassword, "mail#Pass");  // deciphered with the login password
    EXPECT_EQ(state.saves, 1u);
}

TEST(Operations, Lx6008UsesItemSevenForTheModeAndOnlyItemNineForNameServers) {
    SimDeviceConfig d = simSwitch("127.79.12.2", 0x6008, 0x01020000);  // row 2
    SimPlant plant({d});
    // Row 2 of the generation table, used here to read and write items at the offsets that
    // generation gives inside the block.
    const ConfigGeneration& row = configGenerationTable()[2];
    ASSERT_EQ(plant.sim.switchState(0).generationRow, 2);
    const uint32_t blockDns2 = 0x0A0B0C0D;  // a second server in the block that must stay as it is

    DeviceRecord record = recordOf(d);
    record.dns2 = ip("1.1.1.1");
    std::vector<uint8_t> block;
    ASSERT_EQ(ReadNetworkSettings(record, block, quickTimeouts()), 0);
    // Row 2's block is 656 bytes. The read fills dns1 from it and leaves the record's dns2 as it
    // was.
    ASSERT_EQ(block.size(), 656u);
    EXPECT_EQ(record.dns1, d.dns1);
    EXPECT_EQ(record.dns2, ip("1.1.1.1"));  // not read from the block

    // Writes a known second server into the local block before applying, so the final check can
    // show the apply did not replace it with copy.dns2.
    row.setItem(item::Dns2, block, blockDns2);
    DeviceRecord copy = record;
    copy.ipConfigMode = 0x3;  // "Enable" sets bit 0; bit 1 is not the LX6008's
    copy.dns1 = ip("10.9.9.9");
    copy.dns2 = ip("10.8.8.8");
    ASSERT_EQ(ApplyNetworkSettings(record, copy, block, quickTimeouts()), 0);
    SimSwitchState after = plant.sim.switchState(0);
    uint32_t value = 0;
    // Item Lx6008Dhcp reads 1 from the block the switch now holds, taken from bit 0 of
    // ipConfigMode 0x3.
    EXPECT_TRUE(row.getItem(item::Lx6008Dhcp, after.block, value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(row.getItem(item::Dns1, after.block, value));
    EXPECT_EQ(value, ip("10.9.9.9"));
    EXPECT_TRUE(row.getItem(item::Dns2, after.block, value));
    EXPECT_EQ(value, blockDns2);
}

TEST(Operations, ServiceCommandsReachTheDevice) {
    SimPlant plant({simSwitch("127.79.13.2")});
    DeviceRecord record = recordOf(plant.sim.device(0));
    // The switch records 256 as the first flag value and 40 as the second.
    EXPECT_EQ(SetDeviceFlag(record, 256, 40, quickTimeouts()), 0);
    EXPECT_EQ(SendPlainCommand(record, CMD_SET_DEFAULT, quickTimeouts()), 0);
    EXPECT_EQ(SendPlainCommand(record, CMD_CLEAR_NOVA30, quickTimeouts()), 0);
    SimSwitchState state = plant.sim.switchState(0);
    EXPECT_EQ(state.flagFirst, 256u);
    EXPECT_EQ(state.flagSecond, 40u);
    EXPECT_EQ(state.setDefaults, 1u);
    EXPECT_EQ(state.clearNova30s, 1u);

    // SendPlainCommand rejects CMD_SAVE with -1 before connecting, as the connection count below
    // shows.
    EXPECT_EQ(SendPlainCommand(record, CMD_SAVE, quickTimeouts()), -1);  // not a plain command
    setFieldText(record.password, "wrong");
    EXPECT_EQ(SetDeviceFlag(record, 7, 40, quickTimeouts()), -1);
    // Four connections: the three accepted commands and the wrong-password flag attempt. The
    // refused CMD_SAVE opened none.
    EXPECT_EQ(plant.sim.counters(0).connections, 4u);
    EXPECT_EQ(plant.sim.counters(0).failedLogins, 1u);
}

TEST(Operations, InformationTextAndModuleWordsAndSmtpPassword) {
    SimDeviceConfig d = simSwitch("127.79.14.2", 0x0726, 0x01000000);
    d.infoText = "KSW-726 line 4\nall ports up\n";
    d.moduleWordA = 0x00FF00FF;
    d.moduleWordB = 0x03FFFFFF;
    // A 45-character SMTP password, read back whole below.
    d.smtpPassword = std::string(45, 'z');
    SimDeviceConfig longInfo = simSwitch("127.79.14.3", 0x3508, 0x01020000, 1);
    // One character more than kInfoTextMax, so reading this device's text must fail.
    longInfo.infoText = std::string(kInfoTextMax + 1, 'i');
    SimPlant plant({d, longInfo});

    DeviceRecord record = recordOf(d);
    ASSERT_EQ(GetInfoText(record, quickTimeouts()), 0);
    EXPECT_EQ(fieldText(record.infoText), d.infoText);
    DeviceRecord tooLong = recordOf(longInfo);
    EXPECT_EQ(GetInfoText(tooLong, quickTimeouts()), -1);  // more than the record holds

    CommandChannel channel(quickTimeouts());
    // A channel opened and logged in by hand, because readModuleWords and the SMTP calls take a
    // logged-in channel, not a record.
    ASSERT_EQ(OpenConnection(channel, record.ipAddr), 0);
    ASSERT_EQ(Login(channel, "admin", "secret"), 0);
    ASSERT_EQ(readModuleWords(channel, record), 0);
    EXPECT_EQ(record.ext726A, 0x00FF00FFu);
    EXPECT_EQ(record.ext726B, 0x03FFFFFFu);
    std::string smtp;
    // The serial and the login password go with the call, and the stored password comes back
    // unchanged.
    ASSERT_EQ(getSmtpPassword(channel, record.serialNo, "secret", smtp), 0);
    EXPECT_EQ(smtp, d.smtpPassword);
    // A shorter password fully replaces the 45-character one; no tail of the old one remains.
    ASSERT_EQ(putSmtpPassword(channel, record.serialNo, "secret", "short"), 0);
    ASSERT_EQ(getSmtpPassword(channel, record.serialNo, "secret", smtp), 0);
    EXPECT_EQ(smtp, "short");
}

}  // namespace
}  // namespace ksw
