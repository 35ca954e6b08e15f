// The importers of the KSW-508/QLB rows 0 (lenient) and 1 (strict). Both read the keys in the
// order of their key set, so a strict import reports the first wrong value of that order and
// reads nothing after it; row 1 starts from an empty VLAN table, so the file's VLANs replace the
// switch's.

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/import_errors.h"
#include "config/ksw_files.h"
#include "config/ksw_format.h"
#include "config/ksw_items.h"
#include "config/ksw_list_import.h"
#include "config/ksw_reader.h"
#include "config/value_parse.h"
#include "platform/notifier.h"

namespace ksw {
namespace {

namespace g = import_group;
using std::to_string;

// Builds keys by plain concatenation with no separator before the number. Example: key("Port", 3,
// "_Enable") is "Port3_Enable", and key("STP_EN", 3) is "STP_EN3".
std::string key(const char* prefix, int n, const char* suffix = "") { return prefix + to_string(n) + suffix; }

// Pairs the reader with the row choice. stpPorts is the number of ports whose spanning-tree and
// device-IP keys are read: 12 on row 1, 8 on row 0.
struct KswImport {
    KswReader in;
    bool row1;
    int stpPorts() const { return row1 ? 12 : 8; }
};

void importSystem(KswImport& k) {
    KswReader& in = k.in;
    in.textKey("SwitchName", item::Name, 30, g::System);
    in.textKey("Location", item::Location, 80, g::System);
    in.textKey("SysDescr", item::Description, 30, g::System);
    in.textKey("Contact", item::Contact, 30, g::System);
    // number takes the key, the item, the lowest and highest accepted values and the group a
    // failure is charged to, so here only 0 or 1 is accepted.
    in.number("WebConfig", item::WebOn, 0, 1, g::System);
    in.number("TelnetConsole", item::TelnetOn, 0, 1, g::System);
    // A password too long for the switch fails without a message of its own.
    in.textKey("UserPassword", item::UserPassword, 16, g::UserPassword);
}

// Key order and setting order differ: _Enable is setting 0, _MDIFlag 1, _Speed 2 and _FDX 3. Speed
// accepts 0-4 and MDIFlag 0-2. Only ports 1-8 are read, on both rows.
void importPorts(KswImport& k) {
    for (int p = 1; p <= 8; ++p) {
        k.in.number(key("Port", p, "_Enable"), item::portSetting(p, 0), 0, 1, g::Port);
        k.in.number(key("Port", p, "_Speed"), item::portSetting(p, 2), 0, 4, g::Port);
        k.in.number(key("Port", p, "_FDX"), item::portSetting(p, 3), 0, 1, g::Port);
        k.in.number(key("Port", p, "_MDIFlag"), item::portSetting(p, 1), 0, 2, g::Port);
    }
}

void importNetwork(KswImport& k) {
    KswReader& in = k.in;
    // Row 1 checks addresses with the Host and Quad rules and row 0 with the lenient ones; Netmask
    // and DNSIP1 take the quad rule, the other addresses the host rule.
    const AddressRule host = k.row1 ? AddressRule::Host : AddressRule::Lenient;
    const AddressRule quad = k.row1 ? AddressRule::Quad : AddressRule::LenientMask;
    in.number("AUTOIP", item::AutoIpMode, 0, 2, g::Network);
    in.address("IPAddress", item::IpAddress, host, g::Network);
    in.address("Netmask", item::Netmask, quad, g::Network);
    in.address("Gateway", item::Gateway, host, g::Network);
    in.address("DNSIP", item::Dns1, host, g::Network);
    in.address("DNSIP1", item::Dns2, quad, g::Network);
    // Row 1 reads TRAP and Community later, through importSnmpKeys in importTrunksAndSnmp. Row 0
    // reads them here as text under the Snmp group.
    if (k.row1) return;
    in.textKey("TRAP", item::TrapServer, 30, g::Snmp);
    in.textKey("Community", item::Community, 30, g::Snmp);
}

// Each used trunk group needs two member ports at least.
bool trunkGroupsConsistent(const KswReader& in, int (*groupItem)(int), int ports) {
    // members counts ports per group 0-4, and group 0 (no trunk) is not checked. A value above 4
    // returns false before it could index past the array. Example: ports 1 and 2 in group 1 and
    // port 5 alone in group 3 give members[3] == 1, so the result is false.
    std::array<int, 5> members{};
    for (int p = 1; p <= ports; ++p) {
        const uint32_t group = in.get(groupItem(p));
        if (group > 4) return false;
        ++members[group];
    }
    for (int group = 1; group <= 4; ++group)
        if (members[static_cast<size_t>(group)] == 1) return false;
    return true;
}

void importTrunksAndSnmp(KswImport& k) {
    if (!k.row1) return;
    KswReader& in = k.in;
    for (int p = 1; p <= 8; ++p) in.number(key("Port", p, "_SetToTrunk"), item::trunkGroup(p), 0, 4, g::PortTrunking);
    // The pairing test runs only while no earlier value has failed, and it reads the trunk groups
    // back from the working block through in.get.
    if (!in.failed() && !trunkGroupsConsistent(in, item::trunkGroup, 8)) in.fail(g::PortTrunking);
    importSnmpKeys(in, "TRAP");
}

void importRedundancy(KswImport& k) {
    KswReader& in = k.in;
    const uint32_t r = g::CommRedundancy;
    // Ring, coupling and control ports range up to 12 on row 1 and 8 on row 0, so
    // RapidLoopPort1=10 fails on row 0 only.
    const int lastPort = k.row1 ? 12 : 8;
    in.number("RedundantProtol", item::Redundancy, 0, 1, r);
    in.number("IsMaster", item::RingMaster, 0, 1, r);
    in.number("RapidLoopPort1", item::RingPort1, 1, lastPort, r);
    in.number("RapidLoopPort2", item::RingPort2, 1, lastPort, r);
    in.number("Coupling", item::CouplingEnable, 0, 1, r);
    in.number("CouplingPort", item::CouplingPort, 1, lastPort, r);
    in.number("ControlPort", item::ControlPort, 1, lastPort, r);
    importSpanningTreeTimes(in);
    for (int p = 1; p <= k.stpPorts(); ++p) {
        in.number(key("STP_EN", p), item::stpEnable(p), 0, 1, r);
        in.number(key("Port_ID", p), item::stpPortId(p), 0, 15, r);
        // The path cost accepts 1 to 200000000, so 0 fails.
        in.number(key("PortCost", p), item::stpPathCost(p), 1, 200000000, r);
    }
}

void importQos(KswImport& k) {
    KswReader& in = k.in;
    in.number("QosMechanism", item::QosMechanism, 0, 1, g::Qos);
    for (int p = 1; p <= 8; ++p) {
        in.number(key("QosInspectTos", p), item::qosInspectTos(p), 0, 1, g::Qos);
        in.number(key("QosInspectCos", p), item::qosInspectCos(p), 0, 1, g::Qos);
        in.number(key("QosPortPriority", p), item::qosPortPriority(p), 0, 3, g::Qos);
    }
    for (int c = 0; c < 8; ++c) in.number(key("CosMap", c), item::cosMap(c), 0, 3, g::Qos);
    // Sixteen keys of four entries cover ToS values 1-64: "ToSMap1-4" up to "ToSMap61-64".
    // Example: "0|1|2|3" sets tosMap(1) to 0, tosMap(2) to 1, tosMap(3) to 2 and tosMap(4) to 3.
    for (int first = 1; first <= 64; first += 4) {
        const auto value = in.token("ToSMap" + to_string(first) + "-" + to_string(first + 3));
        // A key missing from the file is skipped without failing.
        if (!value) continue;
        const std::vector<std::string> parts = splitList(*value, '|');
        std::array<uint32_t, 4> queues{};
        // A part count other than four, or any part outside 0-3, fails the Qos group. All four
        // queues are parsed before any is set, so a bad key changes none of its four items.
        bool ok = parts.size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) {
            const auto q = digitsIn(parts[i], 0, 3);
            ok = q.has_value();
            if (ok) queues[i] = *q;
        }
        if (!ok) {
            in.fail(g::Qos);
            continue;
        }
        for (int t = 0; t < 4; ++t) in.set(item::tosMap(first + t), queues[static_cast<size_t>(t)]);
        in.touched(g::Qos);
    }
}

// The FixVid and FrbVid lists are handed to KswListImport with a zero-based port index (p - 1).
// PVIDs accept 1-4094, and QUERY_PERIOD accepts 20 or more.
void importVlans(KswImport& k, KswListImport& lists) {
    KswReader& in = k.in;
    in.number("SysVID", item::ManagementVlan, 1, 4094, g::Vlan);
    for (int p = 1; p <= 8; ++p) {
        in.number(key("VLANType", p), item::vlanType(p), 0, 1, g::Vlan);
        in.number(key("VLANPvid", p), item::vlanPvid(p), 1, 4094, g::Vlan);
        lists.portVlans(key("FixVid", p), p - 1, VlanMembership::Fixed);
        lists.portVlans(key("FrbVid", p), p - 1, VlanMembership::Forbidden);
    }
    in.number("EnableIGMPSnoop", item::IgmpEnable, 0, 1, g::Vlan);
    in.number("QUERY_PERIOD", item::IgmpQueryPeriod, 20, 0xFFFF, g::Vlan);
}

void importRateLimits(KswImport& k) {
    KswReader& in = k.in;
    for (int p = 1; p <= 8; ++p) {
        // An RLI value holds five whitespace-separated fields: a policy 0-3, a rate among the
        // first eight names, and three 0/1 flags. Example: "1 512K 1 0 1" sets policy 1, rate 3
        // and doubling 1 | 0<<1 | 1<<2 = 5.
        const auto value = in.text(key("RLI_port", p));
        if (!value) continue;
        std::istringstream fields(*value);
        std::vector<std::string> f;
        for (std::string word; fields >> word;) f.push_back(word);
        std::optional<uint32_t> policy, flags[3];
        int rate = -1;
        // Any other field count leaves the optionals empty and rate at -1, so the test below fails
        // the group.
        if (f.size() == 5) {
            policy = digitsIn(f[0], 0, 3);
            rate = rateIndex(f[1], kKswRates);
            for (int i = 0; i < 3; ++i) flags[i] = digitsIn(f[static_cast<size_t>(2 + i)], 0, 1);
        }
        if (!policy || rate < 0 || !flags[0] || !flags[1] || !flags[2]) {
            in.fail(g::RateLimiting);
            continue;
        }
        in.set(item::ingressPolicy(p), *policy);
        in.set(item::ingressRate(p), static_cast<uint32_t>(rate));
        in.set(item::ingressDoubling(p), *flags[0] | (*flags[1] << 1) | (*flags[2] << 2));
        in.touched(g::RateLimiting);
    }
    for (int p = 1; p <= 8; ++p) {
        const auto value = in.token(key("RLE_port", p));
        if (!value) continue;
        // Egress rates take only the first eight names, so "16M" fails on these rows.
        const int rate = rateIndex(*value, kKswRates);
        if (rate < 0) {
            in.fail(g::RateLimiting);
            continue;
        }
        in.set(item::egressRate(p), static_cast<uint32_t>(rate));
        in.touched(g::RateLimiting);
    }
}

// A locked port must have a static unicast address in the file (row 1).
void importPortLock(KswImport& k, const std::set<int>& unicastPorts) {
    KswReader& in = k.in;
    for (int p = 1; p <= 8; ++p) {
        const auto value = in.token(key("LockPort", p));
        if (!value) continue;
        const auto lock = KswReader::decimalIn(*value, 0, 1);
        // A lock of 0 is always accepted. On row 1, a lock of 1 also needs port p - 1 (zero-based)
        // in the set of ports with a unicast address. Row 0 accepts either value.
        if (!lock || (k.row1 && *lock == 1 && !unicastPorts.count(p - 1))) {
            in.fail(g::PortLock);
            continue;
        }
        in.set(item::portLock(p), *lock);
        in.touched(g::PortLock);
    }
}

void importEmailWarning(KswImport& k) {
    KswReader& in = k.in;
    const uint32_t e = g::EmailWarning;
    importMailAccounts(in);
    // SystemEvents is read as hex up to the limit 0x10000. The per-port event mask has a limit of
    // 0xFF on row 1 and 7 on row 0.
    in.hex("SystemEvents", item::SystemEvents, 0x10000, e);
    for (int p = 1; p <= 8; ++p) {
        in.hex(key("PortEvents_", p), item::emailPortEvents(p), k.row1 ? 0xFF : 7, e);
        in.number(key("Traffic-Threshold", p), item::emailThreshold(p), 0, 100, e);
        in.number(key("Traffic-Duration", p), item::emailDuration(p), 1, 300, e);
    }
}

void importRelayWarning(KswImport& k) {
    KswReader& in = k.in;
    const uint32_t r = g::RelayAlarm;
    importRelaySystemKeys(in);
    for (int p = 1; p <= 8; ++p) {
        // Row 1 reads the port link setting as a hex mask up to 0xFF, and row 0 reads it as a
        // decimal 0-4.
        if (k.row1)
            in.hex(key("PortLink_", p), item::relayLink(p), 0xFF, r);
        else
            in.number(key("PortLink_", p), item::relayLink(p), 0, 4, r);
        in.number(key("PortTraf_", p), item::relayTraffic(p), 0, 2, r);
        const std::string threshold = key("Traffic_Threshold_", p);
        // Row 1 shows the offending value of ports 2 to 8 before the group's message.
        if (const auto value = k.row1 && p >= 2 ? in.token(threshold) : std::nullopt;
            value && decimalValue(*value) > 100) {
            notifier().notify({MessageIcon::None, {}, *value});
            in.fail(r);
        }
        in.number(threshold, item::relayThreshold(p), 0, 100, r);
        in.number(key("Traffic_Duration_", p), item::relayDuration(p), 1, 300, r);
    }
}

void importLastSections(KswImport& k) {
    KswReader& in = k.in;
    in.number("FASTRECOVERY", item::FastRecovery, 0, 1, g::LineSwap);
    const AddressRule host = k.row1 ? AddressRule::Host : AddressRule::Lenient;
    for (int p = 1; p <= k.stpPorts(); ++p) {
        // An empty value clears the address on both rows.
        const auto value = in.token(key("Device", p, "_IP"));
        // An empty value sets the address to 0 without any address check. Any other value, or a
        // missing key, goes to address with the row's host rule.
        if (value && value->empty()) {
            in.set(item::deviceIp(p), 0);
            continue;
        }
        in.address(key("Device", p, "_IP"), item::deviceIp(p), host, g::SetDeviceIp);
    }
    // Mirror ports accept 0-8 and WatchDirection accepts only 1 or 2.
    in.number("MirrorPort", item::MirrorPort, 0, 8, g::Mirror);
    in.number("MirroredPort", item::MirroredPort, 0, 8, g::Mirror);
    in.number("WatchDirection", item::WatchDirection, 1, 2, g::Mirror);
}

}  // namespace

