// The exporter of the KSW-726 (row 6): the row 1 style with the switch's port names. A port's
// keys are written only when the switch reports its module fitted (bit p of ext726A).

#include <string>

#include "common/net_text.h"
#include "config/key_table.h"
#include "config/ksw_files.h"
#include "config/ksw_format.h"
#include "config/ksw_items.h"

namespace ksw {
namespace {

using item::PortField;
using Legend = KswFileWriter::Lines;

// Shared legends: each Legend is a set of lines that KswFileWriter::bracketed prints under a
// caption, reused by the sections below.
const Legend kDisableEnable = {"0 : Disable", "1 : Enable"};
const Legend kNoYes = {"0 : No", "1 : Yes"};
const Legend kQueues = {"0 : Low", "1 : Normal", "2 : Medium", "3 : High"};
const Legend kRelayChoice = {"0 : Disable", "1 : Relay 1", "2 : Relay 2"};
// Legend for every <port> placeholder: a port is written by its KSW-726 name, not by a number.
const Legend kPortNames = {"1-1 - 6-4 : module ports, G-1, G-2 : gigabit ports, Trk1 - Trk4 : trunks"};
// 24 module ports (indices 0-23) plus G-1 and G-2 (24, 25); loops bounded by this leave out the
// trunk names Trk1-Trk4 at 26-29.
constexpr int kPhysicalPorts = 26;

// Carries what every section reads: the writer, the generation row that lays out the items, the
// device record and the raw block. Helpers resolve item ids through the row against the block, so
// each section only names items and keys.
struct Ksw726Export {
    ConfigWriter& out;
    const ConfigGeneration& row;
    const DeviceRecord& device;
    std::span<const uint8_t> block;

    // Builds a KswFileWriter over out on each call; the formatting helpers (box, bracketed,
    // legend) go through it while plain key lines go straight to out.put.
    KswFileWriter w() { return {out}; }
    uint32_t num(int id) const { return numberItem(row, block, id); }
    // Per-port items are addressed by field and port index through item::ksw726Port; the result is
    // unsigned long so it matches the %lu conversions used below.
    unsigned long port(PortField f, int p) const { return numberItem(row, block, item::ksw726Port(f, p)); }
    std::string text(int id) const { return textItem(row, block, id); }
    // A port counts as fitted when bit p of ext726A is set; p < 32 keeps the shift inside 32 bits,
    // and any p of 32 or more reads as not fitted.
    bool fitted(int p) const { return p < 32 && (device.ext726A >> p) & 1u; }
    static std::string name(int p) { return ksw726PortName(p); }

