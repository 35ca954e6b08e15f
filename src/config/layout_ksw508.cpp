// Settings-block layouts of the KSW-508/QLB family: row 0 (firmware 0.9.0 to 1.1.0, 8508
// bytes) and row 1 (from 1.1.1, 12364 bytes). Row 1 keeps row 0's offsets for every item it
// holds; it has no header sum and length and no trap server or community items, and adds
// port trunking, the trunks' spanning-tree and device-IP settings and SNMP version 3 above
// row 0's 8508 bytes.
//
// Map of the common part (rows 0, 1 and, for the system items, the KSW-726):
//     0- 35  header, network addresses, flag word          76- 91  user password
//    36- 75  trap server (row 0)                          192-223  community (row 0)
//   224-427  name, location (81), description, contact
//   432-515  accessible IP list: enable, then 10 address/netmask pairs
//   520-607  time zone, query period, two time servers
//   608-719  QoS, CoS and ToS maps, VLAN and IGMP globals, redundancy, relay flags
//   768-3327 the VLAN table: 64 entries of 40 bytes
//  3444-3446 mirror port, mirrored port, watch direction
//  3448-4263 the port records: 68 bytes per port 1-8, then trunks Trk1-Trk4 (row 1)
//  4996-5331 mail server, e-mail addresses, SMTP account and password
//  5336-7383 static multicast (8 bytes each) and unicast (8 bytes each) MAC records, 128 of each

#include "config/block_layout.h"
#include "config/generations.h"
#include "config/ksw_items.h"

