// The exporter of the KSW-508/QLB rows 0 and 1: boxed banners per function group, each key
// documented by a bracketed comment with its value legend (row 0 uses the LX6008 comment lines
// for the settings it shares with those files), list records for the VLAN snooping entries and
// the static MAC addresses.

#include <string>
#include <vector>

#include "common/net_text.h"
#include "config/config_export.h"
#include "config/key_comments.h"
#include "config/key_table.h"
#include "config/ksw_files.h"
#include "config/ksw_format.h"
#include "config/ksw_items.h"

namespace ksw {
namespace {

using Legend = std::initializer_list<const char*>;

// Value legends shared by several keys. Each entry is written as one legend line under a key's
// documentation.
const Legend kDisableEnable = {"0 : Disable", "1 : Enable"};
const Legend kNoYes = {"0 : No", "1 : Yes"};
const Legend kQueues = {"0 : Low", "1 : Normal", "2 : Medium", "3 : High"};
const Legend kRelayChoice = {"0 : Disable", "1 : Relay 1", "2 : Relay 2"};
// On row 1, values 9-12 of the port choices stand for the trunk groups Trk1-Trk4.
const Legend kPorts12 = {"1-8  : Port 1 - Port 8", "9-12 : Trk1 - Trk4"};

// Carries the writer, the row, the device record and the settings block to every section. num and
// text read an item of the block through the layout of this row.
struct KswExport {
    ConfigWriter& out;
    const ConfigGeneration& row;
    const DeviceRecord& device;
    std::span<const uint8_t> block;

    // Any row other than 1 is treated as row 0.
    bool row1() const { return row.row == 1; }
    int ports() const { return 8; }
    // Row 1 STP and device IP lists cover the 8 ports plus Trk1-Trk4, 12 entries; row 0 has 8.
    int stpPorts() const { return row1() ? 12 : 8; }
    uint32_t num(int id) const { return numberItem(row, block, id); }
    std::string text(int id) const { return textItem(row, block, id); }

    // Row 1 boxes are 51 characters wide; row 0 boxes as wide as their first line.
    void banner(Legend row0Lines, Legend row1Lines) {
        // On row 0 the width is taken from the first line. For example, "#     Port       #" is 18
        // characters, so that box is 18 wide.
        if (row1())
            box(51, row1Lines);
        else
            box(std::string_view(*row0Lines.begin()).size(), row0Lines);
    }
    // Each helper builds a fresh KswFileWriter over the same ConfigWriter, so all output goes to
    // one stream in call order.
    void box(size_t width, Legend lines) { KswFileWriter{out}.box(width, lines); }
    void legend(Legend values) { KswFileWriter{out}.legend(values); }
    void bracketed(std::string_view key, std::string_view caption, Legend values) {
        KswFileWriter{out}.bracketed(key, caption, values);
    }
    // The documentation of one setting: row 0 takes the LX6008 comment lines where that file
    // documents the setting too; everything else gets the bracketed form.
    void doc(const char* setting, Legend values = {}) {
        // On row 0 the setting's own comment lines are written and the legend passed in is
        // dropped. For example, a numberKey with kDisableEnable shows no legend when LX6008
        // documents that setting.
        if (!row1() && !commentLinesOf(setting).empty()) {
            out.comment(setting);
            return;
        }
        // Otherwise the key name and caption come from the setting's table entry, and the legend
        // is written after them.
        bracketed(keyOf(setting), captionOf(setting), values);
    }
    void docKey(std::string_view key, std::string_view caption, Legend values = {}) { bracketed(key, caption, values); }

