/*
 * Builds the table that ties each internal setting name to its value type, the key a configuration
 * file uses and the caption written above it. buildTable calls seven adders in a fixed order and
 * each appends its rows, so a row's index follows from that order. The row ranges named above each
 * adder hold only while that order is kept. A map from setting name to row, built once on first
 * use, serves findConfigKey, keyOf and captionOf, while ksw726PortName stands apart and turns a
 * port index into a printed name.
 */
#include "config/key_table.h"

#include <unordered_map>
#include <vector>

#include "common/format.h"

namespace ksw {
namespace {

using Rows = std::vector<ConfigKeyEntry>;

std::string num(int n) { return std::to_string(n); }

// Fields go in the entry's declared order: type, setting name, file key, caption.
void add(Rows& rows, std::string type, std::string setting, std::string key, std::string caption) {
    rows.push_back({std::move(type), std::move(setting), std::move(key), std::move(caption)});
}

// One row per member of a numbered range: `setting` and `key` get the number where their
// "#" stands.
void range(Rows& rows, int first, int last, const std::string& type, const std::string& setting,
           const std::string& key, const std::string& caption) {
    // Only the first '#' is replaced; a pattern without one yields the same text for every number.
    auto fill = [](const std::string& pattern, int n) {
        std::string out = pattern;
        if (auto at = out.find('#'); at != std::string::npos) out.replace(at, 1, num(n));
        return out;
    };
    // The caption is copied unchanged; e.g. pattern "D_CONF_ETH_SPAN_PORT#_EN" with n = 3 gives
    // "D_CONF_ETH_SPAN_PORT3_EN".
    for (int n = first; n <= last; ++n) add(rows, type, fill(setting, n), fill(key, n), caption);
}

// Rows 0-29: identity, network and system settings, mirror port.
void addSystemRows(Rows& r) {
    add(r, "uchar", "D_CONF_ETH_NAME", "ServerName", "[Server Name]");
    add(r, "uchar", "D_CONF_ETH_NAME508", "SwitchName", "[Switch Name]");
    // These three rows carry the text "NULL", not an empty string, as key and caption.
    add(r, "ulong", "D_CONF_ETH_MARK", "NULL", "NULL");
    add(r, "ushort", "D_CONF_ETH_SUM1", "NULL", "NULL");
    add(r, "ushort", "D_CONF_ETH_LEN1", "NULL", "NULL");
    add(r, "ulong", "D_CONF_ETH_IPADDR", "IPAddress", "[IP Address]");
    add(r, "ulong", "D_CONF_ETH_IPMASK", "Netmask", "[Subnet Mask]");
    add(r, "ulong", "D_CONF_ETH_GATEWAY", "Gateway", "[Default Gateway]");
    add(r, "ulong", "D_CONF_ETH_FLAG_DHCP", "DHCP", "[DHCP]");
    add(r, "ulong", "D_CONF_ETH_FLAG_AUTOIP", "AUTOIP", "[Auto IP Configuration]");
    add(r, "ulong", "D_CONF_ETH_FLAG_FASTRECOVERY", "FASTRECOVERY", "[Line-Swap fast recovery]");
    add(r, "ulong", "D_CONF_ETH_FLAG_HIDE", "HidePicture", "[Hide Web Picture]");
    add(r, "ulong", "D_CONF_ETH_FLAG_WEB", "WebConfig", "[Web Configuration]");
    // The 508 variants share their file key with the plain setting, as DHCPS does with FLAG_DHCP
    // (DHCP); their setting names differ, so the index still keeps them apart.
    add(r, "ulong", "D_CONF_ETH_FLAG_WEB508", "WebConfig", "[Web Configuration]");
    add(r, "ulong", "D_CONF_ETH_FLAG_TELNET", "TelnetConsole", "[Telnet Console]");
    add(r, "ulong", "D_CONF_ETH_FLAG_TELNET508", "TelnetConsole", "[Telnet Console]");
    add(r, "ulong", "D_CONF_ETH_DNSSIP", "DNSIP", "[DNS Server IP Address]");
    add(r, "ulong", "D_CONF_ETH_DNSSIP1", "DNSIP1", "[DNS Server IP Address]");
    add(r, "char", "D_CONF_ETH_DHCPS", "DHCP", "[DHCP IP]");
    add(r, "char", "D_CONF_ETH_USERNAME", "Username", "[Server username]");
    add(r, "char", "D_CONF_ETH_PASSWORD", "Password", "[Server password]");
    add(r, "char", "D_CONF_ETH_SYSNAME", "SysName", "[Server SysName]");
    // LOCATION_OLD, LOCATION and LOCATION508 all write the key Location; a lookup by key alone
    // could not tell them apart.
    add(r, "char", "D_CONF_ETH_LOCATION_OLD", "Location", "[Server Location]");
    add(r, "char", "D_CONF_ETH_SYSDESCR", "SysDescr", "[Server Description]");
    add(r, "char", "D_CONF_ETH_SYSDESCR508", "SysDescr", "[Switch Description]");
    add(r, "char", "D_CONF_ETH_CONTACT", "Contact", "[Maintainer Contact Info]");
    add(r, "char", "D_CONF_ETH_CONTACT508", "Contact", "[Maintainer Contact Info]");
    add(r, "uchar", "D_CONF_ETH_MIRROR_PORT", "MirrorPort", "[Mirror Port]");
    add(r, "uchar", "D_CONF_ETH_TARGET_PORT", "MirroredPort", "[Mirrored Port]");
    add(r, "uchar", "D_CONF_ETH_MIRROR_DIR", "WatchDirection", "[Watch Direction]");
}

// Rows 30-89: seven settings per port 1-8, then the Set-device-IP addresses of the trunks.
void addPortRows(Rows& r) {
    // Per port n the seven rows run Enable, MDIFlag, Speed, FDX, Group, Device IP, Priority, so
    // port 1 takes rows 30-36 and port 8 rows 79-85.
    for (int n = 1; n <= 8; ++n) {
        const std::string p = "Port" + num(n);
        add(r, "uchar", "D_CONF_ETH_PCFG_DISABLE" + num(n), p + "_Enable", "[Port Enable]");
        add(r, "uchar", "D_CONF_ETH_PCFG_FLAG" + num(n), p + "_MDIFlag", "[ProtMDIFlag]");
        add(r, "uchar", "D_CONF_ETH_PCFG_SPEED" + num(n), p + "_Speed", "[PortSpeed]");
        add(r, "uchar", "D_CONF_ETH_PCFG_FDX" + num(n), p + "_FDX", "[PortFDX]");
        add(r, "uchar", "D_CONF_ETH_PCFG_GROUP" + num(n), p + "_Group", "[PortGroup(Hex.)]");
        // The address row's key is DeviceN_IP rather than a PortN_ key, e.g. Device5_IP for port
        // 5.
        add(r, "ulong", "D_CONF_ETH_PCFG_DEVIP" + num(n), "Device" + num(n) + "_IP", "[Desired IP]");
        add(r, "uchar", "D_CONF_ETH_PCFG_PRIORITY" + num(n), p + "_Priority", "[Priority]");
    }
    // The trunks 9-12 have only this address row: rows 86-89.
    range(r, 9, 12, "ulong", "D_CONF_ETH_PCFG_DEVIP#", "Device#_IP", "[Desired IP]");
}

// Rows 90-120: e-mail warning.
void addEmailRows(Rows& r) {
    add(r, "char", "D_CONF_ETH_WARN_MAILS", "MailServer", "[MailServer]");
    // ordinals[k - 1] maps k = 1..4 onto the words; e.g. k = 2 gives key "2nd_e-mail_address" and
    // caption "[2nd_e-mail_address]".
    const char* const ordinals[] = {"1st", "2nd", "3rd", "4th"};
    for (int k = 1; k <= 4; ++k) {
        const std::string key = std::string(ordinals[k - 1]) + "_e-mail_address";
        add(r, "char", "D_CONF_ETH_WARN_TO" + num(k), key, "[" + key + "]");
    }
    add(r, "ulong", "D_CONF_ETH_WARN_SFLAG", "ServerEvents", "[Server Events(Hex.)]");
    // The plain and 508 event words use different keys, ServerEvents and SystemEvents.
    add(r, "ulong", "D_CONF_ETH_WARN_SFLAG508", "SystemEvents", "[System Events(Hex.)]");
    // Three ranges of eight per-port rows give rows 97-120: events, duration, threshold.
    range(r, 1, 8, "uchar", "D_CONF_ETH_WARN_PFLAG#", "PortEvents_#", "[PortEvents(Hex.)]");
    range(r, 1, 8, "ulong", "D_CONF_ETH_WARN_PLOADTIME#", "Traffic-Duration#", "[Duration]");
    range(r, 1, 8, "ulong", "D_CONF_ETH_WARN_PLOAD#", "Traffic-Threshold#", "[Threshold]");
}

// Rows 121-161: spanning tree per port and trunk, bridge times, redundancy flag.
void addSpanningTreeRows(Rows& r) {
    range(r, 1, 8, "uchar", "D_CONF_ETH_SPAN_PORT#_EN", "STP_EN#", "[Enable STP]");
    // Trunks t = 1..4 are numbered on from the ports, e.g. t = 2 gives D_CONF_ETH_SPAN_TRK2_EN
    // with key STP_EN10.
    for (int t = 1; t <= 4; ++t)
        add(r, "uchar", "D_CONF_ETH_SPAN_TRK" + num(t) + "_EN", "STP_EN" + num(8 + t), "[Enable STP]");
    range(r, 1, 8, "uchar", "D_CONF_ETH_SPAN_PORT#_ID", "Port_ID#", "[Port ID]");
    for (int t = 1; t <= 4; ++t)
        add(r, "uchar", "D_CONF_ETH_SPAN_TRK" + num(t) + "_ID", "Port_ID" + num(8 + t), "[Port ID]");
    range(r, 1, 8, "ushort", "D_CONF_ETH_SPAN_PATH#_COST", "PortCost#", "[Port Cost]");
    for (int t = 1; t <= 4; ++t)
        add(r, "ushort", "D_CONF_ETH_SPAN_TRK" + num(t) + "_COST", "PortCost" + num(8 + t), "[Port Cost]");
    // Rows 157-160 follow the three twelve-row blocks from row 121; the redundancy flag takes row
    // 161.
    add(r, "ushort", "D_CONF_ETH_SPAN_HELLO_TIME", "HelloTime", "[Hello Time]");
    add(r, "ushort", "D_CONF_ETH_SPAN_MAX_AGE", "MaxAge", "[Max Age]");
    add(r, "ushort", "D_CONF_ETH_SPAN_FD_DELAY", "Forwarding", "[Forwarding Delay]");
    add(r, "ushort", "D_CONF_ETH_SPAN_BRIDGE_ID", "BridgeId", "[Bridge Id]");
    add(r, "ulong", "D_CONF_ETH_SPAN_REDUN", "QuickSetup", "[Redundant Flag]");
}

// Rows 162-211: SMTP, ring redundancy, relay warning of the LX6008, locations, passwords,
// ring and coupling ports.
void addSmtpRelayRows(Rows& r) {
    add(r, "char", "D_CONF_ETH_WARN_SMTP_UNAME", "SMTPAccount", "[SMTP Account]");
    add(r, "char", "D_CONF_ETH_WARN_SMTP_PASSWD", "SMTPPassword", "[SMTP Password]");
    add(r, "char", "D_CONF_ETH_WARN_SMTPSrv", "SMTPServer", "[SMTPServer]");
    // Ring settings sit between the SMTP and relay rows; D_CONF_ETH_REDUN_PROTOCOL has type char
    // while the D_CONF_ETH508 protocol row further down is ulong.
    add(r, "char", "D_CONF_ETH_REDUN_PROTOCOL", "WhichRedundant", "[Redundancy Protocol]");
    add(r, "char", "D_CONF_ETH_REDUN_MASTER", "IsMaster", "[Set to be Master]");
    add(r, "char", "D_CONF_ETH_REDUN_COUPLING", "Coupling", "[Redundant Ring Coupling]");
    add(r, "ulong", "D_CONF_ETH_RELAY_SFLAG_NORMAL", "Override_Relay_Warning_Settings",
        "[Override Relay Warning Settings]");
    add(r, "ulong", "D_CONF_ETH_RELAY_SFLAG_POWER1", "Power_Input_1_failure(On->Off)", "[Power Events]");
    add(r, "ulong", "D_CONF_ETH_RELAY_SFLAG_POWER2", "Power_Input_2_failure(On->Off)", "[Power Events]");
    range(r, 1, 8, "uchar", "D_CONF_ETH_RELAY_PFLAG_LINK#", "PortLink_#", "[Port Link Events]");
    range(r, 1, 8, "uchar", "D_CONF_ETH_RELAY_PFLAG_TRAF#", "PortTraf_#", "[Port Overload Events]");
    range(r, 1, 8, "ulong", "D_CONF_ETH_RELAY_PLOAD#", "Traffic_Threshold_#", "[Port Overload Events]");
    range(r, 1, 8, "ulong", "D_CONF_ETH_RELAY_PLOADTIME#", "Traffic_Duration_#", "");
    add(r, "char", "D_CONF_ETH_LOCATION", "Location", "[Server Location]");
    add(r, "char", "D_CONF_ETH_LOCATION508", "Location", "[Switch Location]");
    add(r, "char", "D_CONF_ETH_USERPWD", "UserPassword", "[User Password]");
    add(r, "char", "D_CONF_ETH_ADMINPWD", "AdminPassword", "[Admin Password]");
    add(r, "uchar", "D_CONF_ETH_REDUN_PORT1", "RapidLoopPort1", "[1st Redundant port]");
    add(r, "uchar", "D_CONF_ETH_REDUN_PORT2", "RapidLoopPort2", "[2nd Redundant port]");
    add(r, "ulong", "D_CONF_ETH508_REDUN_PROTOCOL", "RedundantProtol", "[Redundancy Protocol]");
    add(r, "uchar", "D_CONF_ETH_REDUN_CPL_PORT", "CouplingPort", "[Coupling Port]");
    add(r, "uchar", "D_CONF_ETH_REDUN_CPL_CTRLPORT", "ControlPort", "[Coupling Control Port]");
}

// Rows 212-308: QoS, VLAN, port lock, rate limits, relay of the KSW rows, IGMP query, RSTP.
void addQosVlanRows(Rows& r) {
    add(r, "uchar", "D_CONF_QOS_SCHEDULE", "QosMechanism", "[QOS Mechanism]");
    range(r, 1, 8, "uchar", "D_CONF_QOS_INSPECT#_TOS", "QosInspectTos#", "[Inspect TOS]");
    range(r, 1, 8, "uchar", "D_CONF_QOS_INSPECT#_COS", "QosInspectCos#", "[Inspect COS]");
    range(r, 1, 8, "uchar", "D_CONF_QOS_PRIORITY#", "QosPortPriority#", "[Default Port Priority]");
    // CosMap runs 0-7 rather than 1-8, giving CosMap0 to CosMap7.
    range(r, 0, 7, "uchar", "D_CONF_COSMAP#", "CosMap#", "[CoS Mapping]");
    for (int n = 1; n <= 8; ++n) {
        // Ports 1-3 get uchar for VLAN type and PVID, ports 4-8 ushort; the VID lists are char for
        // every port.
        const std::string type = n <= 3 ? "uchar" : "ushort";
        add(r, type, "D_CONF_VLAN_TYPE" + num(n), "VLANType" + num(n), "[VLAN Port Type]");
        add(r, type, "D_CONF_VLAN_PVID" + num(n), "VLANPvid" + num(n), "[VLAN PVID]");
        add(r, "char", "D_CONF_VLAN_FIXVID" + num(n), "FixVid" + num(n), "[Fixed VID]");
        add(r, "char", "D_CONF_VLAN_FRBVID" + num(n), "FrbVid" + num(n), "[Forbiden VID]");
    }
    range(r, 1, 8, "uchar", "D_CONF_PORT_LOCK#", "LockPort#", "[Port Lock]");
    range(r, 1, 8, "char", "D_CONF_RATE_LIMIT_ENGRESS_RATE#", "RLE_port#", "[Engress Rate Limit]");
    range(r, 1, 2, "ulong", "D_CONF_RELAY_SFLAG_NORMAL#", "Relay#Override", "[Override Relay Warning Setting]");
    add(r, "ulong", "D_CONF_RELAY_SFLAG_DI1_ON2OFF", "RW_DI1_N2F", "[DI 1(On->Off)]");
    add(r, "ulong", "D_CONF_RELAY_SFLAG_DI1_OFF2ON", "RW_DI1_F2N", "[DI 1(Off->On)]");
    add(r, "ulong", "D_CONF_RELAY_SFLAG_DI2_ON2OFF", "RW_DI2_N2F", "[DI 2(On->Off)]");
    add(r, "ulong", "D_CONF_RELAY_SFLAG_DI2_OFF2ON", "RW_DI2_F2N", "[DI 2(Off->On)]");
    add(r, "ulong", "D_CONF_IGMPSNOOP_QUERY_PERIDO", "QUERY_PERIOD", "[Period of Proxy Query]");
    add(r, "uchar", "D_CONF_ETH_RSTP_VERSION", "RSTP_ForceVer", "[RSTP Force Version]");
    // The ingress rows come last in this area, after the RSTP row, ending at row 308.
    range(r, 1, 8, "uchar", "D_CONF_RATE_LIMIT_INGRESS_P#", "RLI_port#", "[INGRESS Rate Limit]");
}

// Rows 309-365: accessible IP list, SNMP, time, IGMP, ToS map, list records, trunking.
void addAccessSnmpRows(Rows& r) {
    add(r, "ulong", "D_CONF_GRANTIP_INUSED", "Enable_AccessIp", "[Enable the Accessible IP list]");
    // Only index 1's caption puts a space in "Accessible IP"; indexes 2-10 read "[AccessibleIP
    // Index n]".
    for (int i = 1; i <= 10; ++i)
        add(r, "char", "D_CONF_GRANTIP_IP" + num(i), "AccessIp" + num(i),
            i == 1 ? "[Accessible IP Index 1]" : "[AccessibleIP Index " + num(i) + "]");
    // All eleven SNMP rows share the caption "[SNMP]", so the key is what tells them apart.
    add(r, "uchar", "D_CONF_SNMP_VERSION", "SNMPVERSION", "[SNMP]");
    add(r, "char", "D_CONF_SNMP_V1V2CROCOMM", "V1_V2c_RCommunity", "[SNMP]");
    add(r, "char", "D_CONF_SNMP_V1V2CRWCOMM", "V1_V2c_RWCommunity", "[SNMP]");
    add(r, "uchar", "D_CONF_SNMP_V3AAUTHTYPE", "Admin_AuthType", "[SNMP]");
    add(r, "char", "D_CONF_SNMP_V3ADATAENCR", "Admin_DataEncryption", "[SNMP]");
    add(r, "uchar", "D_CONF_SNMP_V3UAUTHTYPE", "User_AuthType", "[SNMP]");
    add(r, "char", "D_CONF_SNMP_V3UDATAENCR", "User_DataEncryption", "[SNMP]");
    add(r, "char", "D_CONF_SNMP_TRAPSERVER", "TRAP", "[SNMP]");
    add(r, "char", "D_CONF_SNMP_TRAPCOMM", "TRAP_Community", "[SNMP]");
    add(r, "uchar", "D_CONF_SNMP_V3AADEE", "Admin_ADEEnable", "[SNMP]");
    add(r, "uchar", "D_CONF_SNMP_V3UADEE", "User_ADEEnable", "[SNMP]");
    // D_CONF_SNMP_TRAPSERVER and D_CONF_ETH_TRAPS both write the key TRAP.
    add(r, "char", "D_CONF_ETH_TRAPS", "TRAP", "[TRAP Server]");
    add(r, "char", "D_CONF_ETH_COMMUNITY", "Community", "[SNMP Community]");
    add(r, "ulong", "D_CONF_ETH_DTIME_PERIOD", "QueryTimePeriod", "[Time Server Query Period]");
    add(r, "uchar", "D_CONF_ETH_DTIME_TZONE", "TimeZone", "[Time Zone]");
    add(r, "char", "D_CONF_ETH_DTIME_SRV1", "1stTimeSrv", "[1st Time Server IP/Name]");
    add(r, "char", "D_CONF_ETH_DTIME_SRV2", "2ndTimeSrv", "[2nd Time Server IP/Name]");
    add(r, "uchar", "D_CONF_IGMPSNOOP_ENABLE", "EnableIGMPSnoop", "[Enable Switch's IGMP Snooping]");
    // c takes 1, 5, ..., 61, sixteen rows; e.g. c = 61 gives D_CONF_TOSMAP_61_64 with key
    // ToSMap61-64.
    for (int c = 1; c <= 61; c += 4)
        add(r, "uchar", formatString("D_CONF_TOSMAP_%d_%d", c, c + 3), formatString("ToSMap%d-%d", c, c + 3),
            "[ToS Map]");
    add(r, "char", "D_CONF_IGMPSNOOP_ENTRY", "IGMPSNOOP", "[IGMP List]");
    add(r, "char", "D_CONF_MULTICAST_ADDR", "MMAC", "[Static Multicast MAC]");
    add(r, "char", "D_CONF_UNICAST_ADDR", "UMAC", "[Static unicast MAC]");
    add(r, "ushort", "D_CONF_VLAN_SYS_VID", "SysVID", "[Management VLAN]");
    // e.g. n = 3 gives key Port3_SetToTrunk and caption "[Port 3]"; these last eight rows are
    // 358-365.
    for (int n = 1; n <= 8; ++n)
        add(r, "ushort", "D_CONF_ETH_PORTTRUNKING_P" + num(n), "Port" + num(n) + "_SetToTrunk", "[Port " + num(n) + "]");
}

Rows buildTable() {
    Rows rows;
    // Reserving up front keeps the vector from reallocating while the 366 rows are appended.
    rows.reserve(kConfigKeyRows);
    addSystemRows(rows);
    addPortRows(rows);
    addEmailRows(rows);
    addSpanningTreeRows(rows);
    addSmtpRelayRows(rows);
    addQosVlanRows(rows);
    addAccessSnmpRows(rows);
    return rows;
}

const Rows& table() {
    // Built once, on the first call, and never changed afterwards, so pointers and views into its
    // rows stay valid.
    static const Rows rows = buildTable();
    return rows;
}

// Built from table(), so the rows exist before any view into them is taken.
const std::unordered_map<std::string_view, const ConfigKeyEntry*>& index() {
    static const auto byName = [] {
        std::unordered_map<std::string_view, const ConfigKeyEntry*> map;
        // The keys are views into the static rows' setting names; emplace keeps the first row if a
        // name were repeated.
        for (const ConfigKeyEntry& row : table()) map.emplace(row.settingName, &row);
        return map;
    }();
    return byName;
}

}  // namespace

// A read-only view over all rows in table order.
std::span<const ConfigKeyEntry> configKeyTable() { return table(); }

// Exact match on setting name; file keys and captions cannot be searched this way.
const ConfigKeyEntry* findConfigKey(std::string_view settingName) {
    auto it = index().find(settingName);
    return it == index().end() ? nullptr : it->second;
}

std::string_view keyOf(std::string_view settingName) {
    const ConfigKeyEntry* row = findConfigKey(settingName);
    // An unknown name gives an empty view, which no row gives since every row has a non-empty key.
    return row ? std::string_view(row->fileKey) : std::string_view();
}

std::string_view captionOf(std::string_view settingName) {
    const ConfigKeyEntry* row = findConfigKey(settingName);
    // Empty both for unknown names and for the Traffic_Duration_n relay rows, whose caption is
    // empty.
    return row ? std::string_view(row->caption) : std::string_view();
}

std::string ksw726PortName(int index) {
    // Indexes run 0 to kKsw726PortNames - 1; any other gives an empty string.
    if (index < 0 || index >= kKsw726PortNames) return {};
    // The first 24 indexes are four ports per group: e.g. index 9 gives 9 / 4 + 1 = 3 and 9 % 4 +
    // 1 = 2, "3-2".
    if (index < 24) return formatString("%d-%d", index / 4 + 1, index % 4 + 1);
    // Indexes 24 and 25 give G-1 and G-2.
    if (index < 26) return formatString("G-%d", index - 23);
    // From index 26 on, trunks count from 1: index 26 gives Trk1.
    return formatString("Trk%d", index - 25);
}

}  // namespace ksw
