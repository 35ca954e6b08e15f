// The importer of the KSW-726 (row 6, strict). It reads lines of up to 511 characters up to the
// end marker, checks the header, takes the trunk settings of the ports the switch reports in a
// first pass and checks their consistency, then checks the model name and reads every other key
// in the order of the key set. Nothing reaches the caller's block unless every value passed.

#include <array>
#include <string>
#include <vector>

#include "config/config_export.h"
#include "config/import_errors.h"
#include "config/key_table.h"
#include "config/ksw_files.h"
#include "config/ksw_format.h"
#include "config/ksw_items.h"
#include "config/ksw_list_import.h"
#include "config/ksw_reader.h"

namespace ksw {
namespace {

namespace g = import_group;
using item::PortField;
// Count of physical ports. It bounds the trunk, port, QoS, dot1x and warning loops and the range
// of the coupling, control and mirror port numbers. The STP, VLAN and device IP loops use
// kKsw726PortNames instead.
constexpr int kPhysicalPorts = 26;

// Key of port p: the prefix, the port's name from ksw726PortName, then the suffix. For example,
// "Port_" and "_TrunkType" surround the name of port p.
std::string portKey(const char* prefix, int p, const char* suffix = "") {
    return prefix + ksw726PortName(p) + suffix;
}

// The text the importer reads: up to the end marker.
std::string upToEndMarker(const std::string& content) {
    // The marker is searched for without its first and last characters. Only a match at the very
    // start of the text or right after a newline ends the text. Matches inside a line are skipped
    // by searching again from at + 1. With no match the whole content is read.
    const std::string_view marker = kEndOfFileMarker.substr(1, kEndOfFileMarker.size() - 2);
    for (size_t at = content.find(marker); at != std::string::npos; at = content.find(marker, at + 1))
        if (at == 0 || content[at - 1] == '\n') return content.substr(0, at);
    return content;
}

// The header without its last character must be a prefix of the content, and the content must open
// with '['. Content shorter than that prefix fails the comparison.
bool headerMatches(const std::string& content) {
    const std::string_view wanted = kConfigFileHeader.substr(0, kConfigFileHeader.size() - 1);
    return content.starts_with('[') && std::string_view(content).substr(0, wanted.size()) == wanted;
}

// Bundles the reader with the device record so the section functions share one argument. Both
// members are references, so the bundle must not outlive the reader or the record.
struct Ksw726Import {
    KswReader& in;
    const DeviceRecord& copy;

