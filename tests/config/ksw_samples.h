/*
 * Builds sample devices and configuration blocks whose values are the ones the golden export files
 * show, for the export, round-trip and import tests. kKswSamples gives each sample's generation
 * row, model id, firmware word and golden file. kswSampleDevice turns a sample into a
 * DeviceRecord. kswSampleBlock fills a zeroed block of that row's size with the settings both
 * families share, then with the family's own through fillKswBlock or fillKsw726Block. Every value
 * goes through ConfigGeneration::setItem, so the row's layout decides where it lands, and changing
 * a value here changes the exported text the golden files must match.
 */
#pragma once
// KSW-508/QLB and KSW-726 devices with known block values: the values the golden files
// ksw_row0.ini, ksw_row1.ini and ksw726_row6.ini in tests/config/golden/ show.

#include <cstdint>
#include <string>
#include <vector>

#include "common/net_text.h"
#include "config/generations.h"
#include "config/key_table.h"
#include "config/ksw_items.h"

namespace ksw::cfgtest {

// row indexes configGenerationTable(); golden is a file name that the tests read from the golden
// directory.
struct KswSample {
    int row;
    uint16_t modelId;
    uint32_t firmware;
    const char* golden;
};

// 0x05C8: row 0 leaves port 7's MDI and port 8's FDX and MDI without value; 0x0518 (fibre ports
// 7 and 8 on both rows); the KSW-726 with modules 1 and 3, the gigabit ports and Trk1, Trk2.
inline const KswSample kKswSamples[] = {
    {0, 0x05C8, firmwareWord(1, 0, 2), "ksw_row0.ini"},
    {1, 0x0518, firmwareWord(1, 2, 0), "ksw_row1.ini"},
    {6, 0x0726, firmwareWord(1, 0, 0), "ksw726_row6.ini"},
};

// Ports 1-1 to 1-4, 3-1 to 3-4, G-1, G-2, Trk1, Trk2.
constexpr uint32_t kKsw726Fitted = 0x0000000Fu | 0x00000F00u | (3u << 24) | (3u << 26);

// value() throws on a literal that does not parse.
inline uint32_t kswIp(const char* text) { return parseIp(text).value(); }

inline DeviceRecord kswSampleDevice(const KswSample& s) {
    DeviceRecord d;
    d.modelId = s.modelId;
    d.firmwareVersion = s.firmware;
    // When modelNameOf finds no name, the model field is set empty.
    auto name = modelNameOf(s.modelId);
    setFieldText(d.modelName, name ? *name : "");
    setFieldText(d.password, "admin726");
    setFieldText(d.exportText, "S3cret pw");
    d.ipAddr = kswIp("192.0.2.20");
    // Both fields get the fitted-port mask on row 6 only; every other row gets 0.
    d.ext726A = d.ext726B = s.row == 6 ? kKsw726Fitted : 0;
    return d;
}

// The settings of rows 0 and 1.
inline void fillKswBlock(const ConfigGeneration& g, std::vector<uint8_t>& b) {
    // n writes a number and t a text through the matching setItem overload.
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    auto t = [&](int id, const char* v) { g.setItem(id, b, std::string_view(v)); };
    const bool row1 = g.row == 1;
    // Port numbers here are 1-based, eight ports per switch.
    for (int p = 1; p <= 8; ++p) {
        // The comparisons convert to 1 or 0, so every port but 6 gets 1.
        n(item::portSetting(p, 0), p != 6);
        n(item::portSetting(p, 2), p == 2 ? 1 : 0);
        n(item::portSetting(p, 3), p == 1);
        n(item::portSetting(p, 1), p == 3 ? 2 : 0);
        n(item::trunkGroup(p), p == 5 || p == 6 ? 1 : 0);
        n(item::qosInspectTos(p), 1);
        n(item::qosInspectCos(p), 1);
        n(item::qosPortPriority(p), p == 1 ? 3 : 0);
        n(item::vlanType(p), p <= 6 ? 1 : 0);
        n(item::vlanPvid(p), p == 5 || p == 6 ? 10 : 1);
        n(item::ingressPolicy(p), 3);
        n(item::ingressRate(p), p == 1 ? 3 : 0);
        n(item::ingressDoubling(p), p == 1 ? 4 : 0);
        n(item::egressRate(p), p == 2 ? 7 : 0);
        n(item::portLock(p), p == 3);
        n(item::emailPortEvents(p), p == 1 ? 3 : 0);
        n(item::emailThreshold(p), 80);
        n(item::emailDuration(p), 10);
        n(item::relayLink(p), p == 1 ? 4 : 0);
        n(item::relayTraffic(p), 0);
        n(item::relayThreshold(p), 90);
        n(item::relayDuration(p), 30);
    }
    // The STP entries run to 12, past the eight ports; entries 9 to 12 get STP off and cost 20000,
    // and the key table gives the first trunk's STP flag the key STP_EN9.
    for (int p = 1; p <= 12; ++p) {
        n(item::stpEnable(p), p <= 8 ? 1 : 0);
        n(item::stpPortId(p), 8);
        n(item::stpPathCost(p), p <= 8 ? 200000 : 20000);
    }
    n(item::deviceIp(2), kswIp("192.0.2.102"));
    n(item::SnmpVersion, 1);
    t(item::SnmpReadCommunity, "public");
    t(item::SnmpWriteCommunity, "private");
    n(item::SnmpAdminAuth, 1);
    t(item::SnmpTrapServer, "192.0.2.200");
    t(item::SnmpTrapCommunity, "traps");
    // VLAN 1 (ports 1-4, 7, 8; snooping, router port 7), VLAN 10 (ports 5-8, port 1
    // forbidden), VLAN 20 (ports 7, 8; snooping and querier, router ports 7 and 8).
    auto fixedBits = [](std::initializer_list<int> ports) {
        uint32_t bits = 0;
        // Each port owns four bits, and 0x4 is the member bit of its group: port 1 gives bit 2,
        // port 8 gives 0x4 << 28, bit 30.
        for (int p : ports) bits |= 0x4u << (4 * (p - 1));
        return bits;
    };
    n(item::vlanWord(0), item::kVlanInUse | item::kVlanSnooping | 1);
    n(item::vlanMembers(0), fixedBits({1, 2, 3, 4, 7, 8}));
    // Router ports are one bit each at p - 1, so 1 << 6 is port 7.
    n(item::vlanRouters(0), 1u << 6);
    n(item::vlanWord(1), item::kVlanInUse | 10);
    // 0x8 is the fourth bit of port 1's group, which the comment above calls forbidden.
    n(item::vlanMembers(1), fixedBits({5, 6, 7, 8}) | 0x8u);
    n(item::vlanWord(2), item::kVlanInUse | item::kVlanSnooping | item::kVlanQuerier | 20);
    n(item::vlanMembers(2), fixedBits({7, 8}));
    n(item::vlanRouters(2), (1u << 6) | (1u << 7));
    t(item::multicastMac(0), "01-00-5E-00-01-01");
    n(item::multicastMembers(0), 0x3);
    t(item::multicastMac(1), "01-00-5E-7F-FF-FA");
    // Only row 1 adds the 0x100 bit to the second group's members.
    n(item::multicastMembers(1), row1 ? 0xC0 | 0x100 : 0xC0);
    t(item::unicastMac(0), "00-60-E9-00-00-03");
    n(item::unicastPort(0), 2);
    n(item::unicastPriority(0), 2);
    t(item::TrapServer, "192.0.2.200");
    t(item::Community, "public");
}

// The settings of the KSW-726.
inline void fillKsw726Block(const ConfigGeneration& g, std::vector<uint8_t>& b) {
    using item::PortField;
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    auto t = [&](int id, const char* v) { g.setItem(id, b, std::string_view(v)); };
    // The KSW-726 indexes ports from 0 to 29 in ksw726PortName's order: 24 and 25 are G-1 and G-2,
    // and 26 up are the trunks, hence their cost of 20000.
    auto port = [&](PortField f, int p, uint32_t v) { n(item::ksw726Port(f, p), v); };
    for (int p = 0; p < 30; ++p) {
        const bool gigabit = p == 24 || p == 25;
        port(PortField::Enable, p, 1);
        port(PortField::Speed, p, gigabit ? 5 : 0);
        port(PortField::Fdx, p, 1);
        port(PortField::Mdi, p, gigabit ? 3 : 0);
        // Indexes 8 and 9 are ports 3-1 and 3-2, since 8/4+1 = 3 and 8%4+1 = 1; both join trunk
        // group 1.
        port(PortField::TrunkGroup, p, p == 8 || p == 9 ? 1 : 0);
        port(PortField::StpEnable, p, 1);
        port(PortField::StpId, p, 8);
        port(PortField::StpCost, p, p < 26 ? 200000 : 20000);
        port(PortField::InspectCos, p, 1);
        port(PortField::VlanType, p, gigabit ? 0 : 1);
        port(PortField::VlanPvid, p, 1);
        port(PortField::IngressSet, p, p == 24 ? 10 : 0);
        port(PortField::EmailThreshold, p, 80);
        port(PortField::EmailDuration, p, 10);
        port(PortField::RelayThreshold, p, 90);
        port(PortField::RelayDuration, p, 30);
    }
    port(PortField::EmailEvents, 0, 3);
    port(PortField::RelayLink, 0, 4);
    port(PortField::DeviceIp, 1, kswIp("192.0.2.112"));
    n(item::vlanWord(0), item::kVlanInUse | item::kVlanSnooping | 1);
    n(item::vlanFixed(0), kKsw726Fitted & 0x0FFFFFFFu);
    // Bit 24 is index 24, G-1, as the router port of VLAN 1.
    n(item::vlanRouters(0), 1u << 24);
    n(item::vlanWord(1), item::kVlanInUse | 30);
    n(item::vlanFixed(1), 3u << 24);
    // Bit 0 is port 1-1, forbidden in VLAN 30.
    n(item::vlanForbidden(1), 1u);
    t(item::multicastMac(0), "01-00-5E-00-01-01");
    // Members are ports 3-1 (index 8) and G-1 (index 24).
    n(item::multicastMembers(0), (1u << 8) | (1u << 24));
    t(item::unicastMac(0), "00-60-E9-00-07-26");
    n(item::unicastPort(0), 9);
    n(item::CfOperation, 1);
    n(item::CfConfig, 0);
    n(item::CfFirmware, 1);
    n(item::ResetPasswordEnable, 1);
    n(item::IncludeMulticast, 1);
    n(item::BroadcastStormProtection, 1);
    n(item::Dot1xReAuth, 1);
    n(item::Dot1xReAuthPeriod, 3600);
    n(item::Dot1xDatabase, 1);
    t(item::RadiusServer, "192.0.2.30");
    n(item::RadiusPort, 1812);
    t(item::RadiusKey, "radius-key");
    t(item::dot1xUser(1), "maint");
    t(item::dot1xPassword(1), "maint-pw");
    t(item::dot1xDescription(1), "Maintenance laptop");
    n(item::tosInspectGroup(1), 1);
    n(item::tosInspectGroup(7), 1);
    n(item::SnmpVersion, 0);
    t(item::SnmpReadCommunity, "public");
    t(item::SnmpWriteCommunity, "private");
    n(item::SnmpUserAuth, 2);
    n(item::SnmpUserEncrypt, 1);
    t(item::SnmpUserKey, "userkey726");
    t(item::SnmpTrapServer, "192.0.2.200");
    t(item::SnmpTrapCommunity, "traps");
    n(item::Password, 0);  // the export puts the login password here
}

// The settings both families share, then the family's own.
inline std::vector<uint8_t> kswSampleBlock(const ConfigGeneration& g) {
    // Every byte starts at zero, so any item not set below exports as zero.
    std::vector<uint8_t> b(g.blockSize(), 0);
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    auto t = [&](int id, const char* v) { g.setItem(id, b, std::string_view(v)); };
    n(item::AutoIpMode, 0);
    n(item::IpAddress, kswIp("192.0.2.20"));
    n(item::Netmask, kswIp("255.255.255.0"));
    n(item::Gateway, kswIp("192.0.2.1"));
    n(item::Dns1, kswIp("192.0.2.53"));
    n(item::Dns2, 0);
    t(item::Name, "Press line 4");
    t(item::Location, "Hall C, column 12");
    t(item::Description, "Press line switch");
    t(item::Contact, "J. Doe ext. 42");
    n(item::WebOn, 1);
    n(item::TelnetOn, 0);
    t(item::UserPassword, "user4");
    n(item::AccessIpEnable, 1);
    n(item::accessIp(1), kswIp("192.0.2.0"));
    n(item::accessNetmask(1), kswIp("255.255.255.0"));
    n(item::accessIp(2), kswIp("198.51.100.7"));
    n(item::accessNetmask(2), kswIp("255.255.255.255"));
    n(item::TimeZone, 23);
    t(item::TimeServer1, "pool.ntp.example");
    n(item::TimeQueryPeriod, 3600);
    n(item::Redundancy, 1);
    n(item::RingMaster, 1);
    // Row 6 puts the ring on indexes 24 and 25, the gigabit ports; the other rows use ports 7 and
    // 8.
    n(item::RingPort1, g.row == 6 ? 24 : 7);
    n(item::RingPort2, g.row == 6 ? 25 : 8);
    n(item::CouplingEnable, 0);
    n(item::CouplingPort, 1);
    n(item::ControlPort, 2);
    n(item::BridgeId, 32768);
    n(item::HelloTime, 2);
    n(item::MaxAge, 20);
    n(item::ForwardDelay, 15);
    n(item::QosMechanism, 0);
    // c / 2 maps CoS 0 to 7 onto queues 0, 0, 1, 1, 2, 2, 3, 3.
    for (int c = 0; c < 8; ++c) n(item::cosMap(c), static_cast<uint32_t>(c / 2));
    // (tos - 1) / 16 gives queue 0 for ToS 1 to 16 and queue 3 for 49 to 64.
    for (int tos = 1; tos <= 64; ++tos) n(item::tosMap(tos), static_cast<uint32_t>((tos - 1) / 16));
    n(item::ManagementVlan, 1);
    n(item::IgmpEnable, 1);
    n(item::IgmpQueryPeriod, 125);
    t(item::MailServer, "mail.plant.example");
    t(item::SmtpAccount, "alarms");
    t(item::emailAddress(1), "ops@plant.example");
    n(item::SystemEvents, 0x47);
    n(item::relayOverride(1), 1);
    n(item::relayPower(1), 1);
    n(item::relayPower(2), 2);
    n(item::relayDi(3), 1);
    n(item::relayDi(4), 2);
    n(item::FastRecovery, 1);
    n(item::WatchDirection, 2);
    // The family fill runs after the shared values, so where both write an item the family's value
    // is the one kept.
    if (g.row == 6)
        fillKsw726Block(g, b);
    else
        fillKswBlock(g, b);
    return b;
}

}  // namespace ksw::cfgtest
