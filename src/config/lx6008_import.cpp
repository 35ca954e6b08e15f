// The lenient LX6008 importer (rows 2 to 5): every key the file carries is tested on its own;
// a value that passes is written into the block, any other value (and an absent key) leaves
// the item as the device had it. Nothing the file holds can fail the import.

#include <string>

#include "config/import_errors.h"
#include "config/lx6008_format.h"
#include "config/value_lookup.h"
#include "config/value_parse.h"

namespace ksw {
namespace {

using std::to_string;

// Holds references to the caller's row, device copy, settings block, parsed file and change mask,
// so that each section helper takes one argument. It owns none of them and lives only for the
// duration of one importLx6008File call.
struct Lx6008Import {
    const ConfigGeneration& row;
    DeviceRecord& copy;
    std::span<uint8_t> block;
    ConfigFileText& file;
    uint64_t& changeMask;

    // Group bits are only ever ORed in, so once a key of a group has been stored, that group stays
    // marked for the rest of the import.
    void touched(uint32_t group) { changeMask |= group; }

    // Any text, cut by the item.
    void text(const std::string& setting, int id, uint32_t group) {
        const std::string value = file.findValueText(setting);
        if (isDoNothing(value)) return;
        // The text goes to setItem unparsed. The group is marked only when setItem returns true,
        // so a refused value leaves both the block and the mask unchanged.
        if (row.setItem(id, block, value)) touched(group);
    }
    // A decimal number within [min, max].
    void decimal(const std::string& setting, int id, int64_t min, int64_t max, uint32_t group) {
        const std::string value = file.findValueToken(setting);
        if (isDoNothing(value)) return;
        const int64_t n = decimalValue(value);
        // The range test runs on the 64-bit value before the cast, so a negative or oversized
        // number never reaches uint32_t. For example, with min 0 and max 1, "2" is dropped and the
        // item keeps the block's value.
        if (n >= min && n <= max && row.setItem(id, block, static_cast<uint32_t>(n))) touched(group);
    }
    // A hexadecimal number of at most max.
    void hex(const std::string& setting, int id, uint32_t max, uint32_t group) {
        const std::string value = file.findValueToken(setting);
        if (isDoNothing(value)) return;
        const uint32_t n = hexValue(value);
        // Only an upper bound is needed because the value is unsigned. For example, with max 0x3F,
        // "3F" is stored and "40" is left out.
        if (n <= max && row.setItem(id, block, n)) touched(group);
    }
    // A dotted quad that parses; all-ones only where allowed (the netmask).
    void address(const std::string& setting, int id, bool allOnesAllowed, uint32_t group) {
        const std::string value = file.findValueToken(setting);
        if (isDoNothing(value)) return;
        const auto ip = addressValue(value);
        if (!ip || (*ip == kAllOnesAddress && !allOnesAllowed)) return;
        if (row.setItem(id, block, *ip)) touched(group);
    }
};

void importNetwork(Lx6008Import& in) {
    const uint32_t g = import_group::Network;
    in.decimal("D_CONF_ETH_FLAG_DHCP", item::Lx6008Dhcp, 0, 1, g);
    in.address("D_CONF_ETH_IPADDR", item::IpAddress, false, g);
    in.address("D_CONF_ETH_IPMASK", item::Netmask, true, g);
    in.address("D_CONF_ETH_GATEWAY", item::Gateway, false, g);
    in.address("D_CONF_ETH_DNSSIP", item::Dns1, false, g);
    // The second name server takes whatever the text parses to, all-ones when it does not.
    const std::string dns2 = in.file.findValueToken("D_CONF_ETH_DNSSIP1");
    // Unlike Dns1, a present key is never skipped: value_or writes all-ones whenever the text
    // fails to parse.
    if (!isDoNothing(dns2) && in.row.setItem(item::Dns2, in.block, addressValue(dns2).value_or(kAllOnesAddress)))
        in.touched(g);
    in.text("D_CONF_ETH_TRAPS", item::TrapServer, import_group::Snmp);
    in.text("D_CONF_ETH_COMMUNITY", item::Community, import_group::Snmp);
}

void importSystem(Lx6008Import& in) {
    const uint32_t g = import_group::System;
    const std::string user = in.file.findValueToken("D_CONF_ETH_USERNAME");
    // The user name is a token written into the block with no length test here; setItem alone
    // decides whether it fits.
    if (!isDoNothing(user) && in.row.setItem(item::UserName, in.block, user)) in.touched(g);
    // The password goes to the device copy: the apply sequence changes the switch's password to it.
    const std::string password = in.file.findValueToken("D_CONF_ETH_PASSWORD");
    if (!isDoNothing(password)) {
        // The password never enters the block; it goes to the device copy with a limit of 16.
        // UserPassword is marked whenever the key is present, even if the text matches the current
        // password.
        setFieldText(in.copy.password, password, 16);
        in.touched(import_group::UserPassword);
    }
    in.text("D_CONF_ETH_NAME", item::Name, g);
    // Rows 5 and up read only the long Location key. Earlier rows read only the old key into
    // OldLocation, so each row ignores the other row's key.
    if (in.row.row >= 5)
        in.text("D_CONF_ETH_LOCATION", item::Location, g);
    else
        in.text("D_CONF_ETH_LOCATION_OLD", item::OldLocation, g);
    in.text("D_CONF_ETH_SYSDESCR", item::Description, g);
    in.text("D_CONF_ETH_CONTACT", item::Contact, g);
    in.decimal("D_CONF_ETH_FLAG_HIDE", item::HidePicture, 0, 1, g);
    in.decimal("D_CONF_ETH_FLAG_WEB", item::WebOff, 0, 1, g);
    in.decimal("D_CONF_ETH_FLAG_TELNET", item::TelnetOff, 0, 1, g);
}

void importPorts(Lx6008Import& in) {
    const uint32_t g = import_group::Port;
    for (int n = 1; n <= 8; ++n) {
        // The port number is appended to each key, e.g. port 3's "D_CONF_ETH_PCFG_DISABLE3" goes
        // to portSetting(3, 0). The ranges are 0–1 for disable, 0–2 for flag and 0–4 for speed.
        in.decimal("D_CONF_ETH_PCFG_DISABLE" + to_string(n), item::portSetting(n, 0), 0, 1, g);
        in.decimal("D_CONF_ETH_PCFG_FLAG" + to_string(n), item::portSetting(n, 1), 0, 2, g);
        in.decimal("D_CONF_ETH_PCFG_SPEED" + to_string(n), item::portSetting(n, 2), 0, 4, g);
    }
    // Fast recovery and the per-port device addresses mark their own groups (LineSwap,
    // SetDeviceIp), not Port.
    in.decimal("D_CONF_ETH_FLAG_FASTRECOVERY", item::FastRecovery, 0, 1, import_group::LineSwap);
    for (int n = 1; n <= 8; ++n)
        in.address("D_CONF_ETH_PCFG_DEVIP" + to_string(n), item::deviceIp(n), false, import_group::SetDeviceIp);
    const uint32_t m = import_group::Mirror;
    in.decimal("D_CONF_ETH_MIRROR_PORT", item::MirrorPort, 0, 8, m);
    in.decimal("D_CONF_ETH_TARGET_PORT", item::MirroredPort, 0, 8, m);
    in.decimal("D_CONF_ETH_MIRROR_DIR", item::WatchDirection, 0, 2, m);
}

void importEmailWarning(Lx6008Import& in) {
    const uint32_t g = import_group::EmailWarning;
    // From row 3, the SMTP server key fills the same MailServer item that row 2 fills from its
    // MailServer key.
    if (in.row.row >= 3) {
        in.text("D_CONF_ETH_WARN_SMTPSrv", item::MailServer, g);
        in.text("D_CONF_ETH_WARN_SMTP_UNAME", item::SmtpAccount, g);
        in.text("D_CONF_ETH_WARN_SMTP_PASSWD", item::SmtpPassword, g);
    } else {
        in.text("D_CONF_ETH_WARN_MAILS", item::MailServer, g);
    }
    for (int k = 1; k <= 4; ++k) in.text("D_CONF_ETH_WARN_TO" + to_string(k), item::emailAddress(k), g);
    in.hex("D_CONF_ETH_WARN_SFLAG", item::SystemEvents, 0x3F, g);
    for (int n = 1; n <= 8; ++n) {
        in.hex("D_CONF_ETH_WARN_PFLAG" + to_string(n), item::emailPortEvents(n), 0x7, g);
        in.decimal("D_CONF_ETH_WARN_PLOAD" + to_string(n), item::emailThreshold(n), 0, 100, g);
        // A duration must be 1 to 300, so "0" leaves the item as it was, while a threshold of 0 is
        // accepted.
        in.decimal("D_CONF_ETH_WARN_PLOADTIME" + to_string(n), item::emailDuration(n), 1, 300, g);
    }
}

void importRelayWarning(Lx6008Import& in) {
    const uint32_t g = import_group::RelayAlarm;
    // The override and power flags take 0 or 1; the per-port link flag takes up to 2.
    in.hex("D_CONF_ETH_RELAY_SFLAG_NORMAL", item::relayOverride(1), 1, g);
    in.hex("D_CONF_ETH_RELAY_SFLAG_POWER1", item::relayPower(1), 1, g);
    in.hex("D_CONF_ETH_RELAY_SFLAG_POWER2", item::relayPower(2), 1, g);
    for (int n = 1; n <= 8; ++n) {
        in.hex("D_CONF_ETH_RELAY_PFLAG_LINK" + to_string(n), item::relayLink(n), 2, g);
        in.hex("D_CONF_ETH_RELAY_PFLAG_TRAF" + to_string(n), item::relayTraffic(n), 1, g);
        in.decimal("D_CONF_ETH_RELAY_PLOAD" + to_string(n), item::relayThreshold(n), 0, 100, g);
        in.decimal("D_CONF_ETH_RELAY_PLOADTIME" + to_string(n), item::relayDuration(n), 1, 300, g);
    }
}

void importSpanningTree(Lx6008Import& in) {
    const uint32_t g = import_group::CommRedundancy;
    for (int n = 1; n <= 8; ++n) {
        // The port number sits inside the key, e.g. "D_CONF_ETH_SPAN_PORT2_EN" and
        // "D_CONF_ETH_SPAN_PATH2_COST".
        in.decimal("D_CONF_ETH_SPAN_PORT" + to_string(n) + "_EN", item::stpEnable(n), 0, 1, g);
        in.decimal("D_CONF_ETH_SPAN_PORT" + to_string(n) + "_ID", item::stpPortId(n), 0, 255, g);
        in.decimal("D_CONF_ETH_SPAN_PATH" + to_string(n) + "_COST", item::stpPathCost(n), 0, 65535, g);
    }
    in.decimal("D_CONF_ETH_SPAN_BRIDGE_ID", item::BridgeId, 0, 65535, g);
    in.decimal("D_CONF_ETH_SPAN_HELLO_TIME", item::HelloTime, 0, 10, g);
    // Max age 6 to 40 and forward delay 4 to 30 both exclude 0, unlike hello time.
    in.decimal("D_CONF_ETH_SPAN_MAX_AGE", item::MaxAge, 6, 40, g);
    in.decimal("D_CONF_ETH_SPAN_FD_DELAY", item::ForwardDelay, 4, 30, g);
}

// Rows 4 and 5: the ring lives in the flag word of item 141. With the ring on, master and
// coupling are read; with it off, the spanning-tree settings are.
void importRing(Lx6008Import& in) {
    const uint32_t g = import_group::CommRedundancy;
    uint32_t flags = 0;
    // The word starts as the block's own, so bits the file does not address keep the device's
    // values.
    in.row.getItem(item::Redundancy, in.block, flags);
    const std::string protocol = in.file.findValueToken("D_CONF_ETH_REDUN_PROTOCOL");
    if (!isDoNothing(protocol)) {
        const int64_t which = decimalValue(protocol);
        // Protocol 1 gives a word of On alone, dropping any earlier Master, Coupling or other
        // bits; 2 gives On plus KswCompatible; any other number clears only On. For example, 0x32
        // with protocol 0 becomes 0x30. The group is marked even when the word does not change.
        flags = which == 1 ? ring_flag::On
              : which == 2 ? ring_flag::On | ring_flag::KswCompatible
                           : flags & ~ring_flag::On;
        in.touched(g);
    }
    // Master and coupling are read only when the ring is on after the protocol step. A nonzero
    // value sets the bit and 0 clears it, so 0x02 with master "1" becomes 0x12.
    if (flags & ring_flag::On) {
        const std::pair<const char*, uint32_t> bits[] = {{"D_CONF_ETH_REDUN_MASTER", ring_flag::Master},
                                                         {"D_CONF_ETH_REDUN_COUPLING", ring_flag::Coupling}};
        for (auto [setting, bit] : bits) {
            const std::string value = in.file.findValueToken(setting);
            if (isDoNothing(value)) continue;
            flags = decimalValue(value) != 0 ? flags | bit : flags & ~bit;
            in.touched(g);
        }
    }
    // The word is written back unconditionally, and the result of setItem is not checked; the mask
    // was already set above where the file changed something.
    in.row.setItem(item::Redundancy, in.block, flags);
    // With the ring on, the spanning-tree keys are not read at all, so those items keep the
    // device's values.
    if (!(flags & ring_flag::On)) importSpanningTree(in);
}

}  // namespace

uint32_t importLx6008File(const ConfigGeneration& row, DeviceRecord& copy, std::span<uint8_t> block,
                          ConfigFileText& file, uint64_t& changeMask) {
    // The change mask accumulates across all sections in this fixed order.
    Lx6008Import in{row, copy, block, file, changeMask};
    importNetwork(in);
    importSystem(in);
    importPorts(in);
    importEmailWarning(in);
    // Only row 5 reads the relay section. Rows 4 and 5 keep redundancy in the ring word; rows 2
    // and 3 take a plain 0–1 redundancy item and always read the spanning-tree keys.
    if (row.row >= 5) importRelayWarning(in);
    if (row.row >= 4) {
        importRing(in);
    } else {
        in.decimal("D_CONF_ETH_SPAN_REDUN", item::Redundancy, 0, 1, import_group::CommRedundancy);
        importSpanningTree(in);
    }
    // The import always returns 0, so importRow's error path is never taken for this importer.
    return 0;
}

}  // namespace ksw
