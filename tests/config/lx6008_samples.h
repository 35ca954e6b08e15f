/*
 * Builds the LX6008 test fixtures: one sample per file row (2 to 5), and from each sample a
 * DeviceRecord and a zero-filled settings block with every item the row's file carries set to the
 * value its golden file shows. Tests index kLx6008Samples with the row minus 2, so the array must
 * stay in row order. sampleDevice and sampleBlock agree on the shared values (address, gateway,
 * first DNS server, SMTP password), so export and import see one consistent device.
 */
#pragma once
// LX6008 devices of each file generation with known block values: the values the golden files
// in tests/config/golden/ show.

#include <cstdint>
#include <string>
#include <vector>

#include "common/net_text.h"
#include "config/generations.h"
#include "config/lx6008_format.h"

namespace ksw::cfgtest {

// row selects the entry of configGenerationTable; golden names the expected file under the golden
// directory; smtpPassword goes both into the device's export text and into the block's SMTP
// password item.
struct Lx6008Sample {
    int row;
    uint16_t modelId;  // 0x6098, 0x6038: fibre ports 7 and 8; 0x6018: fibre port 8; 0x6008: none
    uint32_t firmware;
    const char* golden;
    const char* smtpPassword;  // what CMD_GET_SMTP_PASSWORD gave; "" as after a failed read
};

// The four model ids cover the fibre port cases that itemsNotCarried checks for ports 7 and 8.
inline const Lx6008Sample kLx6008Samples[] = {
    {2, 0x6098, firmwareWord(1, 2, 0), "lx6008_row2.ini", "S3cret pw"},
    {3, 0x6038, firmwareWord(1, 4, 1), "lx6008_row3.ini", "S3cret pw"},
    {4, 0x6018, firmwareWord(1, 5, 1), "lx6008_row4.ini", ""},
    {5, 0x6008, firmwareWord(2, 0, 6), "lx6008_row5.ini", "S3cret pw"},
};

// Longer than the 30-character old location item, so it is written only to the Location item.
inline const char* kLongLocation = "Building 7, hall B, packaging line 3, cabinet 12 (north wall), rack 2";

// Calls value() on the parse result without checking it, so it is meant only for dotted literals
// that parse.
inline uint32_t ip(const char* text) { return parseIp(text).value(); }

// The password "secret1" is what the import tests expect to find unchanged in the device copy
// unless the file sets a Password key.
inline DeviceRecord sampleDevice(const Lx6008Sample& s) {
    DeviceRecord d;
    d.modelId = s.modelId;
    d.firmwareVersion = s.firmware;
    // With no name known for the model id, the model name field is set to empty text.
    auto name = modelNameOf(s.modelId);
    setFieldText(d.modelName, name ? *name : "");
    setFieldText(d.password, "secret1");
    setFieldText(d.exportText, s.smtpPassword);
    d.ipAddr = ip("192.0.2.10");
    d.gateway = ip("192.0.2.1");
    // All-ones here matches Dns1 in sampleBlock, an address the exporter writes without a value.
    d.dns1 = 0xFFFFFFFFu;
    return d;
}

// The settings block of the sample: every item the row's file carries set to a known value.
inline std::vector<uint8_t> sampleBlock(const ConfigGeneration& g, const Lx6008Sample& s) {
    // Items left unset stay zero; device IPs 2 and 4 to 7 stay 0 and so count as unset device
    // addresses.
    std::vector<uint8_t> b(g.blockSize(), 0);
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    auto t = [&](int id, const char* v) { g.setItem(id, b, std::string_view(v)); };
    n(item::Lx6008Dhcp, 0);
    n(item::IpAddress, ip("192.0.2.10"));
    n(item::Netmask, 0);
    n(item::Gateway, ip("192.0.2.1"));
    n(item::Dns1, 0xFFFFFFFFu);
    t(item::TrapServer, "192.0.2.200");
    t(item::Community, "public");
    t(item::UserName, "operator");
    t(item::Name, "Line 3 switch");
    t(item::OldLocation, "Hall B");
    t(item::Description, "Packaging line");
    t(item::Contact, "J. Doe ext. 42");
    n(item::WebOff, 0);
    n(item::TelnetOff, 1);
    // One row per port, three settings each, set through item::portSetting(p, j).
    const uint32_t ports[8][3] = {{0, 0, 0}, {1, 1, 1}, {0, 2, 2}, {0, 0, 3}, {0, 1, 4}, {1, 2, 0}, {0, 1, 0}, {0, 2, 1}};
    for (int p = 1; p <= 8; ++p)
        for (int j = 0; j < 3; ++j) n(item::portSetting(p, j), ports[p - 1][j]);
    n(item::FastRecovery, 1);
    n(item::deviceIp(1), ip("192.0.2.101"));
    n(item::deviceIp(3), ip("192.0.2.103"));
    n(item::deviceIp(8), ip("192.0.2.108"));
    n(item::MirrorPort, 2);
    n(item::MirroredPort, 5);
    n(item::WatchDirection, 2);
    t(item::MailServer, "mail.plant.example");
    t(item::emailAddress(1), "ops@plant.example");
    t(item::emailAddress(3), "shift@plant.example");
    n(item::SystemEvents, 0x3F);
    for (int p = 1; p <= 8; ++p) {
        // Port 1 gets 7, port 2 gets 3, ports 3 to 8 get 0; port 1 also gets its own threshold
        // (80) and duration (300).
        n(item::emailPortEvents(p), p == 1 ? 7 : p == 2 ? 3 : 0);
        n(item::emailThreshold(p), p == 1 ? 80 : 50);
        n(item::emailDuration(p), p == 1 ? 300 : 5);
        n(item::stpEnable(p), p % 2);
        n(item::stpPortId(p), 128);
        n(item::stpPathCost(p), p == 8 ? 4 : 19);
    }
    // Rows 2 and 3 store 1; row 4 has the ring off (0); row 5 has it on, which makes its importer
    // skip the spanning-tree keys.
    n(item::Redundancy, s.row <= 3 ? 1u : s.row == 4 ? 0u : ring_flag::On | ring_flag::KswCompatible | ring_flag::Master);
    n(item::BridgeId, 32768);
    n(item::HelloTime, 2);
    n(item::MaxAge, 20);
    n(item::ForwardDelay, 15);
    t(item::SmtpAccount, "alarms@plant");
    t(item::SmtpPassword, s.smtpPassword);
    t(item::Location, kLongLocation);
    n(item::relayOverride(1), 1);
    n(item::relayPower(1), 1);
    n(item::relayPower(2), 0);
    for (int p = 1; p <= 8; ++p) {
        // Cycles 1, 2, 0 across the ports, so each relay link value appears.
        n(item::relayLink(p), p % 3);
        n(item::relayTraffic(p), p % 2);
        n(item::relayThreshold(p), 90);
        n(item::relayDuration(p), 10);
    }
    return b;
}

}  // namespace ksw::cfgtest
