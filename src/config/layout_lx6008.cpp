// Settings-block layouts of the LX6008 switches. Row 2 (firmware 1.0.0 to 1.4.0) is the
// 656-byte block of the oldest firmware. The later blocks keep those 656 bytes as they are and
// append what their firmware added: rows 3 and 4 (1124 bytes) the SMTP account and password,
// row 5 (1256 bytes) also the 80-character location and the relay warning.

#include "config/block_layout.h"

namespace ksw {
namespace {

// Flag word bits: 0 DHCP, 1 fast recovery, 2 hide picture, 3 web off, 4 telnet off.
constexpr uint32_t kFlagWord = 20;

// Per port n = 1..8: an 8-byte entry at 300 + 8(n-1), a byte each at 568/608/616 + (n-1),
// a 32-bit word at 576 + 4(n-1) and a 16-bit word at 624 + 2(n-1).
constexpr ItemRange kRow2Items[] = {
    u32(1, 0),                                      // D_CONF_ETH_MARK
    u16(2, 4),                                      // D_CONF_ETH_SUM1
    u16(3, 6),                                      // D_CONF_ETH_LEN1
    ipv4(4, 8),                                     // D_CONF_ETH_IPADDR
    ipv4(5, 12),                                    // D_CONF_ETH_IPMASK
    ipv4(6, 16),                                    // D_CONF_ETH_GATEWAY
    flagBit(7, kFlagWord, 0),                       // D_CONF_ETH_FLAG_DHCP
    flagBit(8, kFlagWord, 1),                       // D_CONF_ETH_FLAG_FASTRECOVERY
    flagBit(112, kFlagWord, 2),                     // D_CONF_ETH_FLAG_HIDE
    flagBit(20, kFlagWord, 3),                      // D_CONF_ETH_FLAG_WEB (1 = off)
    flagBit(21, kFlagWord, 4),                      // D_CONF_ETH_FLAG_TELNET (1 = off)
    ipv4(9, 24),                                    // D_CONF_ETH_DNSSIP
    ipv4(10, 28),                                   // D_CONF_ETH_DNSSIP1
    text(12, 32, 40, 30),                           // D_CONF_ETH_TRAPS
    blankPadded16(13, 72),                          // D_CONF_ETH_USERNAME
    blankPadded16(14, 88),                          // D_CONF_ETH_PASSWORD
    text(15, 104, 32, 30),                          // D_CONF_ETH_COMMUNITY
    text(16, 136, 40, 30),                          // D_CONF_ETH_NAME
    text(17, 176, 40, 30),                          // D_CONF_ETH_LOCATION_OLD
    text(18, 216, 40, 30),                          // D_CONF_ETH_SYSDESCR
    text(19, 256, 40, 30),                          // D_CONF_ETH_CONTACT
    u8(22, 296),                                    // D_CONF_ETH_MIRROR_PORT
    u8(23, 297),                                    // D_CONF_ETH_TARGET_PORT
    u8(24, 298),                                    // D_CONF_ETH_MIRROR_DIR
    repeat(u8(26, 300), 8, 6, 8),                   // D_CONF_ETH_PCFG_DISABLEn (1 = disabled)
    repeat(byteBits(27, 301, 0, 4), 8, 6, 8),       // D_CONF_ETH_PCFG_FLAGn (MDI)
    repeat(u8(28, 302), 8, 6, 8),                   // D_CONF_ETH_PCFG_SPEEDn
    repeat(ipv4(651, 304), 8, 1, 8),                // D_CONF_ETH_PCFG_DEVIPn
    repeat(text(74, 364, 40, 30), 5, 1, 40),        // D_CONF_ETH_WARN_MAILS, _WARN_TO1..4
    u32(79, 564),                                   // D_CONF_ETH_WARN_SFLAG
    repeat(u8(88, 568), 8, 1, 1),                   // D_CONF_ETH_WARN_PFLAGn
    repeat(low16(80, 576), 8, 1, 4),                // D_CONF_ETH_WARN_PLOADn (%)
    repeat(high16(142, 576), 8, 1, 4),              // D_CONF_ETH_WARN_PLOADTIMEn (s)
    repeat(u8(501, 608), 8, 1, 1),                  // D_CONF_ETH_SPAN_PORTn_EN
    repeat(u8(551, 616), 8, 1, 1),                  // D_CONF_ETH_SPAN_PORTn_ID
    repeat(u16(601, 624), 8, 1, 2),                 // D_CONF_ETH_SPAN_PATHn_COST
    hundredths(137, 640),                           // D_CONF_ETH_SPAN_HELLO_TIME
    hundredths(138, 642),                           // D_CONF_ETH_SPAN_MAX_AGE
    hundredths(139, 644),                           // D_CONF_ETH_SPAN_FD_DELAY
    u16(140, 646),                                  // D_CONF_ETH_SPAN_BRIDGE_ID
    u32(141, 648),                                  // D_CONF_ETH_SPAN_REDUN (rows 4, 5: ring flags)
    u16(104, 652),                                  // reserved, in no file
    u16(105, 654),                                  // reserved, in no file
};

// Appended by firmware 1.4.1 (rows 3 and 4).
constexpr ItemRange kRow3And4Items[] = {
    text(150, 656, 46, 45),                         // D_CONF_ETH_WARN_SMTP_UNAME
    text(151, 702, 46, 45),                         // D_CONF_ETH_WARN_SMTP_PASSWD
};

// Appended by firmware 2.0.6 (row 5), after the items of rows 3 and 4: the 80-character
// location and the relay warning (a byte per flag, the per-port threshold in % and duration in
// s sharing one 32-bit word as in the e-mail warning).
constexpr ItemRange kRow5Items[] = {
    text(187, 748, 81, 80),                         // D_CONF_ETH_LOCATION
    u8(438, 832),                                   // D_CONF_ETH_RELAY_SFLAG_NORMAL
    repeat(u8(153, 833), 2, 1, 1),                  // D_CONF_ETH_RELAY_SFLAG_POWER1, _POWER2
    repeat(u8(155, 836), 8, 1, 1),                  // D_CONF_ETH_RELAY_PFLAG_LINKn
    repeat(u8(163, 844), 8, 1, 1),                  // D_CONF_ETH_RELAY_PFLAG_TRAFn
    repeat(low16(171, 852), 8, 1, 4),               // D_CONF_ETH_RELAY_PLOADn (%)
    repeat(high16(179, 852), 8, 1, 4),              // D_CONF_ETH_RELAY_PLOADTIMEn (s)
};

}  // namespace

const BlockLayout& lx6008Row2Layout() {
    static const BlockLayout layout(656, {kRow2Items});
    return layout;
}

const BlockLayout& lx6008Row3And4Layout() {
    static const BlockLayout layout(1124, {kRow2Items, kRow3And4Items});
    return layout;
}

const BlockLayout& lx6008Row5Layout() {
    static const BlockLayout layout(1256, {kRow2Items, kRow3And4Items, kRow5Items});
    return layout;
}

}  // namespace ksw