    // Every text and number key line is followed by an empty line.
    void textLine(const char* key, const char* tabs, const std::string& value) {
        out.put("%s%s%s\n\n", key, tabs, value.c_str());
    }
    void numberLine(const char* key, const char* tabs, uint32_t value) {
        out.put("%s%s%lu\n\n", key, tabs, static_cast<unsigned long>(value));
    }
    // A documented text and number key of the usual formats.
    void textKey(const char* setting, int id, const char* tabs = "\t\t") {
        doc(setting);
        // keyOf returns a view, so it is copied into a string to get a null-terminated key for
        // put.
        textLine(std::string(keyOf(setting)).c_str(), tabs, text(id));
    }
    void numberKey(const char* setting, int id, Legend values = {}, const char* tabs = "\t\t") {
        doc(setting, values);
        numberLine(std::string(keyOf(setting)).c_str(), tabs, num(id));
    }
    // A zero or all-ones address other than the IP address is written without value.
    void addressKey(const char* setting, int id, bool always) {
        doc(setting);
        const uint32_t ip = num(id);
        const bool empty = !always && (ip == 0 || ip == 0xFFFFFFFFu);
        textLine(std::string(keyOf(setting)).c_str(), "\t\t", empty ? std::string() : formatIp(ip));
    }
    // True when any of trunk groups 1-8 holds a nonzero value. Only the row 1 IGMP list uses it.
    bool anyTrunk() const {
        for (int n = 1; n <= 8; ++n)
            if (num(item::trunkGroup(n)) != 0) return true;
        return false;
    }
};

void systemSection(KswExport& e) {
    // Only row 0 opens with the extra 57-wide basic settings box.
    if (!e.row1()) e.box(57, {"# Basic settings -- for network and system parameter    #"});
    e.banner({"#     System Identification    #"}, {"# System Identification                           #"});
    e.textKey("D_CONF_ETH_NAME508", item::Name);
    e.textKey("D_CONF_ETH_LOCATION508", item::Location);
    e.textKey("D_CONF_ETH_SYSDESCR508", item::Description);
    e.textKey("D_CONF_ETH_CONTACT508", item::Contact, "\t\t\t");
    e.doc("D_CONF_ETH_FLAG_WEB508", kDisableEnable);
    // WebConfig and TelnetConsole are written in hex with %lx, unlike numberKey's decimal. For the
    // values 0 and 1 the two agree.
    e.out.put("WebConfig\t\t%lx\n\n", static_cast<unsigned long>(e.num(item::WebOn)));
    e.doc("D_CONF_ETH_FLAG_TELNET508", kDisableEnable);
    e.out.put("TelnetConsole\t%lx\n\n", static_cast<unsigned long>(e.num(item::TelnetOn)));
    e.banner({"#     Password Setting       #"}, {"# Password Setting                                #"});
    // Only the user password is written in this section.
    e.textKey("D_CONF_ETH_USERPWD", item::UserPassword);
}

void accessibleIpSection(KswExport& e) {
    e.banner({"#     Accessible IP List    #"}, {"# Accessible IP                                   #"});
    e.numberKey("D_CONF_GRANTIP_INUSED", item::AccessIpEnable,
                {"0 : Disable (every address may connect)", "1 : Enable"});
    e.docKey("AccessIpN", "Accessible IP address/netmask, N = 1 - 10",
             {"xxx.xxx.xxx.xxx/xxx.xxx.xxx.xxx", "no value : entry not used"});
    for (int i = 1; i <= 10; ++i) {
        const uint32_t ip = e.num(item::accessIp(i));
        // An unused entry, with IP 0, is written as a bare key. Otherwise it is written as
        // address/netmask.
        const std::string value = ip == 0 ? "" : formatIp(ip) + "/" + formatIp(e.num(item::accessNetmask(i)));
        // Entries are separated by single newlines, and one blank line closes the whole list.
        e.out.put("AccessIp%d\t\t%s\n", i, value.c_str());
    }
    e.out.text("\n");
}

void portSection(KswExport& e) {
    e.banner({"#     Port       #"}, {"# Port                                            #"});
    e.docKey("PortN_Enable", "Port Enable", kDisableEnable);
    e.docKey("PortN_Speed", "PortSpeed",
             {"0 : Auto", "1 : 100 Full", "2 : 100 Half", "3 : 10 Full", "4 : 10 Half"});
    e.docKey("PortN_FDX", "Flow Control", kDisableEnable);
    e.docKey("PortN_MDIFlag", "ProtMDIFlag", {"0 : Auto", "1 : MDIX", "2 : MDI"});
    const uint16_t model = e.device.modelId;
    for (int p = 1; p <= e.ports(); ++p) {
        // Ports 7 and 8 of a fibre model get neither a duplex nor an MDI value. On row 0, a model
        // flagged by kswRow0FibrePorts gets no duplex value on port 8 and no MDI value on ports 7
        // and 8. Such keys are written with an empty value.
        const bool fibre = kswFibrePorts(model) && p >= 7;
        const bool row0Fibre = !e.row1() && kswRow0FibrePorts(model);
        const bool noFdx = fibre || (row0Fibre && p == 8);
        const bool noMdi = fibre || (row0Fibre && p >= 7);
        e.out.put("# [Port %d]\n", p);
        // The portSetting indexes follow the block layout: 0 enable, 1 MDI, 2 speed, 3 duplex.
        // That order differs from the order of the lines written.
        e.out.put("Port%d_Enable\t\t%d\n\n", p, static_cast<int>(e.num(item::portSetting(p, 0))));
        e.out.put("Port%d_Speed\t\t%d\n\n", p, static_cast<int>(e.num(item::portSetting(p, 2))));
        if (noFdx)
            e.out.put("Port%d_FDX\t\t\n\n", p);
        else
            e.out.put("Port%d_FDX\t\t%d\n\n", p, static_cast<int>(e.num(item::portSetting(p, 3))));
        if (noMdi)
            e.out.put("Port%d_MDIFlag\t\n\n", p);
        else
            e.out.put("Port%d_MDIFlag\t%d\n\n", p, static_cast<int>(e.num(item::portSetting(p, 1))));
    }
}

void networkSection(KswExport& e) {
    e.banner({"#     Network    #"}, {"# Network                                         #"});
    e.doc("D_CONF_ETH_FLAG_AUTOIP", {"0 : Disable", "1 : Enable DHCP", "2 : Enable BOOTP"});
    // AUTOIP is written in hex, which matches decimal for its values 0-2.
    e.out.put("AUTOIP\t\t\t%lx\n\n", static_cast<unsigned long>(e.num(item::AutoIpMode)));
    e.addressKey("D_CONF_ETH_IPADDR", item::IpAddress, true);
    e.addressKey("D_CONF_ETH_IPMASK", item::Netmask, false);
    e.addressKey("D_CONF_ETH_GATEWAY", item::Gateway, false);
    e.addressKey("D_CONF_ETH_DNSSIP", item::Dns1, false);
    e.addressKey("D_CONF_ETH_DNSSIP1", item::Dns2, false);
    // Trap server and community belong to this section only on row 0. Row 1 writes them in its
    // SNMP section.
    if (e.row1()) return;
    e.textKey("D_CONF_ETH_TRAPS", item::TrapServer);
    e.textKey("D_CONF_ETH_COMMUNITY", item::Community);
}

void trunkAndSnmpSections(KswExport& e) {
    // Port trunking and SNMP sections exist only on row 1.
    if (!e.row1()) return;
    e.box(51, {"# Port Trunking                                   #"});
    e.docKey("PortN_SetToTrunk", "Port trunking group",
             {"0 : Not set", "1 : Trk1", "2 : Trk2", "3 : Trk3", "4 : Trk4"});
    for (int p = 1; p <= 8; ++p)
        e.out.put("Port%d_SetToTrunk\t%d\n\n", p, static_cast<int>(e.num(item::trunkGroup(p))));
    e.box(51, {"# SNMP                                            #"});
    e.numberKey("D_CONF_SNMP_VERSION", item::SnmpVersion,
                {"0 : V1, V2c and V3", "1 : V1 and V2c", "2 : V3 only"});
    e.textKey("D_CONF_SNMP_V1V2CROCOMM", item::SnmpReadCommunity);
    e.textKey("D_CONF_SNMP_V1V2CRWCOMM", item::SnmpWriteCommunity);
    const Legend auth = {"0 : No authentication", "1 : MD5", "2 : SHA"};
    const Legend encrypt = {"0 : Disable data encryption", "1 : Enable data encryption"};
    const Legend key = {"encryption key, 8 to 30 characters"};
    e.numberKey("D_CONF_SNMP_V3AAUTHTYPE", item::SnmpAdminAuth, auth);
    e.numberKey("D_CONF_SNMP_V3AADEE", item::SnmpAdminEncrypt, encrypt);
    e.doc("D_CONF_SNMP_V3ADATAENCR", key);
    // The two encryption key lines use fixed key names, documented by the D_CONF_SNMP_V3*DATAENCR
    // settings.
    e.textLine("Admin_DataEncryption", "\t\t", e.text(item::SnmpAdminKey));
    e.numberKey("D_CONF_SNMP_V3UAUTHTYPE", item::SnmpUserAuth, auth);
    e.numberKey("D_CONF_SNMP_V3UADEE", item::SnmpUserEncrypt, encrypt);
    e.doc("D_CONF_SNMP_V3UDATAENCR", key);
    e.textLine("User_DataEncryption", "\t\t", e.text(item::SnmpUserKey));
    e.textKey("D_CONF_SNMP_TRAPSERVER", item::SnmpTrapServer);
    e.textKey("D_CONF_SNMP_TRAPCOMM", item::SnmpTrapCommunity);
}

void timeSection(KswExport& e) {
    e.banner({"#       Time     #"}, {"# Time\t\t\t\t                              #"});
    e.doc("D_CONF_ETH_DTIME_TZONE");
    // Lists every time zone index with its name, left-aligned in two columns, before the TimeZone
    // value.
    for (int z = 0; z < kTimeZones; ++z) e.out.put("# \t--> %-2d : %s\n", z, std::string(timeZoneName(z)).c_str());
    e.numberLine("TimeZone", "\t\t", e.num(item::TimeZone));
    e.textKey("D_CONF_ETH_DTIME_SRV1", item::TimeServer1);
    e.textKey("D_CONF_ETH_DTIME_SRV2", item::TimeServer2);
    e.numberKey("D_CONF_ETH_DTIME_PERIOD", item::TimeQueryPeriod, {"1 - 9999 seconds"});
}

void redundancySection(KswExport& e) {
    const size_t w = 51;
    e.box(w, {"# Communication redundancy                        #", "# Establish Ethernet communication redundant path #"});
    e.numberKey("D_CONF_ETH508_REDUN_PROTOCOL", item::Redundancy, {"0 : IEEE 802.1W/D", "1 : Rapid Loop"});
    e.box(w, {"# Rapid Loop Setting.                             #"});
    e.numberKey("D_CONF_ETH_REDUN_MASTER", item::RingMaster, kNoYes);
    // On row 1 the ring, coupling and control port legends also offer the trunk groups.
    const Legend ringPorts = e.row1() ? kPorts12 : Legend{"1-8 : Port 1 - Port 8"};
    e.numberKey("D_CONF_ETH_REDUN_PORT1", item::RingPort1, ringPorts);
    e.numberKey("D_CONF_ETH_REDUN_PORT2", item::RingPort2, ringPorts);
    e.numberKey("D_CONF_ETH_REDUN_COUPLING", item::CouplingEnable, kNoYes);
    e.numberKey("D_CONF_ETH_REDUN_CPL_PORT", item::CouplingPort, ringPorts);
    e.numberKey("D_CONF_ETH_REDUN_CPL_CTRLPORT", item::ControlPort, ringPorts);
    if (e.row1())
        e.box(w, {"# RSTP (IEEE 802.1W/1D) Setting.                  #"});
    else
        e.box(w, {"# RSTP (IEEE 802.1W/D) Setting.                   #"});
    e.doc("D_CONF_ETH_SPAN_BRIDGE_ID");
    // Row 1 documents the bridge id as a choice from 0 to 15, each shown with its priority of i
    // times 4096. For example, 3 is shown as 12288.
    if (e.row1())
        for (int i = 0; i < 16; ++i) e.out.put("# \t--> %2d : %d\n", i, i * 4096);
    e.numberLine("BridgeId", "\t\t", e.num(item::BridgeId));
    e.doc("D_CONF_ETH_SPAN_HELLO_TIME", {"1 - 10 seconds"});
    // The three timer values carry a "(sec.)" suffix after the number.
    e.out.put("HelloTime\t\t%d(sec.)\n\n", static_cast<int>(e.num(item::HelloTime)));
    e.doc("D_CONF_ETH_SPAN_MAX_AGE", {"6 - 40 seconds"});
    e.out.put("MaxAge\t\t\t%d(sec.)\n\n", static_cast<int>(e.num(item::MaxAge)));
    e.doc("D_CONF_ETH_SPAN_FD_DELAY", {"4 - 30 seconds"});
    e.out.put("Forwarding\t\t%d(sec.)\n\n", static_cast<int>(e.num(item::ForwardDelay)));
    if (!e.row1()) e.box(33, {"# IEEE 802.1W/D Port Settings.  #"});
    e.docKey("STP_ENN", "Enable STP", kDisableEnable);
    e.docKey("Port_IDN", "Port ID", {"0 - 15"});
    e.docKey("PortCostN", "Port Cost", {"1 - 200000000"});
    // Entries 9-12, which only row 1 has, are labelled Trk1-Trk4.
    for (int p = 1; p <= e.stpPorts(); ++p) {
        if (p <= 8)
            e.out.put("# [Port %d]\n", p);
        else
            e.out.put("# [Trk%d]\n", p - 8);
        e.out.put("STP_EN%d\t\t%d\n", p, static_cast<int>(e.num(item::stpEnable(p))));
        e.out.put("Port_ID%d\t\t%d\n", p, static_cast<int>(e.num(item::stpPortId(p))));
        e.out.put("PortCost%d\t\t%lu\n\n", p, static_cast<unsigned long>(e.num(item::stpPathCost(p))));
    }
}

void qosSection(KswExport& e) {
    e.banner({"# Traffic Prioritization -- Prioritize Ethernet traffic to help determinism #"},
             {"# Traffic Prioritization                          #", "# Prioritize Ethernet traffic to help determinism #"});
    e.banner({"# QoS Classification #"}, {"# QoS Classification                              #"});
    e.numberKey("D_CONF_QOS_SCHEDULE", item::QosMechanism, {"0 : Weight Fair(8:4:2:1)", "1 : Strict priority"});
    e.docKey("QosInspectTosN", "Inspect TOS", kDisableEnable);
    e.docKey("QosInspectCosN", "Inspect COS", kDisableEnable);
    e.docKey("QosPortPriorityN", "Default Port Priority", kQueues);
    for (int p = 1; p <= e.ports(); ++p) {
        e.out.put("# [Port %d]\n", p);
        e.out.put("QosInspectTos%d\t\t%d\n", p, static_cast<int>(e.num(item::qosInspectTos(p))));
        e.out.put("QosInspectCos%d\t\t%d\n", p, static_cast<int>(e.num(item::qosInspectCos(p))));
        e.out.put("QosPortPriority%d\t%d\n\n", p, static_cast<int>(e.num(item::qosPortPriority(p))));
    }
    e.banner({"# CoS Mapping        #"}, {"# CoS Mapping                                     #"});
    e.docKey("CosMapN", "CoS Mapping, priority tag N = 0 - 7", kQueues);
    for (int c = 0; c < 8; ++c) e.out.put("CosMap%d\t\t%d\n\n", c, static_cast<int>(e.num(item::cosMap(c))));
    e.banner({"# TOS/DiffServ Mapping #"}, {"# ToS/DiffServ Mapping                            #"});
    e.docKey("ToSMapA-B", "ToS Map, queues of four ToS classes joined by '|'", kQueues);
    // Writes the 64 ToS classes in 16 groups of four. Each group gets a label line with each
    // class's code (t - 1) * 4 in hex. For example, first = 5 labels ToS5(0x10) through ToS8(0x1C)
    // and writes ToSMap5-8 with the queues of tosMap 5-8 joined by '|'.
    for (int first = 1; first <= 64; first += 4) {
        e.out.text("#[");
        for (int t = first; t < first + 4; ++t)
            e.out.put("%sToS%d(0x%02X)", t == first ? "" : "|", t, (t - 1) * 4);
        e.out.text("]\n");
        e.out.put("ToSMap%d-%d\t\t%d|%d|%d|%d\n\n", first, first + 3, static_cast<int>(e.num(item::tosMap(first))),
                  static_cast<int>(e.num(item::tosMap(first + 1))), static_cast<int>(e.num(item::tosMap(first + 2))),
                  static_cast<int>(e.num(item::tosMap(first + 3))));
    }
}

// The VLAN ids (1-4093) of the entries in use whose membership word has the bit.
std::string vlanList(KswExport& e, const std::vector<VlanEntry>& vlans, uint32_t bit) {
    // Entries whose id falls outside 1-4093 are left out, even when their membership bit is set.
    std::vector<int> ids;
    for (const VlanEntry& v : vlans)
        if (v.id() >= 1 && v.id() <= 4093 && (e.num(item::vlanMembers(v.index)) & bit)) ids.push_back(v.id());
    return joinNumbers(ids);
}

void vlanSection(KswExport& e) {
    e.banner({"# 802.1Q VLAN -- Setup Virtual LAN by IEEE standard 802.1Q                  #"},
             {"# 802.1Q VLAN                                     #", "# Setup Virtual LAN by IEEE standard 802.1Q       #"});
    e.numberKey("D_CONF_VLAN_SYS_VID", item::ManagementVlan, {"1 - 4094"});
    e.docKey("VLANTypeN", "VLAN Port Type", {"1 : Access", "0 : Trunk"});
    e.docKey("VLANPvidN", "VLAN PVID", {"1 - 4094"});
    e.docKey("FixVidN", "Fixed VID", {"VLAN ids 1 - 4094 joined by ','"});
    e.docKey("FrbVidN", "Forbiden VID", {"VLAN ids 1 - 4094 joined by ','"});
    // The VLANs in use are gathered once and reused for every port's fixed and forbidden lists.
    const std::vector<VlanEntry> vlans = vlansInUse(e.row, e.block);
    for (int p = 1; p <= e.ports(); ++p) {
        // Each port owns four bits of the membership word, and bits 2 and 3 of its nibble mark
        // fixed and forbidden. For example, port 3 has shift 8, so it tests 0x400 for fixed and
        // 0x800 for forbidden.
        const uint32_t shift = 4u * static_cast<uint32_t>(p - 1);
        e.out.put("# [Port %d]\n", p);
        e.out.put("VLANType%d\t\t%d\n", p, static_cast<int>(e.num(item::vlanType(p))));
        e.out.put("VLANPvid%d\t\t%d\n", p, static_cast<int>(e.num(item::vlanPvid(p))));
        e.out.put("FixVid%d\t\t%s\n", p, vlanList(e, vlans, 0x4u << shift).c_str());
        e.out.put("FrbVid%d\t\t%s\n\n", p, vlanList(e, vlans, 0x8u << shift).c_str());
    }
}

// Port numbers 1-12 of the bits 0-11 of a member word.
std::string portNumbers(uint32_t bits) {
    std::vector<int> ports;
    // Bits above 11 are ignored. For example, 0x301 gives ports 1, 9 and 10.
    for (int p = 0; p < 12; ++p)
        if (bits & (1u << p)) ports.push_back(p + 1);
    return joinNumbers(ports);
}

void multicastSection(KswExport& e) {
    e.banner({"# Multicast Filtering -- Enable the multicast filtering capability          #"},
             {"# Multicast Filtering                             #", "# Enable the multicast filtering capability       #"});
    e.banner({"# IGMP Snooping #"}, {"# IGMP Snooping                                   #"});
    e.numberKey("D_CONF_IGMPSNOOP_ENABLE", item::IgmpEnable, kDisableEnable);
    e.doc("D_CONF_IGMPSNOOP_QUERY_PERIDO", {"20 - 600 seconds"});
    e.numberLine("QUERY_PERIOD", "\t\t", e.num(item::IgmpQueryPeriod));
    e.docKey("IGMPSNOOP", "IGMP List: VLAN id, IGMP snooping (0/1), querier (0/1), static router ports",
             {"router ports 1-8 : Port 1 - Port 8, 9-12 : Trk1 - Trk4"});
    e.out.text("# begin-of-list\n");
    // The trunk check applies only on row 1.
    const bool trunking = e.row1() && e.anyTrunk();
    const int managementVlan = static_cast<int>(e.num(item::ManagementVlan));
    for (const VlanEntry& v : vlansInUse(e.row, e.block)) {
        const int snoop = (v.word & item::kVlanSnooping) ? 1 : 0;
        const int querier = (v.word & item::kVlanQuerier) ? 1 : 0;
        // Row 0 separates the fields with spaces. Row 1 uses tabs, and when any trunk is set it
        // writes "---" instead of the id of the management VLAN.
        if (!e.row1())
            e.out.put("IGMPSNOOP %d %d %d ", v.id(), snoop, querier);
        else if (trunking && v.id() == managementVlan)
            e.out.put("IGMPSNOOP\t%s\t%d\t%d\t", "---", snoop, querier);
        else
            e.out.put("IGMPSNOOP\t%d\t%d\t%d\t", v.id(), snoop, querier);
        // The static router ports end each record, as port numbers 1-12.
        e.out.put("%s\n", portNumbers(e.num(item::vlanRouters(v.index))).c_str());
    }
    e.out.text("# end-of-list\n");
    e.banner({"# Add Static Multicast MAC #"}, {"# Add Static Multicast MAC                        #"});
    e.docKey("MMAC", "Static Multicast MAC: address, member ports joined by ','", kPorts12);
    e.out.text("# begin-of-list\n");
    for (const MacRecord& r : multicastRecords(e.row, e.block))
        e.out.put("MMAC %s %s\n", r.address.c_str(), portNumbers(e.num(item::multicastMembers(r.index))).c_str());
    e.out.text("# end-of-list\n");
}

void rateSection(KswExport& e) {
    e.banner({"# Rate Limiting -- Setup the egress/ingress rate of packets                 #"},
             {"# Rate Limiting                                   #", "# Setup the egress/ingress rate of packets        #"});
    const Legend rates = {"NL : Not limited", "128K, 256K, 512K, 1M, 2M, 4M, 8M"};
    e.banner({"# Ingress #"}, {"# Ingress                                         #"});
    e.docKey("RLI_portN", "INGRESS Rate Limit: policy, low-queue rate, then 0/1 to double it for the normal, "
                          "medium and high queues",
             {"policy 0 : Limit all", "policy 1 : Broadcast, multicast and flooded unicast",
              "policy 2 : Broadcast and multicast", "policy 3 : Broadcast only",
              "rate NL : Not limited, or 128K, 256K, 512K, 1M, 2M, 4M, 8M"});
    e.out.text("# ex: RLI_port1 2 512K 0 0 1\n\n");
    for (int p = 1; p <= e.ports(); ++p) {
        // Bits 0, 1 and 2 of the doubling word become the three trailing 0/1 flags for the normal,
        // medium and high queues. For example, a value of 4 writes "0 0 1".
        const uint32_t doubling = e.num(item::ingressDoubling(p));
        e.out.put("RLI_port%d\t%d %s %d %d %d\n", p, static_cast<int>(e.num(item::ingressPolicy(p))),
                  std::string(rateName(static_cast<int>(e.num(item::ingressRate(p))))).c_str(),
                  static_cast<int>(doubling & 1), static_cast<int>((doubling >> 1) & 1),
                  static_cast<int>((doubling >> 2) & 1));
    }
    e.banner({"# Egress #"}, {"# Egress                                          #"});
    e.docKey("RLE_portN", "Engress Rate Limit", rates);
    for (int p = 1; p <= e.ports(); ++p)
        e.out.put("RLE_port%d\t%s\n", p, std::string(rateName(static_cast<int>(e.num(item::egressRate(p))))).c_str());
}

void unicastList(KswExport& e) {
    e.docKey("UMAC", "Static unicast MAC: address, port (1-8), priority (0-3)");
    e.out.text("# begin-of-list\n");
    for (const MacRecord& r : unicastRecords(e.row, e.block))
        e.out.put("UMAC %s %d %d\n", r.address.c_str(), static_cast<int>(e.num(item::unicastPort(r.index))) + 1,
                  static_cast<int>(e.num(item::unicastPriority(r.index))));
    e.out.text("# end-of-list\n");
}

void portLockKeys(KswExport& e) {
    // Row 1 documents all lock keys once in bracketed form. Row 0 documents each port through
    // D_CONF_PORT_LOCK with the port number appended.
    if (e.row1()) e.docKey("LockPortN", "Port Lock", {"0 : Unlock", "1 : Lock (needs a UMAC record of the port)"});
    for (int p = 1; p <= e.ports(); ++p) {
        if (!e.row1()) e.doc(("D_CONF_PORT_LOCK" + std::to_string(p)).c_str());
        e.out.put("LockPort%d\t\t%d\n\n", p, static_cast<int>(e.num(item::portLock(p))));
    }
}

void portLockSection(KswExport& e) {
    // The two rows write the unicast list and the port lock keys in opposite order.
    if (e.row1()) {
        e.box(51, {"# Add Static unicast MAC                          #"});
        unicastList(e);
        e.box(51, {"# Port Lock                                       #", "# Lock ports to prevent the intruder              #"});
        portLockKeys(e);
    } else {
        e.box(77, {"# Port Lock -- Lock ports to prevent the intruder                           #"});
        e.box(13, {"# Port Lock #"});
        portLockKeys(e);
        e.box(28, {"# Add Static unicast MAC   #"});
        unicastList(e);
    }
}

void warningSection(KswExport& e) {
    if (e.row1()) {
        e.box(51, {"# Auto Warnning Setting                           #", "#    - Email Warnning Setting                     #",
                   "#    - Relay Warnning Setting                     #"});
        e.box(51, {"# Email Warnning Setting                          #"});
        e.box(51, {"# Email Information Setting                       #"});
    } else {
        e.box(35, {"# Auto Warnning Setting           #", "#    - Email Warnning Setting     #",
                   "#    - Relay Warnning Setting     #"});
        e.box(26, {"# Email Warnning Setting #"});
    }
    e.textKey("D_CONF_ETH_WARN_SMTPSrv", item::MailServer);
    e.textKey("D_CONF_ETH_WARN_SMTP_UNAME", item::SmtpAccount);
    e.textKey("D_CONF_ETH_WARN_SMTP_PASSWD", item::SmtpPassword);
    for (int k = 1; k <= 4; ++k)
        e.textKey(("D_CONF_ETH_WARN_TO" + std::to_string(k)).c_str(), item::emailAddress(k));
    if (e.row1()) e.box(51, {"# Email Alarm Events Setting                      #"});
    e.doc("D_CONF_ETH_WARN_SFLAG508",
          {"0001 : Cold start", "0002 : Warm start", "0004 : Configuration change", "0008 : Power on->off",
           "0010 : Power off->on", "0020 : Authentication failure", "0040 : Redundancy topology change",
           "0200 : DI 1 on->off", "0400 : DI 1 off->on", "0800 : DI 2 on->off", "1000 : DI 2 off->on"});
    // The system event mask is written as at least four hex digits.
    e.out.put("SystemEvents\t\t%04lx\n\n", static_cast<unsigned long>(e.num(item::SystemEvents)));
    e.docKey("PortEvents_N", "PortEvents(Hex.)", {"bit 0 : Link on", "bit 1 : Link off", "bit 2 : Traffic overload"});
    e.docKey("Traffic-ThresholdN", "Threshold", {"0 - 100 %"});
    e.docKey("Traffic-DurationN", "Duration", {"1 - 300 seconds"});
    for (int p = 1; p <= e.ports(); ++p) {
        // Port event masks are written as two hex digits. Thresholds carry a '%' and durations a "
        // sec" suffix.
        e.out.put("PortEvents_%d\t\t%02x\n", p, static_cast<unsigned>(e.num(item::emailPortEvents(p))));
        e.out.put("Traffic-Threshold%d\t%d%%\n", p, static_cast<int>(e.num(item::emailThreshold(p))));
        e.out.put("Traffic-Duration%d\t%d sec\n\n", p, static_cast<int>(e.num(item::emailDuration(p))));
    }
    if (e.row1()) {
        e.box(51, {"# Relay Warnning Setting                          #"});
        e.box(51, {"# System Events                                   #"});
    } else {
        e.box(27, {"# Relay Warnning Setting  #"});
    }
    e.numberKey("D_CONF_RELAY_SFLAG_NORMAL1", item::relayOverride(1), kDisableEnable);
    e.numberKey("D_CONF_RELAY_SFLAG_NORMAL2", item::relayOverride(2), kDisableEnable);
    e.numberKey("D_CONF_ETH_RELAY_SFLAG_POWER1", item::relayPower(1), kRelayChoice);
    e.numberKey("D_CONF_ETH_RELAY_SFLAG_POWER2", item::relayPower(2), kRelayChoice);
    const char* di[] = {"D_CONF_RELAY_SFLAG_DI1_ON2OFF", "D_CONF_RELAY_SFLAG_DI1_OFF2ON", "D_CONF_RELAY_SFLAG_DI2_ON2OFF",
                        "D_CONF_RELAY_SFLAG_DI2_OFF2ON"};
    // The di array lists the four digital input settings in the same order as relayDi 1-4.
    for (int k = 1; k <= 4; ++k) e.numberKey(di[k - 1], item::relayDi(k), kRelayChoice);
    if (e.row1()) e.box(51, {"# Port Events                                     #"});
    e.docKey("PortLink_N", "Port Link Events",
             {"0 : Disable", "1 : On (relay 1)", "2 : On (relay 2)", "3 : Off (relay 1)", "4 : Off (relay 2)"});
    e.docKey("PortTraf_N", "Port Overload Events", kRelayChoice);
    e.docKey("Traffic_Threshold_N", "Port Overload Events", {"0 - 100 %"});
    e.docKey("Traffic_Duration_N", "Duration", {"1 - 300 seconds"});
    for (int p = 1; p <= e.ports(); ++p) {
        // PortLink is written with %x, which matches decimal for its values 0-4.
        e.out.put("PortLink_%d\t\t%x\n", p, static_cast<unsigned>(e.num(item::relayLink(p))));
        e.out.put("PortTraf_%d\t\t%d\n", p, static_cast<int>(e.num(item::relayTraffic(p))));
        e.out.put("Traffic_Threshold_%d\t%d%%\n", p, static_cast<int>(e.num(item::relayThreshold(p))));
        e.out.put("Traffic_Duration_%d\t%d sec\n\n", p, static_cast<int>(e.num(item::relayDuration(p))));
    }
}

void lastSections(KswExport& e) {
    if (e.row1())
        e.box(51, {"# Setup Line-Swap fast recovery                   #"});
    else
        e.box(33, {"# Setup Line-Swap fast recovery #"});
    e.numberKey("D_CONF_ETH_FLAG_FASTRECOVERY", item::FastRecovery, kDisableEnable);
    if (e.row1())
        e.box(51, {"# Setup Set device IP                             #", "# The function is used to automatically assign IP #",
                   "# address to connected devices that are equipped  #", "# with 'DHCP-Client' or 'RARP'protocol.           #"});
    else
        e.box(60, {"# Setup Set device IP                                      #", "# The 'Set device IP' function is used to automatically    #",
                   "# assign IP address to connected devices that are equipped #", "# with 'DHCP-Client' or 'RARP'protocol.                    #"});
    e.doc("D_CONF_ETH_PCFG_DEVIP1", {"xxx.xxx.xxx.xxx, no value : not set", "Device1_IP - Device8_IP : Port 1 - Port 8"});
    // Row 1 writes Device1_IP to Device12_IP, and row 0 writes Device1_IP to Device8_IP. Only the
    // last line is followed by an empty line.
    const int last = e.stpPorts();
    for (int p = 1; p <= last; ++p) {
        const uint32_t ip = e.num(item::deviceIp(p));
        // An address of 0 is written as a bare key.
        e.out.put("Device%d_IP\t%s\n%s", p, ip == 0 ? "" : formatIp(ip).c_str(), p == last ? "\n" : "");
    }
    e.box(52, {"# Setup Mirror Port                                #", "# Mirror port and Mirrored port can't set the same.#"});
    e.numberKey("D_CONF_ETH_MIRROR_PORT", item::MirrorPort, {"0 : Not used", "1 - 8 : Port 1 - Port 8"});
    e.numberKey("D_CONF_ETH_TARGET_PORT", item::MirroredPort, {"0 : Not used", "1 - 8 : Port 1 - Port 8"});
    e.numberKey("D_CONF_ETH_MIRROR_DIR", item::WatchDirection, {"1 : Output", "2 : Both directions"});
}

}  // namespace

// Writes every section in a fixed order into one stream. The row decides inside each section which
// boxes, keys and legends appear.
void exportKswSections(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                       std::span<const uint8_t> block) {
    KswExport e{out, row, device, block};
    systemSection(e);
    accessibleIpSection(e);
    portSection(e);
    networkSection(e);
    trunkAndSnmpSections(e);
    timeSection(e);
    redundancySection(e);
    qosSection(e);
    vlanSection(e);
    multicastSection(e);
    rateSection(e);
    portLockSection(e);
    warningSection(e);
    lastSections(e);
}

}  // namespace ksw
