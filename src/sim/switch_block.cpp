// The simulated switch's settings block, kept through the very item accessors the program
// uses, so that a block the program edits is read back here by the same layout.

#include "sim/switch_block.h"

#include <variant>

#include "config/block_layout.h"
#include "config/generations.h"
#include "config/key_table.h"
#include "config/ksw_items.h"

namespace ksw {

namespace {

const ConfigGeneration* generationOf(int row) {
    if (row < 0 || row >= static_cast<int>(configGenerationTable().size())) return nullptr;
    return &configGenerationTable()[static_cast<size_t>(row)];
}

// Rows 2 to 4 keep the location in the 30-character item 17; row 5 and the KSW rows in 187.
int locationItem(const ConfigGeneration& g) {
    return g.hasItem(item::Location) ? item::Location : item::OldLocation;
}

// What an LX6008 holds after its first start, so that an exported file reads like a real
// switch's and every value lies inside the range its importer accepts: the usual spanning-tree
// timers and costs, all ports on and auto-negotiating, traffic warnings at 80% for 10 s.
void writeLx6008Defaults(const ConfigGeneration& g, std::vector<uint8_t>& block) {
    g.setItem(item::UserName, block, std::string_view{"admin"});
    g.setItem(item::Community, block, std::string_view{"public"});
    g.setItem(item::MailServer, block, std::string_view{"smtp.plant.example"});
    g.setItem(item::SmtpAccount, block, std::string_view{"switch"});  // rows 3 to 5
    g.setItem(item::HelloTime, block, 2u);                            // seconds; the block counts hundredths
    g.setItem(item::MaxAge, block, 20u);
    g.setItem(item::ForwardDelay, block, 15u);
    g.setItem(item::BridgeId, block, 32768u);
    g.setItem(item::Redundancy, block, 0u);
    for (int n = 1; n <= 8; ++n) {
        g.setItem(item::portSetting(n, 0), block, 0u);  // 0: enabled
        g.setItem(item::portSetting(n, 1), block, 0u);  // MDI auto
        g.setItem(item::portSetting(n, 2), block, 0u);  // speed auto
        g.setItem(item::stpEnable(n), block, 1u);
        g.setItem(item::stpPortId(n), block, 128u);
        g.setItem(item::stpPathCost(n), block, 19u);
        g.setItem(item::emailThreshold(n), block, 80u);  // %
        g.setItem(item::emailDuration(n), block, 10u);   // s
        g.setItem(item::relayThreshold(n), block, 80u);  // row 5
        g.setItem(item::relayDuration(n), block, 10u);
    }
}

using item::PortField;

// What a KSW-508/QLB (rows 0 and 1) or KSW-726 holds fresh from the factory: every port on,
// auto-negotiating and in VLAN 1, spanning tree on every port and trunk, the usual timers, time
// queries every hour, traffic warnings at 80% for 10 s, web and telnet on. Every value lies
// inside the range its importer accepts.
void writeKswFactory(const ConfigGeneration& g, std::vector<uint8_t>& b, bool ksw726) {
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    n(item::WebOn, 1);
    n(item::TelnetOn, 1);
    n(item::TimeZone, 22);
    n(item::TimeQueryPeriod, 3600);
    n(item::HelloTime, 2);
    n(item::MaxAge, 20);
    n(item::ForwardDelay, 15);
    n(item::BridgeId, 32768);
    n(item::RingPort1, ksw726 ? 24 : 1);
    n(item::RingPort2, ksw726 ? 25 : 2);
    n(item::CouplingPort, ksw726 ? 1 : 3);
    n(item::ControlPort, ksw726 ? 2 : 4);
    n(item::ManagementVlan, 1);
    n(item::IgmpQueryPeriod, 125);
    n(item::WatchDirection, 2);
    for (int c = 0; c < 8; ++c) n(item::cosMap(c), static_cast<uint32_t>(c / 2));
    g.setItem(item::TimeServer1, b, std::string_view{"pool.ntp.org"});
    n(item::vlanWord(0), item::kVlanInUse | 1);
    if (ksw726) {
        n(item::Dot1xReAuthPeriod, 3600);
        n(item::RadiusPort, 1812);
        for (int p = 0; p < kKsw726PortNames; ++p) {
            const bool gigabit = p == 24 || p == 25;
            auto port = [&](PortField f, uint32_t v) { n(item::ksw726Port(f, p), v); };
            port(PortField::Enable, 1);
            port(PortField::Fdx, 1);
            port(PortField::Mdi, gigabit ? 3 : 0);
            port(PortField::StpEnable, 1);
            port(PortField::StpId, 8);
            port(PortField::StpCost, p < 26 ? 200000 : 20000);
            port(PortField::VlanType, 1);
            port(PortField::VlanPvid, 1);
            port(PortField::EmailThreshold, 80);
            port(PortField::EmailDuration, 10);
            port(PortField::RelayThreshold, 80);
            port(PortField::RelayDuration, 10);
        }
        n(item::vlanFixed(0), 0x3FFFFFFFu);
        return;
    }
    uint32_t members = 0;
    for (int p = 1; p <= 8; ++p) {
        n(item::portSetting(p, 0), 1);  // enabled
        n(item::vlanType(p), 1);
        n(item::vlanPvid(p), 1);
        n(item::emailThreshold(p), 80);
        n(item::emailDuration(p), 10);
        n(item::relayThreshold(p), 80);
        n(item::relayDuration(p), 10);
        members |= 0x4u << (4 * (p - 1));
    }
    for (int p = 1; p <= 12; ++p) {
        n(item::stpEnable(p), 1);
        n(item::stpPortId(p), 8);
        n(item::stpPathCost(p), p <= 8 ? 200000 : 20000);
    }
    n(item::vlanMembers(0), members);
}

// The settings of a working plant over the factory block of a KSW-508/QLB: a process VLAN 10 on
// ports 5 and 6 and a camera VLAN 20, both carried by the uplinks 7 and 8 (bundled in Trk1 from
// firmware 1.1.1 on), IGMP snooping with port 7 as router port, a static multicast group, a
// locked port 3 with its static unicast address, rate limits on ports 1 and 2.
void writeKswPlant(const ConfigGeneration& g, std::vector<uint8_t>& b) {
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    auto t = [&](int id, const char* v) { g.setItem(id, b, std::string_view(v)); };
    auto fixed = [](std::initializer_list<int> ports) {
        uint32_t bits = 0;
        for (int p : ports) bits |= 0x4u << (4 * (p - 1));
        return bits;
    };
    n(item::IgmpEnable, 1);
    n(item::vlanWord(0), item::kVlanInUse | item::kVlanSnooping | 1);
    n(item::vlanMembers(0), fixed({1, 2, 3, 4, 7, 8}));
    n(item::vlanRouters(0), 1u << 6);
    n(item::vlanWord(1), item::kVlanInUse | 10);
    n(item::vlanMembers(1), fixed({5, 6, 7, 8}) | 0x8u);  // port 1 forbidden
    n(item::vlanWord(2), item::kVlanInUse | item::kVlanSnooping | item::kVlanQuerier | 20);
    n(item::vlanMembers(2), fixed({7, 8}));
    n(item::vlanRouters(2), 3u << 6);
    n(item::vlanPvid(5), 10);
    n(item::vlanPvid(6), 10);
    n(item::vlanType(7), 0);
    n(item::vlanType(8), 0);
    n(item::trunkGroup(7), 1);
    n(item::trunkGroup(8), 1);
    t(item::multicastMac(0), "01-00-5E-00-01-01");
    n(item::multicastMembers(0), 0x3);
    t(item::unicastMac(0), "00-60-E9-00-00-03");
    n(item::unicastPort(0), 2);
    n(item::unicastPriority(0), 2);
    n(item::portLock(3), 1);
    n(item::ingressPolicy(1), 3);
    n(item::ingressRate(1), 3);      // 512K
    n(item::ingressDoubling(1), 4);  // doubled for the high queue
    n(item::egressRate(2), 7);       // 8M
    n(item::Redundancy, 1);
    n(item::RingMaster, 1);
    n(item::RingPort1, 7);
    n(item::RingPort2, 8);
    n(item::qosPortPriority(1), 3);
    n(item::emailPortEvents(1), 3);
    n(item::SystemEvents, 0x47);
    n(item::deviceIp(2), 0x0A00000Au);  // 10.0.0.10
}

// The same for the KSW-726, on the ports its modules provide.
void writeKsw726Plant(const ConfigGeneration& g, std::vector<uint8_t>& b, uint32_t fittedPorts) {
    auto n = [&](int id, uint32_t v) { g.setItem(id, b, v); };
    std::vector<int> ports;
    for (int p = 0; p < 26; ++p)
        if ((fittedPorts >> p) & 1u) ports.push_back(p);
    n(item::IgmpEnable, 1);
    n(item::vlanWord(0), item::kVlanInUse | item::kVlanSnooping | 1);
    if (ports.size() < 2) return;
    const int first = ports[0], second = ports[1], last = ports.back(), beforeLast = ports[ports.size() - 2];
    n(item::vlanRouters(0), 1u << last);
    n(item::vlanWord(1), item::kVlanInUse | 10);
    n(item::vlanFixed(1), (1u << last) | (1u << beforeLast));
    n(item::vlanForbidden(1), 1u << first);
    n(item::ksw726Port(PortField::VlanPvid, beforeLast), 10);
    if (ports.size() >= 4) {
        n(item::ksw726Port(PortField::TrunkGroup, ports[2]), 1);
        n(item::ksw726Port(PortField::TrunkGroup, ports[3]), 1);
    }
    g.setItem(item::multicastMac(0), b, std::string_view{"01-00-5E-00-01-01"});
    n(item::multicastMembers(0), (1u << first) | (1u << second));
    g.setItem(item::unicastMac(0), b, std::string_view{"00-60-E9-00-07-26"});
    n(item::unicastPort(0), static_cast<uint32_t>(first));
    n(item::ksw726Port(PortField::IngressSet, first), 3);  // 512K
    n(item::Redundancy, 1);
    n(item::Dot1xReAuth, 1);
    g.setItem(item::RadiusServer, b, std::string_view{"10.0.0.5"});
}

void writeBlockItems(const ConfigGeneration& g, const SimDeviceConfig& config, std::vector<uint8_t>& block) {
    for (const auto& [id, value] : config.blockItems) {
        if (const auto* number = std::get_if<uint32_t>(&value))
            g.setItem(id, block, *number);
        else
            g.setItem(id, block, std::get<std::string>(value));
    }
}

}  // namespace

void initSwitchState(const SimDeviceConfig& config, SimSwitchState& state) {
    DeviceRecord identity;
    identity.modelId = config.modelId;
    identity.firmwareVersion = config.firmwareVersion;
    auto rows = selectGenerations(identity);
    state.smtpPassword = config.smtpPassword;
    if (rows.empty()) return;
    state.generationRow = rows.front()->row;
    state.block.assign(rows.front()->blockSize(), 0);
    // A switch's block holds valid encodings throughout: its blank-padded names and passwords
    // are blanks, not NULs, so a block exported and imported again comes back unchanged.
    const ConfigGeneration& g = *rows.front();
    if (g.layout) {
        for (const BlockItem& it : g.layout->items())
            if (it.encoding == Encoding::BlankPadded) g.setItem(it.id, state.block, std::string_view{});
    }
    writeNetworkItems(state, networkSettingsOf(config), isLx6008(config.modelId));
    g.setItem(item::Name, state.block, config.name);
    g.setItem(locationItem(g), state.block, config.location);
    const bool plant = config.blockSettings == SimBlockSettings::Plant;
    if (isLx6008(config.modelId)) {
        writeLx6008Defaults(g, state.block);
    } else {
        writeKswFactory(g, state.block, isKsw726(config.modelId));
        if (plant && isKsw726(config.modelId))
            writeKsw726Plant(g, state.block, effectiveModuleWords(config).second);
        else if (plant)
            writeKswPlant(g, state.block);
    }
    writeBlockItems(g, config, state.block);
}

void writeNetworkItems(SimSwitchState& state, const NetworkSettings& s, bool lx6008) {
    const ConfigGeneration* g = generationOf(state.generationRow);
    if (!g) return;
    if (lx6008) {
        g->setItem(item::Lx6008Dhcp, state.block, s.ipConfigMode & 1);
    } else {
        g->setItem(item::AutoIpMode, state.block, (s.ipConfigMode & 1) ? 1u : (s.ipConfigMode & 2) ? 2u : 0u);
    }
    g->setItem(item::IpAddress, state.block, s.ipAddr);
    g->setItem(item::Netmask, state.block, s.netmask);
    g->setItem(item::Gateway, state.block, s.gateway);
    g->setItem(item::Dns1, state.block, s.dns1);
    if (!lx6008) g->setItem(item::Dns2, state.block, s.dns2);
}

void applyBlock(SimSwitchState& state, SimDeviceConfig& config) {
    const ConfigGeneration* g = generationOf(state.generationRow);
    if (!g) return;
    const std::vector<uint8_t>& b = state.block;
    g->getItem(item::IpAddress, b, config.ip);
    g->getItem(item::Netmask, b, config.netmask);
    g->getItem(item::Gateway, b, config.gateway);
    g->getItem(item::Dns1, b, config.dns1);
    uint32_t mode = 0;
    if (isLx6008(config.modelId)) {
        if (g->getItem(item::Lx6008Dhcp, b, mode)) config.ipConfigMode = (config.ipConfigMode & ~1u) | (mode & 1);
    } else {
        g->getItem(item::Dns2, b, config.dns2);
        if (g->getItem(item::AutoIpMode, b, mode))
            config.ipConfigMode = (config.ipConfigMode & ~3u) | (mode == 1 ? 1u : mode == 2 ? 2u : 0u);
    }
    g->getItem(item::Name, b, config.name);
    g->getItem(locationItem(*g), b, config.location);
}

void storeSmtpPassword(SimSwitchState& state, const std::string& text) { state.smtpPassword = text; }

}  // namespace ksw