    // Reads one numeric key per port 0 to ports - 1, all with the same range and error group.
    void portNumber(const char* prefix, const char* suffix, PortField f, int ports, int64_t min, int64_t max,
                    uint32_t group) {
        for (int p = 0; p < ports; ++p) in.number(portKey(prefix, p, suffix), item::ksw726Port(f, p), min, max, group);
    }
};

// The first pass: trunk type and group of the ports the switch reports (bit p of ext726B);
// the others are out of every trunk.
void importTrunks(Ksw726Import& k) {
    // The loop below tests bits 0-25 of ext726B. A port whose bit is clear has its trunk keys
    // ignored, and its trunk type, group and presence are forced to 0.
    KswReader& in = k.in;
    for (int p = 0; p < kPhysicalPorts; ++p) {
        if ((k.copy.ext726B >> p) & 1u) {
            in.number(portKey("Port_", p, "_TrunkType"), item::ksw726Port(PortField::TrunkType, p), 0, 1, g::PortTrunking);
            in.number(portKey("Port_", p, "_TrunkGroup"), item::ksw726Port(PortField::TrunkGroup, p), 0, 4, g::PortTrunking);
        } else {
            in.set(item::ksw726Port(PortField::TrunkType, p), 0);
            in.set(item::ksw726Port(PortField::TrunkGroup, p), 0);
            in.set(item::portPresence(p), 0);
        }
    }
    // A failed read may leave groups partly filled, so the member count is only checked after a
    // clean first pass.
    if (in.failed()) return;
    std::array<int, 5> members{};
    // Counts the ports of each trunk group, with index 0 for no trunk. std::min keeps any stored
    // value above 4 inside the array.
    for (int p = 0; p < kPhysicalPorts; ++p) ++members[std::min<uint32_t>(in.get(item::ksw726Port(PortField::TrunkGroup, p)), 4)];
    // A group with exactly one member fails the trunking group. For example, ports 3 and 5 in
    // group 2 pass, but port 3 alone in group 1 fails. Empty groups are allowed.
    for (int group = 1; group <= 4; ++group)
        if (members[static_cast<size_t>(group)] == 1) in.fail(g::PortTrunking);
}

// The four text keys have length limits of 30, 80, 30 and 30 characters. Both passwords are
// limited to 16 and are reported under the password group.
void importSystem(Ksw726Import& k) {
    KswReader& in = k.in;
    in.textKey("SwitchName", item::Name, 30, g::System);
    in.textKey("Location", item::Location, 80, g::System);
    in.textKey("SysDescr", item::Description, 30, g::System);
    in.textKey("Contact", item::Contact, 30, g::System);
    in.number("CF_Operation_En", item::CfOperation, 0, 1, g::Cf);
    in.number("CF_Config_En", item::CfConfig, 0, 1, g::Cf);
    in.number("CF_Firm_En", item::CfFirmware, 0, 1, g::Cf);
    in.number("WebConfig", item::WebOn, 0, 1, g::System);
    in.number("TelnetConsole", item::TelnetOn, 0, 1, g::System);
    in.number("ResetPasswd_En", item::ResetPasswordEnable, 0, 1, g::System);
    in.textKey("UserPassword", item::UserPassword, 16, g::UserPassword);
    in.textKey("AdminPassword", item::Password, 16, g::UserPassword);
    importAccessList(in, "AccessIp_");
}

void importPortsAndNetwork(Ksw726Import& k) {
    KswReader& in = k.in;
    for (int p = 0; p < kPhysicalPorts; ++p) {
        in.number(portKey("Port_", p, "_EN"), item::ksw726Port(PortField::Enable, p), 0, 1, g::Port);
        in.number(portKey("Port_", p, "_Speed"), item::ksw726Port(PortField::Speed, p), 0, 5, g::Port);
        in.number(portKey("Port_", p, "_FDX"), item::ksw726Port(PortField::Fdx, p), 0, 1, g::Port);
        in.number(portKey("Port_", p, "_MDI"), item::ksw726Port(PortField::Mdi, p), 0, 3, g::Port);
    }
    // AUTOIP takes 0 to 2. The address keys differ only in their AddressRule: IPAddress, Gateway
    // and DNSIP use Host, while Netmask and DNSIP1 use Quad.
    in.number("AUTOIP", item::AutoIpMode, 0, 2, g::Network);
    in.address("IPAddress", item::IpAddress, AddressRule::Host, g::Network);
    in.address("Netmask", item::Netmask, AddressRule::Quad, g::Network);
    in.address("Gateway", item::Gateway, AddressRule::Host, g::Network);
    in.address("DNSIP", item::Dns1, AddressRule::Host, g::Network);
    in.address("DNSIP1", item::Dns2, AddressRule::Quad, g::Network);
}

void importSnmpAndTime(Ksw726Import& k) {
    KswReader& in = k.in;
    // The SNMP keys are read with the prefix "TRAP_Serer" spelled as it stands.
    importSnmpKeys(in, "TRAP_Serer");
    importTimeKeys(in);
}

// Every key here reports to the communication redundancy group, so one bad value fails the whole
// group.
void importRedundancy(Ksw726Import& k, KswListImport& lists) {
    KswReader& in = k.in;
    const uint32_t r = g::CommRedundancy;
    in.number("RedundantProtol", item::Redundancy, 0, 1, r);
    in.number("IsMaster", item::RingMaster, 0, 1, r);
    for (int n = 1; n <= 2; ++n) {
        // The ring ports are given by port name, not by number. A missing key is skipped and
        // leaves the stored port unchanged.
        const auto value = in.token("RapidLoopPort" + std::to_string(n));
        if (!value) continue;
        // A name not found among kKsw726PortNames gives a negative index and fails the group. A
        // found name stores its zero-based index.
        const int p = lists.portIndex(*value, kKsw726PortNames);
        if (p < 0) {
            in.fail(r);
            continue;
        }
        in.set(n == 1 ? item::RingPort1 : item::RingPort2, static_cast<uint32_t>(p));
        // The group is marked touched only when a ring port was actually mapped and stored.
        in.touched(r);
    }
    in.number("Coupling", item::CouplingEnable, 0, 1, r);
    // Coupling and control ports are numbers from 1 to 26. The ring ports above are stored as
    // zero-based indexes.
    in.number("CouplingPort", item::CouplingPort, 1, kPhysicalPorts, r);
    in.number("ControlPort", item::ControlPort, 1, kPhysicalPorts, r);
    importSpanningTreeTimes(in);
    // STP settings cover every named port, kKsw726PortNames of them, and the keys have no suffix.
    // The path cost accepts 1 to 200000000.
    for (int p = 0; p < kKsw726PortNames; ++p) {
        in.number(portKey("STP_EN_", p), item::ksw726Port(PortField::StpEnable, p), 0, 1, r);
        in.number(portKey("STP_ID_", p), item::ksw726Port(PortField::StpId, p), 0, 15, r);
        in.number(portKey("STP_Cost_", p), item::ksw726Port(PortField::StpCost, p), 1, 200000000, r);
    }
}

void importQos(Ksw726Import& k) {
    KswReader& in = k.in;
    in.number("QosMechanism", item::QosMechanism, 0, 1, g::Qos);
    for (int group = 1; group <= item::kTosGroups; ++group)
        in.number("InspectTosPortGroup_" + std::to_string(group), item::tosInspectGroup(group), 0, 1, g::Qos);
    k.portNumber("InspectCos_", "", PortField::InspectCos, kPhysicalPorts, 0, 1, g::Qos);
    k.portNumber("PortPriority_", "", PortField::Priority, kPhysicalPorts, 0, 3, g::Qos);
    // Eight CoS priority tags (0-7) and 64 ToS classes (1-64) each map to a queue from 0 to 3.
    for (int c = 0; c < 8; ++c) in.number("CoSMap_" + std::to_string(c), item::cosMap(c), 0, 3, g::Qos);
    for (int t = 1; t <= 64; ++t) in.number("ToSMap_" + std::to_string(t), item::tosMap(t), 0, 3, g::Qos);
}

void importVlansAndMulticast(Ksw726Import& k, KswListImport& lists) {
    KswReader& in = k.in;
    in.number("SysVID", item::ManagementVlan, 1, 4094, g::Vlan);
    for (int p = 0; p < kKsw726PortNames; ++p) {
        in.number(portKey("VLANType_", p), item::ksw726Port(PortField::VlanType, p), 0, 1, g::Vlan);
        in.number(portKey("VLANPvid_", p), item::ksw726Port(PortField::VlanPvid, p), 1, 4094, g::Vlan);
        lists.portVlans(portKey("FixVid_", p), p, VlanMembership::Fixed);
        lists.portVlans(portKey("FrbVid_", p), p, VlanMembership::Forbidden);
    }
    in.number("EnableIGMPSnoop", item::IgmpEnable, 0, 1, g::Vlan);
    in.number("QUERY_PERIOD", item::IgmpQueryPeriod, 20, 0xFFFF, g::Vlan);
    // Trunking is judged from the trunk groups stored by importTrunks. That is why the trunk pass
    // must run before this section.
    bool trunking = false;
    for (int p = 0; p < kPhysicalPorts; ++p) trunking |= in.get(item::ksw726Port(PortField::TrunkGroup, p)) != 0;
    lists.snoopingRecords(trunking);
    lists.multicastRecords();
    k.portNumber("GMRP_EN_", "", PortField::Gmrp, kPhysicalPorts, 0, 1, g::Gmrp);
    k.portNumber("MFBMODE_", "", PortField::FilterMode, kPhysicalPorts, 0, 2, g::Gmrp);
    in.number("IncludeMulticast", item::IncludeMulticast, 0, 1, g::Gmrp);
    in.number("BSPEnable", item::BroadcastStormProtection, 0, 1, g::Bandwidth);
    // The ingress setting is an index into the kKsw726Rates rate choices.
    k.portNumber("RLI_SET_", "", PortField::IngressSet, kPhysicalPorts, 0, kKsw726Rates - 1, g::Bandwidth);
    lists.unicastRecords();
}

void importDot1x(Ksw726Import& k) {
    KswReader& in = k.in;
    const uint32_t d = g::Dot1x;
    k.portNumber("Dot1x_EN_", "", PortField::Dot1x, kPhysicalPorts, 0, 1, d);
    in.number("Dot1x_ReAuth", item::Dot1xReAuth, 0, 1, d);
    in.number("Dot1x_ReAuthPeriod", item::Dot1xReAuthPeriod, 1, 65535, d);
    in.number("Dot1x_DataBase", item::Dot1xDatabase, 0, 1, d);
    in.textKey("Radius_Server", item::RadiusServer, 30, d);
    in.number("Radius_SerPort", item::RadiusPort, 1, 65535, d);
    in.textKey("Radius_SerKey", item::RadiusKey, 30, d);
    for (int i = 1; i <= item::kDot1xUsers; ++i) {
        in.textKey("Dot1xDB_User_" + std::to_string(i), item::dot1xUser(i), 30, d);
        in.textKey("Dot1xDB_Passwd_" + std::to_string(i), item::dot1xPassword(i), 30, d);
        in.textKey("Dot1xDB_Desr_" + std::to_string(i), item::dot1xDescription(i), 30, d);
    }
}

void importWarnings(Ksw726Import& k) {
    KswReader& in = k.in;
    const uint32_t e = g::EmailWarning;
    importMailAccounts(in);
    // SystemEvents and the port event keys are read as hex with upper bounds of 0x10000 and 0xFF.
    in.hex("EW_SystemEvents", item::SystemEvents, 0x10000, e);
    for (int p = 0; p < kPhysicalPorts; ++p) {
        in.hex(portKey("EW_PortEvents_", p), item::ksw726Port(PortField::EmailEvents, p), 0xFF, e);
        in.number(portKey("EW_TrafThreshold_", p), item::ksw726Port(PortField::EmailThreshold, p), 0, 100, e);
        in.number(portKey("EW_TrafDuration_", p), item::ksw726Port(PortField::EmailDuration, p), 1, 300, e);
    }
    const uint32_t r = g::RelayAlarm;
    importRelaySystemKeys(in);
    for (int p = 0; p < kPhysicalPorts; ++p) {
        in.number(portKey("RW_PortLink_", p), item::ksw726Port(PortField::RelayLink, p), 0, 4, r);
        in.number(portKey("RW_PortTraf_", p), item::ksw726Port(PortField::RelayTraffic, p), 0, 2, r);
        in.number(portKey("RW_TrafThreshold_", p), item::ksw726Port(PortField::RelayThreshold, p), 0, 100, r);
        in.number(portKey("RW_TrafDuration_", p), item::ksw726Port(PortField::RelayDuration, p), 1, 300, r);
    }
}

void importLastSections(Ksw726Import& k) {
    KswReader& in = k.in;
    in.number("FASTRECOVERY", item::FastRecovery, 0, 1, g::LineSwap);
    for (int p = 0; p < kKsw726PortNames; ++p)
        in.address(portKey("DeviceIP_", p), item::ksw726Port(PortField::DeviceIp, p), AddressRule::Host, g::SetDeviceIp);
    // Mirror and monitored ports accept 0 to 26.
    in.number("MirrorPort", item::MirrorPort, 0, kPhysicalPorts, g::Mirror);
    in.number("MonitoredPort", item::MirroredPort, 0, kPhysicalPorts, g::Mirror);
    in.number("WatchDirection", item::WatchDirection, 1, 2, g::Mirror);
}

}  // namespace

// Returns 0 on success, otherwise the error group of the first check that stopped the import. A
// header mismatch returns before anything is read.
uint32_t importKsw726File(const ConfigGeneration& row, DeviceRecord& copy, std::span<uint8_t> block,
                          ConfigFileText& file, uint64_t& changeMask) {
    if (!headerMatches(file.content())) return g::FileHeader;
    // Lines of at most 511 characters, read up to the end marker; a longer line is skipped whole.
    ConfigFileText text(upToEndMarker(file.content()), kKsw726LineBuffer, LongLines::Skip);
    // All reads and defaults write into this copy. The caller's block is only overwritten after
    // every check has passed.
    std::vector<uint8_t> work(block.begin(), block.end());
    KswReader in(row, work, text, changeMask, true);
    Ksw726Import k{in, copy};
    KswListImport lists(in, KswListImport::ksw726());
    // The lists the file rebuilds start empty.
    lists.clearVlanTable();
    for (int r = 0; r < item::kMacRecords; ++r) {
        in.setText(item::multicastMac(r), "");
        in.set(item::multicastMembers(r), 0);
        in.setText(item::unicastMac(r), "");
        in.set(item::unicastPort(r), 0);
        in.set(item::unicastPriority(r), 0);
    }
    importTrunks(k);
    // A trunk failure stops the import before the model name or any other section is read.
    if (in.failed()) return in.error();
    // A missing ModelName key is accepted. A present one must start with "KSW-726", or the import
    // returns the model name group.
    if (const auto model = in.token("ModelName"); model && !model->starts_with("KSW-726")) return g::ModelName;
    importSystem(k);
    importPortsAndNetwork(k);
    importSnmpAndTime(k);
    importRedundancy(k, lists);
    importQos(k);
    importVlansAndMulticast(k, lists);
    importDot1x(k);
    importWarnings(k);
    importLastSections(k);
    // The sections after the trunk pass are not stopped by a failure. The reader's error state is
    // checked once after all of them.
    if (in.failed()) return in.error();
    std::copy(work.begin(), work.end(), block.begin());
    return 0;
}

}  // namespace ksw
