// Settings-block layouts of the KSW-508/QLB family: row 0 (firmware 0.9.0 to 1.1.0, 8508
// bytes) and row 1 (from 1.1.1, 12364 bytes). Row 1 keeps row 0's offsets for every item it
// holds; it has no header sum and length and no trap server or community items.

#include "config/block_layout.h"

namespace ksw {
namespace {

constexpr uint32_t kFlagWord = 24;  // bit 0 DHCP, 1 BOOTP, 2 fast recovery, 4 web off, 5 telnet off
constexpr uint32_t kPort1 = 3448;   // 68 bytes per port: disable byte, MDI/FDX byte, speed
constexpr uint32_t kPortStep = 68;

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

// Ports 1 to 8 and the mail settings of rows 0 and 1.
constexpr ItemRange kPortAndMailItems[] = {
    repeat(disableByte(26, kPort1), 8, 6, kPortStep),        // D_CONF_ETH_PCFG_DISABLEn, inverted
    repeat(byteBits(27, kPort1 + 1, 0, 2), 8, 6, kPortStep), // D_CONF_ETH_PCFG_FLAGn (MDI)
    repeat(u8(28, kPort1 + 2), 8, 6, kPortStep),             // D_CONF_ETH_PCFG_SPEEDn
    repeat(byteBits(29, kPort1 + 1, 2, 1), 8, 6, kPortStep), // D_CONF_ETH_PCFG_FDXn (flow control)
    text(74, 4996, 40, 30),                         // D_CONF_ETH_WARN_SMTPSrv
    text(151, 5286, 46, 45),                        // D_CONF_ETH_WARN_SMTP_PASSWD
};

}  // namespace

std::span<const ItemRange> kswCommonItems() { return kCommonItems; }
std::span<const ItemRange> kswHeaderItems() { return kHeaderItems; }

const BlockLayout& kswRow0Layout() {
    static const BlockLayout layout(8508, {kCommonItems, kHeaderItems, kRow0Only, kPortAndMailItems});
    return layout;
}

const BlockLayout& kswRow1Layout() {
    static const BlockLayout layout(12364, {kCommonItems, kPortAndMailItems});
    return layout;
}

}  // namespace ksw
