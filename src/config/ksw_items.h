#pragma once
// Item ids of the KSW-508/QLB blocks (rows 0 and 1) and the KSW-726 block (row 6) beyond those
// every generation shares (config/generations.h). The ids below 800 follow the one numbering
// of all layouts; the list tables (VLAN entries, static MAC records) and the KSW-726's ports,
// which no other generation holds, take ids from 1000 up.

#include <cstdint>

namespace ksw::item {

constexpr int AccessIpEnable = 190;
constexpr int accessIp(int i) { return 191 + (i - 1); }        // i = 1..10, address
constexpr int accessNetmask(int i) { return 307 + (i - 1); }   // i = 1..10
constexpr int TimeZone = 206;
constexpr int TimeQueryPeriod = 207;
constexpr int TimeServer1 = 208;
constexpr int TimeServer2 = 209;
constexpr int QosMechanism = 210;
constexpr int qosInspectCos(int n) { return 211 + (n - 1); }   // n = 1..8
constexpr int qosPortPriority(int n) { return 219 + (n - 1); }
constexpr int cosMap(int c) { return 227 + c; }                 // c = 0..7
// ToS classes 1..64 (codes 0x00, 0x04, ... 0xFC): 235-242 and 317-372.
constexpr int tosMap(int t) { return t <= 8 ? 235 + (t - 1) : 317 + (t - 9); }
constexpr int portLock(int n) { return 243 + (n - 1); }
constexpr int ingressPolicy(int n) { return 251 + (n - 1); }
constexpr int egressRate(int n) { return 283 + (n - 1); }
constexpr int trunkGroup(int n) { return 291 + (n - 1); }       // 0 none, 1-4 Trk1-Trk4
constexpr int CouplingEnable = 383;
constexpr int CouplingPort = 384;
constexpr int ControlPort = 385;
constexpr int RingPort1 = 386;
constexpr int RingPort2 = 387;
constexpr int qosInspectTos(int n) { return 392 + (n - 1); }
constexpr int vlanType(int n) { return 400 + 4 * (n - 1); }     // 0 trunk, 1 access
constexpr int vlanPvid(int n) { return 401 + 4 * (n - 1); }
constexpr int relayDi(int k) { return 434 + (k - 1); }          // DI1 on->off, DI1 off->on, DI2 ...
constexpr int IgmpQueryPeriod = 440;
constexpr int IgmpEnable = 441;
constexpr int RingMaster = 442;
constexpr int ManagementVlan = 445;
constexpr int WebOn = 447;     // KSW rows: 1 = web configuration on
constexpr int TelnetOn = 448;  // KSW rows: 1 = telnet console on
constexpr int SnmpVersion = 701;
constexpr int SnmpReadCommunity = 702;
constexpr int SnmpWriteCommunity = 703;
constexpr int SnmpAdminAuth = 704;
constexpr int SnmpAdminKey = 705;
constexpr int SnmpUserAuth = 706;
constexpr int SnmpUserKey = 707;
constexpr int SnmpTrapServer = 708;
constexpr int SnmpTrapCommunity = 709;
constexpr int SnmpAdminEncrypt = 710;
constexpr int SnmpUserEncrypt = 711;
constexpr int ingressRate(int n) { return 740 + (n - 1); }      // index into the rate list
constexpr int ingressDoubling(int n) { return 750 + (n - 1); }  // bit 0 normal, 1 medium, 2 high queue

// The VLAN table: 64 entries. The id word holds bit 15 in use, bit 14 IGMP snooping, bit 13
// querier and the VLAN id in bits 0-11.
constexpr int kVlanEntries = 64;
constexpr int vlanWord(int k) { return 1000 + k; }        // k = 0..63
constexpr int vlanMembers(int k) { return 1064 + k; }     // KSW rows: bit 4p+2 fixed, 4p+3 forbidden (p = 0..7)
constexpr int vlanRouters(int k) { return 1128 + k; }     // static router ports: bit p (ports, then trunks)
constexpr int vlanFixed(int k) { return 1192 + k; }       // KSW-726: bit p fixed member
constexpr int vlanForbidden(int k) { return 1256 + k; }   // KSW-726: bit p forbidden
constexpr uint32_t kVlanInUse = 0x8000;
constexpr uint32_t kVlanSnooping = 0x4000;
constexpr uint32_t kVlanQuerier = 0x2000;
constexpr uint32_t kVlanIdMask = 0x0FFF;

// Static multicast and unicast MAC records: 128 each; a record whose address is all zero is free.
constexpr int kMacRecords = 128;
constexpr int multicastMac(int r) { return 1400 + r; }
constexpr int multicastMembers(int r) { return 1528 + r; }  // bit p: port or trunk p (0-based)
constexpr int unicastMac(int r) { return 1656 + r; }
constexpr int unicastPort(int r) { return 1784 + r; }       // 0-based port
constexpr int unicastPriority(int r) { return 1912 + r; }

// KSW-726 only.
constexpr int CfOperation = 2040;
constexpr int CfConfig = 2041;
constexpr int CfFirmware = 2042;
constexpr int ResetPasswordEnable = 2043;
constexpr int IncludeMulticast = 2044;
constexpr int BroadcastStormProtection = 2045;
constexpr int Dot1xReAuth = 2046;
constexpr int Dot1xReAuthPeriod = 2047;
constexpr int Dot1xDatabase = 2048;
constexpr int RadiusServer = 2049;
constexpr int RadiusPort = 2050;
constexpr int RadiusKey = 2051;
constexpr int MonitoredPort = 2052;
constexpr int kDot1xUsers = 8;
constexpr int dot1xUser(int i) { return 2060 + (i - 1); }      // i = 1..8
constexpr int dot1xPassword(int i) { return 2070 + (i - 1); }
constexpr int dot1xDescription(int i) { return 2080 + (i - 1); }
constexpr int kTosGroups = 7;
constexpr int tosInspectGroup(int g) { return 2090 + (g - 1); }  // g = 1..7: modules 1-6, gigabit ports
// Per-port items of the KSW-726, port index p = 0..29 (26 ports, then Trk1-Trk4).
enum class PortField : int {
    Enable, Speed, Fdx, Mdi, TrunkType, TrunkGroup, StpEnable, StpId, StpCost, InspectCos, Priority,
    VlanType, VlanPvid, Gmrp, FilterMode, IngressSet, Dot1x, EmailEvents, EmailThreshold, EmailDuration,
    RelayLink, RelayTraffic, RelayThreshold, RelayDuration, DeviceIp, Count
};
constexpr int ksw726Port(PortField field, int p) { return 3000 + 32 * static_cast<int>(field) + p; }
// The per-port word the importer clears for ports the switch does not report present.
constexpr int portPresence(int p) { return 812 + p; }

}  // namespace ksw::item
