// Settings-block layout of the modular KSW-726 (row 6, 21136 bytes). Its system and network
// part follows the KSW-508 rows: the same items at the same offsets, and item 14 at 92 holds the
// administrator password as a NUL-terminated text (the export copies the login password
// there). Bytes 3448 to 5487 are kept for the per-port entries of the 26 ports and 4 trunks
// (30 entries of 68 bytes), so the e-mail items sit above them.

#include "config/block_layout.h"

namespace ksw {
namespace {

// Beyond the items it shares with row 0.
constexpr ItemRange kRow6Items[] = {
    text(14, 92, 17, 16),                           // D_CONF_ETH_ADMINPWD
    text(74, 6000, 40, 30),                         // D_CONF_ETH_WARN_SMTPSrv
    text(151, 6290, 46, 45),                        // D_CONF_ETH_WARN_SMTP_PASSWD
};

}  // namespace

const BlockLayout& ksw726Layout() {
    static const BlockLayout layout(21136, {kswCommonItems(), kswHeaderItems(), kRow6Items});
    return layout;
}

}  // namespace ksw