    // A box of one section name, 51 characters wide.
    void section(const char* name) {
        // Pads the name to fill the box: "# " plus the name plus 48 - len spaces plus "#". For
        // "Port" (4 characters) that is 2 + 4 + 44 + 1 = 51 characters, the width passed to box.
        const std::string line = "# " + std::string(name) + std::string(48 - std::string_view(name).size(), ' ') + "#";
        w().box(51, {line.c_str()});
    }
    void textKey(const char* key, const char* caption, int id, const char* tabs = "\t\t") {
        w().bracketed(key, caption);
        // Two tabs separate key and value unless the caller passes its own; Contact passes three.
        out.put("%s%s%s\n\n", key, tabs, text(id).c_str());
    }
    void numberKey(const char* key, const char* caption, int id, Legend values = {}) {
        w().bracketed(key, caption, values);
        // The item is cast to unsigned long so it matches %lu.
        out.put("%s\t\t%lu\n\n", key, static_cast<unsigned long>(num(id)));
    }
    void addressKey(const char* key, const char* caption, int id, bool always) {
        w().bracketed(key, caption);
        const uint32_t ip = num(id);
        // Unless always is set, an address of 0 or 0xFFFFFFFF is written as an empty value.
        // IPAddress passes true, so it is formatted even when zero.
        const bool empty = !always && (ip == 0 || ip == 0xFFFFFFFFu);
        out.put("%s\t\t%s\n\n", key, empty ? "" : formatIp(ip).c_str());
    }
    // Names of the ports whose bit is set in a member mask.
    std::string names(uint32_t mask, bool leadingCommas) const {
        std::string list;
        // Walks all 30 name indices, so trunk bits 26-29 in a mask produce "Trk1" to "Trk4".
        for (int p = 0; p < kKsw726PortNames; ++p) {
            if (!(mask & (1u << p))) continue;
            if (leadingCommas || !list.empty()) list += ',';
            list += name(p);
        }
        return list;
    }
};

// Writes the identification, CF card, password and accessible-IP sections. These keys are plain
// items, not per port, so they are written whatever modules are fitted.
void systemSections(Ksw726Export& e) {
    e.section("System Identification");
    e.textKey("SwitchName", "Switch Name (max. 30 characters)", item::Name);
    e.textKey("Location", "Switch Location (max. 80 characters)", item::Location);
    e.textKey("SysDescr", "Switch Description (max. 30 characters)", item::Description);
    e.textKey("Contact", "Maintainer Contact Info (max. 30 characters)", item::Contact, "\t\t\t");
    e.section("CF Operation");
    e.w().bracketed("CF_Operation_En", "CF card operation", kDisableEnable);
    // CF flags are printed as int with a single tab, unlike the double tab of numberKey.
    e.out.put("CF_Operation_En\t%d\n\n", static_cast<int>(e.num(item::CfOperation)));
    e.w().bracketed("CF_Config_En", "Load the configuration from the CF card", kDisableEnable);
    e.out.put("CF_Config_En\t%d\n\n", static_cast<int>(e.num(item::CfConfig)));
    e.w().bracketed("CF_Firm_En", "Load the firmware from the CF card", kDisableEnable);
    e.out.put("CF_Firm_En\t%d\n\n", static_cast<int>(e.num(item::CfFirmware)));
    e.section("Password Setting");
    e.w().bracketed("WebConfig", "Web Configuration", kDisableEnable);
    // WebConfig and TelnetConsole are printed with %lx; for the legend values 0 and 1 this reads
    // the same as decimal.
    e.out.put("WebConfig\t\t%lx\n\n", static_cast<unsigned long>(e.num(item::WebOn)));
    e.w().bracketed("TelnetConsole", "Telnet Console", kDisableEnable);
    e.out.put("TelnetConsole\t%lx\n\n", static_cast<unsigned long>(e.num(item::TelnetOn)));
    e.w().bracketed("ResetPasswd_En", "Reset the passwords by the reset button", kDisableEnable);
    e.out.put("ResetPasswd_En\t\t%d\n\n", static_cast<int>(e.num(item::ResetPasswordEnable)));
    e.w().bracketed("UserPassword", "User Password (max. 16 characters)");
    e.out.put("UserPassword\t\t%s\n\n", e.text(item::UserPassword).c_str());
    e.w().bracketed("AdminPassword", "Admin Password (max. 16 characters)");
    e.out.put("AdminPassword\t\t%s\n\n", e.text(item::Password).c_str());
    e.section("Accessible IP");
    e.w().bracketed("Enable_AccessIp", "Enable the Accessible IP list", {"0 : Disable (every address may connect)", "1 : Enable"});
    e.out.put("Enable_AccessIp\t\t%d\n\n", static_cast<int>(e.num(item::AccessIpEnable)));
    e.w().bracketed("AccessIp_N", "Accessible IP address/netmask, N = 1 - 10",
                    {"xxx.xxx.xxx.xxx/xxx.xxx.xxx.xxx", "no value : entry not used"});
    // Ten accessible-IP slots, numbered 1-10 in both the key and the item.
    for (int i = 1; i <= 10; ++i) {
        const uint32_t ip = e.num(item::accessIp(i));
        // A zero address leaves the slot empty and its netmask is not read. Otherwise the value is
        // address and netmask joined by "/".
        const std::string value = ip == 0 ? "" : formatIp(ip) + "/" + formatIp(e.num(item::accessNetmask(i)));
        e.out.put("AccessIp_%d\t\t%s\n", i, value.c_str());
    }
    // Each AccessIp line ends with a single newline, so this closes the list with the blank line
    // the other keys carry.
    e.out.text("\n");
}

// All four legends are written once, then one block of four keys for each fitted port. A module
// that is not fitted leaves no keys in the file.
void portSection(Ksw726Export& e) {
    e.section("Port");
    e.w().bracketed("Port_<port>_EN", "Port Enable", kDisableEnable);
    e.w().bracketed("Port_<port>_Speed", "PortSpeed",
                    {"0  : Auto", "1  : 100 Full", "2  : 100 Half", "3  : 10 Full", "4  : 10 Half", "5  : 1G-FULL"});
    e.w().bracketed("Port_<port>_FDX", "Flow Control", kDisableEnable);
    e.w().bracketed("Port_<port>_MDI", "ProtMDIFlag", {"0  : Auto", "1  : MDIX", "2  : MDI", "3  : No Support"});
    e.w().legend(kPortNames);
    // Bounded by kPhysicalPorts, so trunks get no Port_ keys.
    for (int p = 0; p < kPhysicalPorts; ++p) {
        if (!e.fitted(p)) continue;
        const std::string n = e.name(p);
        e.out.put("Port_%s_EN\t\t%lu\n", n.c_str(), e.port(PortField::Enable, p));
        e.out.put("Port_%s_Speed\t\t%lu\n", n.c_str(), e.port(PortField::Speed, p));
        e.out.put("Port_%s_FDX\t\t%lu\n", n.c_str(), e.port(PortField::Fdx, p));
        e.out.put("Port_%s_MDI\t\t%lu\n\n", n.c_str(), e.port(PortField::Mdi, p));
    }
}

// Writes the address settings, then the per-port trunk membership of fitted physical ports.
void networkAndTrunkSections(Ksw726Export& e) {
    e.section("Network");
    e.w().bracketed("AUTOIP", "Auto IP Configuration", {"0 : Disable", "1 : Enable DHCP", "2 : Enable BOOTP"});
    // AUTOIP is printed in hex; for 0-2 this matches decimal.
    e.out.put("AUTOIP\t\t\t%lx\n\n", static_cast<unsigned long>(e.num(item::AutoIpMode)));
    // Only IPAddress passes always = true. Netmask, gateway and both DNS servers are blanked when
    // they hold 0 or 0xFFFFFFFF.
    e.addressKey("IPAddress", "IP Address", item::IpAddress, true);
    e.addressKey("Netmask", "Subnet Mask", item::Netmask, false);
    e.addressKey("Gateway", "Default Gateway", item::Gateway, false);
    e.addressKey("DNSIP", "DNS Server IP Address", item::Dns1, false);
    e.addressKey("DNSIP1", "DNS Server IP Address", item::Dns2, false);
    e.section("Port Trunking");
    e.w().bracketed("Port_<port>_TrunkType", "Trunk type", {"0 : Static", "1 : 802.3ad LACP"});
    // A group value of 1-4 selects Trk1-Trk4, and 0 leaves the port out of any trunk.
    e.w().bracketed("Port_<port>_TrunkGroup", "Trunk group", {"0 : Not set", "1 - 4 : Trk1 - Trk4"});
    for (int p = 0; p < kPhysicalPorts; ++p) {
        if (!e.fitted(p)) continue;
        e.out.put("Port_%s_TrunkType\t\t%lu\n", e.name(p).c_str(), e.port(PortField::TrunkType, p));
        e.out.put("Port_%s_TrunkGroup\t\t%lu\n\n", e.name(p).c_str(), e.port(PortField::TrunkGroup, p));
    }
}

void snmpAndTimeSections(Ksw726Export& e) {
    e.section("SNMP");
    // Built once and shared by the admin and user keys below.
    const Legend auth = {"0 : No authentication", "1 : MD5", "2 : SHA"};
    const Legend encrypt = {"0 : Disable data encryption", "1 : Enable data encryption"};
    e.numberKey("SNMPVERSION", "SNMP", item::SnmpVersion, {"0 : V1, V2c and V3", "1 : V1 and V2c", "2 : V3 only"});
    e.textKey("V1_V2c_RCommunity", "SNMP read community", item::SnmpReadCommunity);
    e.textKey("V1_V2c_RWCommunity", "SNMP read/write community", item::SnmpWriteCommunity);
    e.numberKey("Admin_AuthType", "SNMP V3 admin authentication", item::SnmpAdminAuth, auth);
    e.numberKey("Admin_ADEEnable", "SNMP V3 admin data encryption", item::SnmpAdminEncrypt, encrypt);
    e.textKey("Admin_DataEncryption", "SNMP V3 admin encryption key, 8 to 30 characters", item::SnmpAdminKey);
    e.numberKey("User_AuthType", "SNMP V3 user authentication", item::SnmpUserAuth, auth);
    e.numberKey("User_ADEEnable", "SNMP V3 user data encryption", item::SnmpUserEncrypt, encrypt);
    e.textKey("User_DataEncryption", "SNMP V3 user encryption key, 8 to 30 characters", item::SnmpUserKey);
    e.textKey("TRAP_Serer", "TRAP Server", item::SnmpTrapServer);
    e.textKey("TRAP_Community", "TRAP community", item::SnmpTrapCommunity);
    e.section("Time");
    e.w().bracketed("TimeZone", "Time Zone");
    // Lists every time-zone index with its name, the index left-aligned in two columns. The stored
    // TimeZone value is then written as a plain number.
    for (int z = 0; z < kTimeZones; ++z) e.out.put("# \t--> %-2d : %s\n", z, std::string(timeZoneName(z)).c_str());
    e.out.put("TimeZone\t\t%lu\n\n", static_cast<unsigned long>(e.num(item::TimeZone)));
    e.textKey("1stTimeSrv", "1st Time Server IP/Name", item::TimeServer1);
    e.textKey("2ndTimeSrv", "2nd Time Server IP/Name", item::TimeServer2);
    e.numberKey("QueryTimePeriod", "Time Server Query Period", item::TimeQueryPeriod, {"1 - 9999 seconds"});
}

// Writes the redundancy protocol choice, the Rapid Loop ring and coupling settings, then the RSTP
// bridge and per-port values.
void redundancySection(Ksw726Export& e) {
    // These box lines are written out literally at the 51-character width that section() builds.
    e.w().box(51, {"# Communication redundancy                        #", "# Establish Ethernet communication redundant path #"});
    e.numberKey("RedundantProtol", "Redundancy Protocol", item::Redundancy, {"0 : IEEE 802.1W/D", "1 : Rapid Loop"});
    e.w().box(51, {"# Rapid Loop Setting.                             #"});
    e.numberKey("IsMaster", "Set to be Master", item::RingMaster, kNoYes);
    // Builds the keys RapidLoopPort1 and RapidLoopPort2, each from its own ring port item.
    for (int k = 1; k <= 2; ++k) {
        const std::string key = "RapidLoopPort" + std::to_string(k);
        e.w().bracketed(key, k == 1 ? "1st Redundant port" : "2nd Redundant port", kPortNames);
        // Ring ports are stored as port-name indices and written by name. An index outside 0-29
        // gives an empty name, so the key is written with no value.
        const int p = static_cast<int>(e.num(k == 1 ? item::RingPort1 : item::RingPort2));
        e.out.put("%s\t%s\n\n", key.c_str(), e.name(p).c_str());
    }
    e.numberKey("Coupling", "Redundant Ring Coupling", item::CouplingEnable, kNoYes);
    // Coupling and control ports are written as numbers 1-26, not by name as the ring ports are.
    e.numberKey("CouplingPort", "Coupling Port", item::CouplingPort, {"1 - 26 : port number, counted 1-1 = 1 to G-2 = 26"});
    e.numberKey("ControlPort", "Coupling Control Port", item::ControlPort, {"1 - 26 : port number, counted 1-1 = 1 to G-2 = 26"});
    e.w().box(51, {"# RSTP (IEEE 802.1W/1D) Setting.                  #"});
    e.w().bracketed("BridgeId", "Bridge Id");
    // Legend pairs index i with i * 4096, e.g. 15 : 61440. The stored BridgeId is then written
    // unchanged.
    for (int i = 0; i < 16; ++i) e.out.put("# \t--> %2d : %d\n", i, i * 4096);
    e.out.put("BridgeId\t\t%lu\n\n", static_cast<unsigned long>(e.num(item::BridgeId)));
    e.w().bracketed("HelloTime", "Hello Time", {"1 - 10 seconds"});
    // The three RSTP timers are written with a literal "(sec.)" after the number.
    e.out.put("HelloTime\t\t%d(sec.)\n\n", static_cast<int>(e.num(item::HelloTime)));
    e.w().bracketed("MaxAge", "Max Age", {"6 - 40 seconds"});
    e.out.put("MaxAge\t\t\t%d(sec.)\n\n", static_cast<int>(e.num(item::MaxAge)));
    e.w().bracketed("Forwarding", "Forwarding Delay", {"4 - 30 seconds"});
    e.out.put("Forwarding\t\t%d(sec.)\n\n", static_cast<int>(e.num(item::ForwardDelay)));
    e.w().bracketed("STP_EN_<port>", "Enable STP", kDisableEnable);
    e.w().bracketed("STP_ID_<port>", "Port ID", {"0 - 15"});
    e.w().bracketed("STP_Cost_<port>", "Port Cost", {"1 - 200000000"});
    // Runs over all 30 names, so Trk1-Trk4 get STP keys whenever bits 26-29 of ext726A are set.
    for (int p = 0; p < kKsw726PortNames; ++p) {
        if (!e.fitted(p)) continue;
        const std::string n = e.name(p);
        e.out.put("STP_EN_%s\t\t%lu\n", n.c_str(), e.port(PortField::StpEnable, p));
        e.out.put("STP_ID_%s\t\t%lu\n", n.c_str(), e.port(PortField::StpId, p));
        e.out.put("STP_Cost_%s\t%lu\n\n", n.c_str(), e.port(PortField::StpCost, p));
    }
}

// Writes the QoS mechanism, then the ToS inspection groups and per-port CoS settings, then the CoS
// and ToS queue maps.
void qosSection(Ksw726Export& e) {
    e.section("Traffic Prioritization");
    e.section("QoS Classification");
    e.numberKey("QosMechanism", "QOS Mechanism", item::QosMechanism, {"0 : Weight Fair(8:4:2:1)", "1 : Strict priority"});
    e.w().bracketed("InspectTosPortGroup_N", "Inspect TOS, N = 1 - 6 : module 1 - 6, 7 : G-1 and G-2", kDisableEnable);
    // One flag per group, groups 1 to kTosGroups. The caption names groups 1-6 as the modules and
    // 7 as the gigabit pair.
    for (int g = 1; g <= item::kTosGroups; ++g)
        e.out.put("InspectTosPortGroup_%d\t\t%d\n", g, static_cast<int>(e.num(item::tosInspectGroup(g))));
    // The group lines end with a single newline, so this adds the blank line that closes them.
    e.out.text("\n");
    e.w().bracketed("InspectCos_<port>", "Inspect COS", kDisableEnable);
    e.w().bracketed("PortPriority_<port>", "Default Port Priority", kQueues);
    for (int p = 0; p < kPhysicalPorts; ++p) {
        if (!e.fitted(p)) continue;
        e.out.put("InspectCos_%s\t\t%lu\n", e.name(p).c_str(), e.port(PortField::InspectCos, p));
        e.out.put("PortPriority_%s\t%lu\n\n", e.name(p).c_str(), e.port(PortField::Priority, p));
    }
    e.section("CoS Mapping");
    e.w().bracketed("CoSMap_N", "CoS Mapping, priority tag N = 0 - 7", kQueues);
    // Eight CoS priority tags, 0-7, each mapped to one of the four queues of kQueues.
    for (int c = 0; c < 8; ++c) e.out.put("CoSMap_%d\t\t%d\n\n", c, static_cast<int>(e.num(item::cosMap(c))));
    e.section("ToS/DiffServ Mapping");
    e.w().bracketed("ToSMap_N", "ToS Map, ToS class N = 1 - 64 (code (N-1)*4)", kQueues);
    // ToS class t stands for code (t-1)*4, e.g. class 47 covers code 184.
    for (int t = 1; t <= 64; ++t) e.out.put("ToSMap_%d\t\t%d\n\n", t, static_cast<int>(e.num(item::tosMap(t))));
}

// Collects, in vlansInUse order, the ids of VLANs whose mask (read through members, the forbidden
// or fixed item of that VLAN) has bit p set. The ids are then joined by joinNumbers.
std::string vlanIds(const Ksw726Export& e, const std::vector<VlanEntry>& vlans, int (*members)(int), int p) {
    std::vector<int> ids;
    for (const VlanEntry& v : vlans)
        if (v.id() >= 1 && v.id() <= 4093 && (e.num(members(v.index)) >> p) & 1u) ids.push_back(v.id());
    return joinNumbers(ids);
}

// Writes the management VLAN, then the type, PVID and forbidden and fixed VLAN lists of each
// fitted port.
void vlanSection(Ksw726Export& e) {
    e.section("802.1Q VLAN");
    e.numberKey("SysVID", "Management VLAN", item::ManagementVlan, {"1 - 4094"});
    // The legend lists Access as 1 and Trunk as 0.
    e.w().bracketed("VLANType_<port>", "VLAN Port Type", {"1 : Access", "0 : Trunk"});
    e.w().bracketed("VLANPvid_<port>", "VLAN PVID", {"1 - 4094"});
    e.w().bracketed("FrbVid_<port>", "Forbiden VID", {"VLAN ids 1 - 4094 joined by ','"});
    e.w().bracketed("FixVid_<port>", "Fixed VID", {"VLAN ids 1 - 4094 joined by ','"});
    // Read once before the loop and reused for both masks of every port.
    const std::vector<VlanEntry> vlans = vlansInUse(e.row, e.block);
    // Spans all 30 names, so fitted trunks get VLAN keys too.
    for (int p = 0; p < kKsw726PortNames; ++p) {
        if (!e.fitted(p)) continue;
        const std::string n = e.name(p);
        e.out.put("VLANType_%s\t\t%lu\n", n.c_str(), e.port(PortField::VlanType, p));
        e.out.put("VLANPvid_%s\t\t%lu\n", n.c_str(), e.port(PortField::VlanPvid, p));
        e.out.put("FrbVid_%s\t\t\t%s\n", n.c_str(), vlanIds(e, vlans, item::vlanForbidden, p).c_str());
        e.out.put("FixVid_%s\t\t\t%s\n\n", n.c_str(), vlanIds(e, vlans, item::vlanFixed, p).c_str());
    }
}

// Writes IGMP snooping per VLAN, the static multicast MAC list, and the per-port GMRP and
// filtering settings.
void multicastSection(Ksw726Export& e) {
    e.section("Multicast Filtering");
    e.section("IGMP Snooping");
    e.numberKey("EnableIGMPSnoop", "Enable Switch's IGMP Snooping", item::IgmpEnable, kDisableEnable);
    e.numberKey("QUERY_PERIOD", "Period of Proxy Query", item::IgmpQueryPeriod, {"20 - 600 seconds"});
    e.w().bracketed("IGMPSNOOP", "IGMP List: VLAN id, IGMP snooping (0/1), querier (0/1), static router ports", kPortNames);
    // The begin and end markers bracket a list that may be empty when no VLAN or record is in use.
    e.out.text("# begin-of-list\n");
    for (const VlanEntry& v : vlansInUse(e.row, e.block)) {
        // Each VLAN line holds the id, then 1 or 0 from the snooping and querier bits of v.word,
        // tab-separated.
        e.out.put("IGMPSNOOP\t%d\t%d\t%d\t", v.id(), (v.word & item::kVlanSnooping) ? 1 : 0,
                  (v.word & item::kVlanQuerier) ? 1 : 0);
        // Router ports are named with leading commas. For routers on 1-1 and G-1 the line ends
        // ",1-1,G-1" right after the final tab.
        e.out.put("%s\n", e.names(e.num(item::vlanRouters(v.index)), true).c_str());
    }
    e.out.text("# end-of-list\n");
    e.section("Add Static Multicast MAC");
    e.w().bracketed("MMAC", "Static Multicast MAC: address, member ports joined by ','", kPortNames);
    e.out.text("# begin-of-list\n");
    for (const MacRecord& r : multicastRecords(e.row, e.block))
        e.out.put("MMAC %s %s\n", r.address.c_str(), e.names(e.num(item::multicastMembers(r.index)), false).c_str());
    e.out.text("# end-of-list\n");
    e.w().box(51, {"# GMRP\t\t\t\t                              #"});
    e.w().bracketed("GMRP_EN_<port>", "GMRP", kDisableEnable);
    for (int p = 0; p < kPhysicalPorts; ++p)
        if (e.fitted(p)) e.out.put("GMRP_EN_%s\t\t%lu\n\n", e.name(p).c_str(), e.port(PortField::Gmrp, p));
    e.w().box(51, {"# Multicast Filtering Base\t\t                 #"});
    e.w().bracketed("MFBMODE_<port>", "Multicast filtering mode",
                    {"0 : Forward all", "1 : Forward unregistered", "2 : Filter unregistered"});
    for (int p = 0; p < kPhysicalPorts; ++p)
        if (e.fitted(p)) e.out.put("MFBMODE_%s\t\t%lu\n\n", e.name(p).c_str(), e.port(PortField::FilterMode, p));
    e.w().bracketed("IncludeMulticast", "Include multicast in the filtering", kDisableEnable);
    e.out.put("IncludeMulticast\t%d\n\n", static_cast<int>(e.num(item::IncludeMulticast)));
}

// Writes broadcast storm protection, the per-port ingress limits and the static unicast MAC list.
void bandwidthAndLockSections(Ksw726Export& e) {
    e.section("Bandwidth Management");
    e.section("Broadcast Storm Protection");
    e.w().bracketed("BSPEnable", "Broadcast Storm Protection", kDisableEnable);
    e.out.put("BSPEnable\t%d\n\n", static_cast<int>(e.num(item::BroadcastStormProtection)));
    e.section("Ingress");
    // The legend maps index 0-10 to a rate; 0 is unlimited and each step up doubles the rate from
    // 128K to 64M.
    e.w().bracketed("RLI_SET_<port>", "INGRESS Rate Limit",
                    {"0 : NL (not limited)", "1 : 128K", "2 : 256K", "3 : 512K", "4 : 1M", "5 : 2M", "6 : 4M", "7 : 8M",
                     "8 : 16M", "9 : 32M", "10 : 64M"});
    for (int p = 0; p < kPhysicalPorts; ++p)
        if (e.fitted(p)) e.out.put("RLI_SET_%s\t\t%lu\n\n", e.name(p).c_str(), e.port(PortField::IngressSet, p));
    e.section("Static Port Lock");
    e.w().bracketed("UMAC", "Static unicast MAC: address, port", kPortNames);
    e.out.text("# begin-of-list\n");
    for (const MacRecord& r : unicastRecords(e.row, e.block))
        e.out.put("UMAC %s %s\n", r.address.c_str(), e.name(static_cast<int>(e.num(item::unicastPort(r.index)))).c_str());
    e.out.text("# end-of-list\n");
}

// Writes per-port 802.1X enables, re-authentication and RADIUS settings, then the local user
// database.
void dot1xSection(Ksw726Export& e) {
    e.section("802.1x");
    e.section("802.1x Settings");
    e.w().bracketed("Dot1x_EN_<port>", "802.1X port authentication", kDisableEnable);
    for (int p = 0; p < kPhysicalPorts; ++p)
        if (e.fitted(p)) e.out.put("Dot1x_EN_%s\t\t%lu\n\n", e.name(p).c_str(), e.port(PortField::Dot1x, p));
    e.numberKey("Dot1x_ReAuth", "Re-authentication", item::Dot1xReAuth, kDisableEnable);
    e.numberKey("Dot1x_ReAuthPeriod", "Re-authentication period", item::Dot1xReAuthPeriod, {"1 - 65535 seconds"});
    e.textKey("Radius_Server", "RADIUS server IP/Name", item::RadiusServer);
    e.numberKey("Radius_SerPort", "RADIUS server port", item::RadiusPort, {"1 - 65535"});
    e.textKey("Radius_SerKey", "RADIUS shared key", item::RadiusKey);
    e.section("802.1x Loacl DataBase");
    e.w().bracketed("Dot1x_DataBase", "Authenticate with", {"0 : RADIUS server", "1 : Local database"});
    e.out.put("Dot1x_DataBase\t\t%d\n\n", static_cast<int>(e.num(item::Dot1xDatabase)));
    e.w().bracketed("Dot1xDB_User_N", "Local user N = 1 - 8: user, password, description (max. 30 characters)");
    // Each of the kDot1xUsers local users writes three text keys numbered by i: user, password and
    // description.
    for (int i = 1; i <= item::kDot1xUsers; ++i) {
        e.out.put("Dot1xDB_User_%d\t\t%s\n", i, e.text(item::dot1xUser(i)).c_str());
        e.out.put("Dot1xDB_Passwd_%d\t%s\n", i, e.text(item::dot1xPassword(i)).c_str());
        e.out.put("Dot1xDB_Desr_%d\t\t%s\n\n", i, e.text(item::dot1xDescription(i)).c_str());
    }
}

// Writes the e-mail server, addresses and warning events, then the relay warning settings for
// system and port events.
void warningSection(Ksw726Export& e) {
    e.section("Auto Warnning Setting");
    e.section("Email Information Setting");
    e.textKey("SMTPServer", "SMTPServer (max. 30 characters)", item::MailServer);
    e.textKey("SMTPAccount", "SMTP Account (max. 45 characters)", item::SmtpAccount);
    e.textKey("SMTPPassword", "SMTP Password (max. 45 characters)", item::SmtpPassword);
    const char* addresses[] = {"1st_e-mail_address", "2nd_e-mail_address", "3rd_e-mail_address", "4th_e-mail_address"};
    // Four address keys; a runs from 1 to 4 and indexes the key array at a - 1.
    for (int a = 1; a <= 4; ++a) e.textKey(addresses[a - 1], "e-mail address (max. 30 characters)", item::emailAddress(a));
    e.section("Email Warning Events Setting");
    e.w().bracketed("EW_SystemEvents", "System Events(Hex.)",
                    {"0x0001 : Cold start", "0x0002 : Warm start", "0x0004 : Configuration change", "0x0008 : Power on->off",
                     "0x0010 : Power off->on", "0x0020 : Authentication failure", "0x0040 : Redundancy topology change",
                     "0x0200 : DI 1 on->off", "0x0400 : DI 1 off->on", "0x0800 : DI 2 on->off", "0x1000 : DI 2 off->on"});
    // The system event mask is written as four hex digits. Cold start plus configuration change
    // gives 0x0001 | 0x0004 = 0x0005.
    e.out.put("EW_SystemEvents\t\t0x%04lx\n\n", static_cast<unsigned long>(e.num(item::SystemEvents)));
    e.w().bracketed("EW_PortEvents_<port>", "PortEvents(Hex.)", {"bit 0 : Link on", "bit 1 : Link off", "bit 2 : Traffic overload"});
    e.w().bracketed("EW_TrafThreshold_<port>", "Threshold", {"0 - 100 %"});
    e.w().bracketed("EW_TrafDuration_<port>", "Duration", {"1 - 300 seconds"});
    for (int p = 0; p < kPhysicalPorts; ++p) {
        if (!e.fitted(p)) continue;
        const std::string n = e.name(p);
        // Port events are written as two hex digits. Link on plus traffic overload (bits 0 and 2)
        // gives 0x05. The "%%" in the next two formats prints a literal percent sign.
        e.out.put("EW_PortEvents_%s\t\t0x%02x\n", n.c_str(), static_cast<unsigned>(e.port(PortField::EmailEvents, p)));
        e.out.put("EW_TrafThreshold_%s\t%lu %%\n", n.c_str(), e.port(PortField::EmailThreshold, p));
        e.out.put("EW_TrafDuration_%s\t\t%lu sec\n\n", n.c_str(), e.port(PortField::EmailDuration, p));
    }
    e.section("Relay Warnning Setting");
    e.section("System Events");
    e.numberKey("Relay1Override", "Override Relay Warning Setting", item::relayOverride(1), kDisableEnable);
    e.numberKey("Relay2Override", "Override Relay Warning Setting", item::relayOverride(2), kDisableEnable);
    // Power inputs 1 and 2 each choose which relay, if any, a power failure triggers, using the
    // same three-way legend as the DI events.
    e.numberKey("Power_Input_1_failure(On->Off)", "Power Events", item::relayPower(1), kRelayChoice);
    e.numberKey("Power_Input_2_failure(On->Off)", "Power Events", item::relayPower(2), kRelayChoice);
    const char* di[] = {"RW_DI1_N2F", "RW_DI1_F2N", "RW_DI2_N2F", "RW_DI2_F2N"};
    const char* diCaption[] = {"DI 1(On->Off)", "DI 1(Off->On)", "DI 2(On->Off)", "DI 2(Off->On)"};
    // Four DI events, keys and captions taken from parallel arrays at d - 1, each item from
    // relayDi(d).
    for (int d = 1; d <= 4; ++d) e.numberKey(di[d - 1], diCaption[d - 1], item::relayDi(d), kRelayChoice);
    e.section("Port Events");
    e.w().bracketed("RW_PortLink_<port>", "Port Link Events",
                    {"0 : Disable", "1 : On (relay 1)", "2 : On (relay 2)", "3 : Off (relay 1)", "4 : Off (relay 2)"});
    e.w().bracketed("RW_PortTraf_<port>", "Port Overload Events", kRelayChoice);
    e.w().bracketed("RW_TrafThreshold_<port>", "Threshold", {"0 - 100 %"});
    e.w().bracketed("RW_TrafDuration_<port>", "Duration", {"1 - 300 seconds"});
    for (int p = 0; p < kPhysicalPorts; ++p) {
        if (!e.fitted(p)) continue;
        const std::string n = e.name(p);
        e.out.put("RW_PortLink_%s\t\t\t%lu\n", n.c_str(), e.port(PortField::RelayLink, p));
        e.out.put("RW_PortTraf_%s\t\t\t%lu\n", n.c_str(), e.port(PortField::RelayTraffic, p));
        e.out.put("RW_TrafThreshold_%s\t%lu %%\n", n.c_str(), e.port(PortField::RelayThreshold, p));
        e.out.put("RW_TrafDuration_%s\t\t%lu sec\n\n", n.c_str(), e.port(PortField::RelayDuration, p));
    }
}

// Writes fast recovery, the per-port device IP and the port mirroring settings.
void lastSections(Ksw726Export& e) {
    e.section("Setup Line-Swap fast recovery");
    e.numberKey("FASTRECOVERY", "Line-Swap fast recovery", item::FastRecovery, kDisableEnable);
    e.section("Setup Set device IP");
    e.w().bracketed("DeviceIP_<port>", "Desired IP", {"xxx.xxx.xxx.xxx, no value : not set"});
    // Spans all 30 names like the STP and VLAN loops. A zero address writes the key, a tab and an
    // empty value.
    for (int p = 0; p < kKsw726PortNames; ++p) {
        if (!e.fitted(p)) continue;
        const uint32_t ip = static_cast<uint32_t>(e.port(PortField::DeviceIp, p));
        if (ip == 0)
            e.out.put("DeviceIP_%s\t\n\n", e.name(p).c_str());
        else
            e.out.put("DeviceIP_%s\t%s\n\n", e.name(p).c_str(), formatIp(ip).c_str());
    }
    // This box is 52 characters wide, and both lines are padded to that width.
    e.w().box(52, {"# Setup Mirror Port                                #", "# Mirror port and Mirrored port can't set the same.#"});
    // Mirror and mirrored ports are numbers 1-26, with 0 meaning not used.
    const Legend ports = {"0 : Not used", "1 - 26 : port number, counted 1-1 = 1 to G-2 = 26"};
    e.numberKey("MirrorPort", "Mirror Port", item::MirrorPort, ports);
    e.numberKey("MonitoredPort", "Mirrored Port", item::MirroredPort, ports);
    e.numberKey("WatchDirection", "Watch Direction", item::WatchDirection, {"1 : Output", "2 : Both directions"});
}

}  // namespace

// Writes every KSW-726 section to out, reading items from block through the layout of row and port
// fitting from device. The call order below fixes the section order in the file.
void exportKsw726Sections(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                          std::span<const uint8_t> block) {
    // e holds references only, so out, row, device and block must stay alive for the whole call.
    Ksw726Export e{out, row, device, block};
    systemSections(e);
    portSection(e);
    networkAndTrunkSections(e);
    snmpAndTimeSections(e);
    redundancySection(e);
    qosSection(e);
    vlanSection(e);
    multicastSection(e);
    bandwidthAndLockSections(e);
    dot1xSection(e);
    warningSection(e);
    lastSections(e);
}

}  // namespace ksw
