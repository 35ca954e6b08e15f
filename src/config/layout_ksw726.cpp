// Settings-block layout of the modular KSW-726 (row 6, 21136 bytes). Its system, network and
// global part follows the KSW-508 rows: the same items at the same offsets, and item 14 at 92
// holds the administrator password as a NUL-terminated text (the export copies the login
// password there). Bytes 3448 to 5487 hold the per-port records of the 26 ports and 4 trunks
// (30 records of 68 bytes), so the e-mail items and the MAC records sit above them.
//
// Port record of port index p at 3448 + 68p:
//   +0 enable   +1 speed  +2 FDX  +3 MDI  +4 trunk type  +5 trunk group  +6 STP enable
//   +7 STP id   +8 STP cost (32 bits)  +12 CoS inspection  +13 priority  +14 PVID (16 bits)
//   +16 VLAN type  +17 GMRP  +18 multicast filtering mode  +19 ingress rate  +20 802.1X
//   +21 e-mail port events  +22 relay link  +23 relay traffic  +24 e-mail threshold/duration
//   +28 relay threshold/duration  +32 device IP  +36 presence word (item 812 + p)

#include "config/block_layout.h"
#include "config/generations.h"
#include "config/ksw_items.h"

namespace ksw {
namespace {

using item::PortField;

constexpr uint32_t kPort0 = 3448;
constexpr uint32_t kPortStep = 68;
constexpr uint32_t kVlanTable = 768;
constexpr uint32_t kVlanStep = 40;
constexpr uint32_t kMulticastTable = 6400;  // 12 bytes per record: address, 2 spare, members
constexpr uint32_t kUnicastTable = 7936;    // 8 bytes per record: address, port, priority
constexpr int kPorts = 30;

constexpr ItemRange portU8(PortField f, uint32_t at) { return repeat(u8(item::ksw726Port(f, 0), kPort0 + at), kPorts, 1, kPortStep); }

constexpr ItemRange kPortItems[] = {
    portU8(PortField::Enable, 0),
    portU8(PortField::Speed, 1),
    portU8(PortField::Fdx, 2),
    portU8(PortField::Mdi, 3),
    portU8(PortField::TrunkType, 4),
    portU8(PortField::TrunkGroup, 5),
    portU8(PortField::StpEnable, 6),
    portU8(PortField::StpId, 7),
    repeat(u32(item::ksw726Port(PortField::StpCost, 0), kPort0 + 8), kPorts, 1, kPortStep),
    portU8(PortField::InspectCos, 12),
    portU8(PortField::Priority, 13),
    repeat(u16(item::ksw726Port(PortField::VlanPvid, 0), kPort0 + 14), kPorts, 1, kPortStep),
    portU8(PortField::VlanType, 16),
    portU8(PortField::Gmrp, 17),
    portU8(PortField::FilterMode, 18),
    portU8(PortField::IngressSet, 19),
    portU8(PortField::Dot1x, 20),
    portU8(PortField::EmailEvents, 21),
    portU8(PortField::RelayLink, 22),
    portU8(PortField::RelayTraffic, 23),
    repeat(low16(item::ksw726Port(PortField::EmailThreshold, 0), kPort0 + 24), kPorts, 1, kPortStep),
    repeat(high16(item::ksw726Port(PortField::EmailDuration, 0), kPort0 + 24), kPorts, 1, kPortStep),
    repeat(low16(item::ksw726Port(PortField::RelayThreshold, 0), kPort0 + 28), kPorts, 1, kPortStep),
    repeat(high16(item::ksw726Port(PortField::RelayDuration, 0), kPort0 + 28), kPorts, 1, kPortStep),
    repeat(ipv4(item::ksw726Port(PortField::DeviceIp, 0), kPort0 + 32), kPorts, 1, kPortStep),
    repeat(u32(item::portPresence(0), kPort0 + 36), 26, 1, kPortStep),
};

constexpr ItemRange kRow6Items[] = {
    text(14, 92, 17, 16),                           // D_CONF_ETH_ADMINPWD
    repeat(u32(item::vlanFixed(0), kVlanTable + 4), 64, 1, kVlanStep),
    repeat(u32(item::vlanForbidden(0), kVlanTable + 8), 64, 1, kVlanStep),
    repeat(u32(item::vlanRouters(0), kVlanTable + 12), 64, 1, kVlanStep),
    text(74, 6000, 40, 30),                         // D_CONF_ETH_WARN_SMTPSrv
    repeat(text(item::emailAddress(1), 6040, 40, 30), 4, 1, 40),
    text(150, 6244, 46, 45),                        // D_CONF_ETH_WARN_SMTP_UNAME
    text(151, 6290, 46, 45),                        // D_CONF_ETH_WARN_SMTP_PASSWD
    repeat(mac(item::multicastMac(0), kMulticastTable), 128, 1, 12),
    repeat(u32(item::multicastMembers(0), kMulticastTable + 8), 128, 1, 12),
    repeat(mac(item::unicastMac(0), kUnicastTable), 128, 1, 8),
    repeat(u8(item::unicastPort(0), kUnicastTable + 6), 128, 1, 8),
    repeat(u8(item::unicastPriority(0), kUnicastTable + 7), 128, 1, 8),
    u8(item::SnmpVersion, 9000),
    u8(item::SnmpAdminAuth, 9001),
    u8(item::SnmpUserAuth, 9002),
    u8(item::SnmpAdminEncrypt, 9003),
    u8(item::SnmpUserEncrypt, 9004),
    text(item::SnmpReadCommunity, 9008, 40, 30),
    text(item::SnmpWriteCommunity, 9048, 40, 30),
    text(item::SnmpAdminKey, 9088, 40, 30),
    text(item::SnmpUserKey, 9128, 40, 30),
    text(item::SnmpTrapServer, 9168, 40, 30),
    text(item::SnmpTrapCommunity, 9208, 40, 30),
    u8(item::CfOperation, 9250),
    u8(item::CfConfig, 9251),
    u8(item::CfFirmware, 9252),
    u8(item::ResetPasswordEnable, 9253),
    u8(item::IncludeMulticast, 9254),
    u8(item::BroadcastStormProtection, 9255),
    u8(item::Dot1xReAuth, 9256),
    u8(item::Dot1xDatabase, 9257),
    u32(item::Dot1xReAuthPeriod, 9260),
    text(item::RadiusServer, 9264, 40, 30),
    u16(item::RadiusPort, 9304),
    text(item::RadiusKey, 9308, 40, 30),
    repeat(text(item::dot1xUser(1), 9348, 40, 30), 8, 1, 40),
    repeat(text(item::dot1xPassword(1), 9668, 40, 30), 8, 1, 40),
    repeat(text(item::dot1xDescription(1), 9988, 40, 30), 8, 1, 40),
    repeat(u8(item::tosInspectGroup(1), 10308), 7, 1, 1),
};

}  // namespace

const BlockLayout& ksw726Layout() {
    static const BlockLayout layout(21136, {kswCommonItems(), kswHeaderItems(), kswGlobalItems(), kPortItems, kRow6Items});
    return layout;
}

}  // namespace ksw
