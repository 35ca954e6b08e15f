// Settings-block layout of the modular KSW-726 (row 6, 21136 bytes). Its system and network
// part follows the KSW-508 rows: the same items at the same offsets, and item 14 at 92 holds the
// administrator password as a NUL-terminated text (the export copies the login password
// there). Bytes 3448 to 5487 are kept for the per-port entries of the 26 ports and 4 trunks
// (30 entries of 68 bytes), so the e-mail items sit above them.

#include "config/block_layout.h"

namespace ksw {
namespace {

constexpr uint32_t kFlagWord = 24;  // bit 0 DHCP, 1 BOOTP, 2 fast recovery, 4 web off, 5 telnet off

constexpr ItemRange kRow6Items[] = {
    u32(1, 0),                                      // D_CONF_ETH_MARK
    u16(2, 8),                                      // D_CONF_ETH_SUM1
    u16(3, 10),                                     // D_CONF_ETH_LEN1
    ipv4(4, 12),                                    // D_CONF_ETH_IPADDR
    ipv4(5, 16),                                    // D_CONF_ETH_IPMASK
    ipv4(6, 20),                                    // D_CONF_ETH_GATEWAY
    autoIpMode(446, kFlagWord),                     // D_CONF_ETH_FLAG_AUTOIP
    flagBit(8, kFlagWord, 2),                       // D_CONF_ETH_FLAG_FASTRECOVERY
    flagBitOff(447, kFlagWord, 4),                  // D_CONF_ETH_FLAG_WEB508 (1 = enabled)
    flagBitOff(448, kFlagWord, 5),                  // D_CONF_ETH_FLAG_TELNET508 (1 = enabled)
    ipv4(9, 28),                                    // D_CONF_ETH_DNSSIP
    ipv4(10, 32),                                   // D_CONF_ETH_DNSSIP1
    text(12, 36, 40, 30),                           // D_CONF_SNMP_TRAPSERVER
    blankPadded16(189, 76),                         // D_CONF_ETH_USERPWD
    text(14, 92, 17, 16),                           // D_CONF_ETH_ADMINPWD
    text(16, 224, 40, 30),                          // D_CONF_ETH_NAME508
    text(187, 264, 81, 80),                         // D_CONF_ETH_LOCATION508
    text(18, 348, 40, 30),                          // D_CONF_ETH_SYSDESCR508
    text(19, 388, 40, 30),                          // D_CONF_ETH_CONTACT508
    u8(22, 3444),                                   // D_CONF_ETH_MIRROR_PORT
    u8(23, 3445),                                   // D_CONF_ETH_TARGET_PORT
    u8(24, 3446),                                   // D_CONF_ETH_MIRROR_DIR
    text(74, 6000, 40, 30),                         // D_CONF_ETH_WARN_SMTPSrv
    text(151, 6290, 46, 45),                        // D_CONF_ETH_WARN_SMTP_PASSWD
};

}  // namespace

const BlockLayout& ksw726Layout() {
    static const BlockLayout layout(21136, {kRow6Items});
    return layout;
}

}  // namespace ksw