uint32_t importKswFile(const ConfigGeneration& row, DeviceRecord&, std::span<uint8_t> block, ConfigFileText& file,
                       uint64_t& changeMask) {
    // Only row number 1 takes the strict path; every other row is handled as row 0.
    const bool row1 = row.row == 1;
    // Lines of at most 511 characters; a longer line is skipped whole.
    ConfigFileText text(file.content(), kKsw726LineBuffer, LongLines::Skip);
    // A strict import works on a copy, so a failure leaves the caller's block as it was.
    std::vector<uint8_t> work(block.begin(), block.end());
    KswImport k{KswReader(row, work, text, changeMask, row1), row1};
    KswListImport lists(k.in, KswListImport::kswRows());
    if (row1) lists.clearVlanTable();
    importSystem(k);
    importAccessList(k.in, "AccessIp");
    importPorts(k);
    importNetwork(k);
    importTrunksAndSnmp(k);
    importTimeKeys(k.in);
    importRedundancy(k);
    importQos(k);
    importVlans(k, lists);
    // Tells the snooping import whether row 1 has any trunk, which it reads from the trunk groups
    // importTrunksAndSnmp stored, so this call must stay after that one.
    lists.snoopingRecords(row1 && lists.anyTrunk(item::trunkGroup, 8));
    lists.multicastRecords();
    importRateLimits(k);
    // The set of locked-port candidates is taken from lists.unicastPortsOfFile() here, before
    // unicastRecords runs.
    importPortLock(k, lists.unicastPortsOfFile());
    lists.unicastRecords();
    importEmailWarning(k);
    importRelayWarning(k);
    importLastSections(k);
    // After a failure the reader's error is returned and the working copy is dropped. Otherwise
    // the whole copy is written back; it has the block's size because it was built from the block.
    if (k.in.failed()) return k.in.error();
    std::copy(work.begin(), work.end(), block.begin());
    return 0;
}

}  // namespace ksw