namespace ksw {
namespace {

constexpr uint32_t kFlagWord = 24;  // bit 0 DHCP, 1 BOOTP, 2 fast recovery, 4 web off, 5 telnet off
constexpr uint32_t kPort1 = 3448;   // 68 bytes per port
constexpr uint32_t kPortStep = 68;
constexpr uint32_t kVlanTable = 768;
constexpr uint32_t kVlanStep = 40;
constexpr uint32_t kMulticastTable = 5336;
constexpr uint32_t kUnicastTable = 6360;

// Items rows 0 and 1 and the KSW-726 keep at the same offsets.
constexpr ItemRange kCommonItems[] = {
    u32(1, 0),                                      // D_CONF_ETH_MARK
    ipv4(4, 12),                                    // D_CONF_ETH_IPADDR
    ipv4(5, 16),                                    // D_CONF_ETH_IPMASK
    ipv4(6, 20),                                    // D_CONF_ETH_GATEWAY
    autoIpMode(446, kFlagWord),                     // D_CONF_ETH_FLAG_AUTOIP
    flagBit(8, kFlagWord, 2),                       // D_CONF_ETH_FLAG_FASTRECOVERY
    flagBitOff(447, kFlagWord, 4),                  // D_CONF_ETH_FLAG_WEB508 (1 = enabled)
    flagBitOff(448, kFlagWord, 5),                  // D_CONF_ETH_FLAG_TELNET508 (1 = enabled)
    ipv4(9, 28),                                    // D_CONF_ETH_DNSSIP
    ipv4(10, 32),                                   // D_CONF_ETH_DNSSIP1
    blankPadded16(189, 76),                         // D_CONF_ETH_USERPWD
    text(16, 224, 40, 30),                          // D_CONF_ETH_NAME508
    text(187, 264, 81, 80),                         // D_CONF_ETH_LOCATION508
    text(18, 348, 40, 30),                          // D_CONF_ETH_SYSDESCR508
    text(19, 388, 40, 30),                          // D_CONF_ETH_CONTACT508
    u8(22, 3444),                                   // D_CONF_ETH_MIRROR_PORT
    u8(23, 3445),                                   // D_CONF_ETH_TARGET_PORT
    u8(24, 3446),                                   // D_CONF_ETH_MIRROR_DIR
};

// The header fields and trap server of row 0, which the KSW-726 keeps too (row 1 has none).
constexpr ItemRange kHeaderItems[] = {
    u16(2, 8),                                      // D_CONF_ETH_SUM1
    u16(3, 10),                                     // D_CONF_ETH_LEN1
    text(12, 36, 40, 30),                           // D_CONF_ETH_TRAPS
};

constexpr ItemRange kRow0Only[] = {
    text(15, 192, 32, 30),                          // D_CONF_ETH_COMMUNITY
};

// Global settings of rows 0 and 1 below the port records, which the KSW-726 shares.
constexpr ItemRange kGlobalItems[] = {
    u8(item::AccessIpEnable, 432),                  // D_CONF_GRANTIP_INUSED
    repeat(ipv4(item::accessIp(1), 436), 10, 1, 8), // D_CONF_GRANTIP_IPi, address
    repeat(ipv4(item::accessNetmask(1), 440), 10, 1, 8),  // and netmask
    u8(item::TimeZone, 520),                        // D_CONF_ETH_DTIME_TZONE
    u32(item::TimeQueryPeriod, 524),                // D_CONF_ETH_DTIME_PERIOD
    text(item::TimeServer1, 528, 40, 30),           // D_CONF_ETH_DTIME_SRV1
    text(item::TimeServer2, 568, 40, 30),           // D_CONF_ETH_DTIME_SRV2
    u8(item::QosMechanism, 608),                    // D_CONF_QOS_SCHEDULE
    repeat(u8(item::cosMap(0), 612), 8, 1, 1),      // D_CONF_COSMAPc
    repeat(u8(item::tosMap(1), 620), 8, 1, 1),      // ToS classes 1-8
    repeat(u8(item::tosMap(9), 628), 56, 1, 1),     // ToS classes 9-64
    u16(item::ManagementVlan, 688),                 // D_CONF_VLAN_SYS_VID
    u8(item::IgmpEnable, 690),                      // D_CONF_IGMPSNOOP_ENABLE
    u16(item::IgmpQueryPeriod, 692),                // D_CONF_IGMPSNOOP_QUERY_PERIDO
    u8(item::Redundancy, 696),                      // D_CONF_ETH508_REDUN_PROTOCOL
    u8(item::RingMaster, 697),                      // D_CONF_ETH_REDUN_MASTER
    u8(item::CouplingEnable, 698),                  // D_CONF_ETH_REDUN_COUPLING
    u8(item::CouplingPort, 699),                    // D_CONF_ETH_REDUN_CPL_PORT
    u8(item::ControlPort, 700),                     // D_CONF_ETH_REDUN_CPL_CTRLPORT
    u8(item::RingPort1, 701),                       // D_CONF_ETH_REDUN_PORT1
    u8(item::RingPort2, 702),                       // D_CONF_ETH_REDUN_PORT2
    hundredths(item::HelloTime, 704),               // D_CONF_ETH_SPAN_HELLO_TIME
    hundredths(item::MaxAge, 706),                  // D_CONF_ETH_SPAN_MAX_AGE
    hundredths(item::ForwardDelay, 708),            // D_CONF_ETH_SPAN_FD_DELAY
    u16(item::BridgeId, 710),                       // D_CONF_ETH_SPAN_BRIDGE_ID
    u32(item::SystemEvents, 712),                   // D_CONF_ETH_WARN_SFLAG508
    repeat(u8(item::relayOverride(1), 716), 2, 1, 1),  // D_CONF_RELAY_SFLAG_NORMAL1, 2
    repeat(u8(item::relayPower(1), 718), 2, 1, 1),  // D_CONF_ETH_RELAY_SFLAG_POWER1, 2
    repeat(u8(item::relayDi(1), 720), 4, 1, 1),     // D_CONF_RELAY_SFLAG_DI1_ON2OFF ... DI2_OFF2ON
    repeat(u16(item::vlanWord(0), kVlanTable), 64, 1, kVlanStep),
};

// The mail settings and static unicast records of rows 0 and 1 (the KSW-726 keeps them
// above its larger port area).
constexpr ItemRange kMailItems[] = {
    text(74, 4996, 40, 30),                         // D_CONF_ETH_WARN_SMTPSrv
    repeat(text(item::emailAddress(1), 5036, 40, 30), 4, 1, 40),  // D_CONF_ETH_WARN_TO1..4
    text(150, 5240, 46, 45),                        // D_CONF_ETH_WARN_SMTP_UNAME
    text(151, 5286, 46, 45),                        // D_CONF_ETH_WARN_SMTP_PASSWD
    repeat(mac(item::unicastMac(0), kUnicastTable), 128, 1, 8),
    repeat(u8(item::unicastPort(0), kUnicastTable + 6), 128, 1, 8),
    repeat(u8(item::unicastPriority(0), kUnicastTable + 7), 128, 1, 8),
};

// The VLAN membership and static multicast records of rows 0 and 1: four bits per port in one
// 32-bit word, member ports and trunks as bits of a 16-bit word.
constexpr ItemRange kKswListItems[] = {
    repeat(u32(item::vlanMembers(0), kVlanTable + 4), 64, 1, kVlanStep),
    repeat(u16(item::vlanRouters(0), kVlanTable + 8), 64, 1, kVlanStep),
    repeat(mac(item::multicastMac(0), kMulticastTable), 128, 1, 8),
    repeat(u16(item::multicastMembers(0), kMulticastTable + 6), 128, 1, 8),
};

// The port records of ports 1 to 8 (68 bytes each).
constexpr ItemRange kPortItems[] = {
    repeat(disableByte(26, kPort1), 8, 6, kPortStep),        // D_CONF_ETH_PCFG_DISABLEn, inverted
    repeat(byteBits(27, kPort1 + 1, 0, 2), 8, 6, kPortStep), // D_CONF_ETH_PCFG_FLAGn (MDI)
    repeat(u8(28, kPort1 + 2), 8, 6, kPortStep),             // D_CONF_ETH_PCFG_SPEEDn
    repeat(byteBits(29, kPort1 + 1, 2, 1), 8, 6, kPortStep), // D_CONF_ETH_PCFG_FDXn (flow control)
    repeat(u8(item::stpEnable(1), kPort1 + 3), 8, 1, kPortStep),
    repeat(u8(item::stpPortId(1), kPort1 + 4), 8, 1, kPortStep),
    repeat(u8(item::qosInspectTos(1), kPort1 + 5), 8, 1, kPortStep),
    repeat(u8(item::qosInspectCos(1), kPort1 + 6), 8, 1, kPortStep),
    repeat(u8(item::qosPortPriority(1), kPort1 + 7), 8, 1, kPortStep),
    repeat(u32(item::stpPathCost(1), kPort1 + 8), 8, 1, kPortStep),
    repeat(u8(item::vlanType(1), kPort1 + 12), 8, 4, kPortStep),
    repeat(u8(item::portLock(1), kPort1 + 13), 8, 1, kPortStep),
    repeat(u16(item::vlanPvid(1), kPort1 + 14), 8, 4, kPortStep),
    repeat(u8(item::ingressPolicy(1), kPort1 + 16), 8, 1, kPortStep),
    repeat(u8(item::ingressRate(1), kPort1 + 17), 8, 1, kPortStep),
    repeat(byteBits(item::ingressDoubling(1), kPort1 + 18, 0, 3), 8, 1, kPortStep),
    repeat(u8(item::egressRate(1), kPort1 + 19), 8, 1, kPortStep),
    repeat(u8(item::emailPortEvents(1), kPort1 + 21), 8, 1, kPortStep),
    repeat(u8(item::relayLink(1), kPort1 + 22), 8, 1, kPortStep),
    repeat(u8(item::relayTraffic(1), kPort1 + 23), 8, 1, kPortStep),
    repeat(low16(item::emailThreshold(1), kPort1 + 24), 8, 1, kPortStep),   // %
    repeat(high16(item::emailDuration(1), kPort1 + 24), 8, 1, kPortStep),   // s
    repeat(low16(item::relayThreshold(1), kPort1 + 28), 8, 1, kPortStep),
    repeat(high16(item::relayDuration(1), kPort1 + 28), 8, 1, kPortStep),
    repeat(ipv4(item::deviceIp(1), kPort1 + 32), 8, 1, kPortStep),
};

// Row 1: trunk membership of the ports, the trunk records Trk1-Trk4 after the eight port
// records (spanning tree and device IP), SNMP above row 0's block.
constexpr uint32_t kTrunk1 = kPort1 + 8 * kPortStep;
constexpr ItemRange kRow1Items[] = {
    repeat(u8(item::trunkGroup(1), kPort1 + 20), 8, 1, kPortStep),
    repeat(u8(item::stpEnable(9), kTrunk1 + 3), 4, 1, kPortStep),
    repeat(u8(item::stpPortId(9), kTrunk1 + 4), 4, 1, kPortStep),
    repeat(u32(item::stpPathCost(9), kTrunk1 + 8), 4, 1, kPortStep),
    repeat(ipv4(item::deviceIp(9), kTrunk1 + 32), 4, 1, kPortStep),
    u8(item::SnmpVersion, 8600),                    // D_CONF_SNMP_VERSION
    u8(item::SnmpAdminAuth, 8601),                  // D_CONF_SNMP_V3AAUTHTYPE
    u8(item::SnmpUserAuth, 8602),                   // D_CONF_SNMP_V3UAUTHTYPE
    u8(item::SnmpAdminEncrypt, 8603),               // D_CONF_SNMP_V3AADEE
    u8(item::SnmpUserEncrypt, 8604),                // D_CONF_SNMP_V3UADEE
    text(item::SnmpReadCommunity, 8608, 40, 30),    // D_CONF_SNMP_V1V2CROCOMM
    text(item::SnmpWriteCommunity, 8648, 40, 30),   // D_CONF_SNMP_V1V2CRWCOMM
    text(item::SnmpAdminKey, 8688, 40, 30),         // D_CONF_SNMP_V3ADATAENCR
    text(item::SnmpUserKey, 8728, 40, 30),          // D_CONF_SNMP_V3UDATAENCR
    text(item::SnmpTrapServer, 8768, 40, 30),       // D_CONF_SNMP_TRAPSERVER
    text(item::SnmpTrapCommunity, 8808, 40, 30),    // D_CONF_SNMP_TRAPCOMM
};

}  // namespace

std::span<const ItemRange> kswCommonItems() { return kCommonItems; }
std::span<const ItemRange> kswHeaderItems() { return kHeaderItems; }
std::span<const ItemRange> kswGlobalItems() { return kGlobalItems; }

const BlockLayout& kswRow0Layout() {
    static const BlockLayout layout(
        8508, {kCommonItems, kHeaderItems, kRow0Only, kGlobalItems, kMailItems, kKswListItems, kPortItems});
    return layout;
}

const BlockLayout& kswRow1Layout() {
    static const BlockLayout layout(12364, {kCommonItems, kGlobalItems, kMailItems, kKswListItems, kPortItems, kRow1Items});
    return layout;
}

}  // namespace ksw
