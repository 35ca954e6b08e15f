// The LX6008 exporter (rows 2 to 5): boxed section banners, each key documented by its
// caption and comment lines, values from the block's items.

#include <string>

#include "common/net_text.h"
#include "config/config_export.h"
#include "config/lx6008_format.h"

namespace ksw {

// Returns true for only four model ids, and each of them is also in lx6008Port8IsFibre's list, so
// a model with a fibre port 7 always has a fibre port 8 as well; portSection uses this to leave
// out port 7's MDI key.
bool lx6008Port7IsFibre(uint16_t modelId) {
    return modelId == 0x6038 || modelId == 0x6048 || modelId == 0x6088 || modelId == 0x6098;
}

// Returns true for eight model ids and false for any other id, including 0, so an unknown model
// gets the MDI key on port 8.
bool lx6008Port8IsFibre(uint16_t modelId) {
    switch (modelId) {
        case 0x6018: case 0x6028: case 0x6038: case 0x6048:
        case 0x6068: case 0x6078: case 0x6088: case 0x6098: return true;
        default: return false;
    }
}

namespace {

// These values are only printed as examples in the comment lines of warningComments and are never
// read from or written to the block.
constexpr const char* kExampleHost = "mail.example.com";
constexpr const char* kExampleAddress = "operator@example.com";
constexpr const char* kExampleAccount = "alarms";

// One export: the writer, the row and its block.
struct Lx6008Export {
    // The struct holds references only, so it is valid only for the duration of the
    // exportLx6008Sections call that builds it.
    ConfigWriter& out;
    const ConfigGeneration& row;
    const DeviceRecord& device;
    std::span<const uint8_t> block;

    // Preset to 0, so the key shows 0 if getItem leaves the value untouched, because its result is
    // ignored; the cast turns a value above INT_MAX negative, e.g. 0xFFFFFFFF becomes -1, which
    // "%x" still prints as ffffffff.
    int number(int id) const {
        uint32_t value = 0;
        row.getItem(id, block, value);
        return static_cast<int>(value);
    }
    // Same lookup as number but unsigned, for IP addresses and for the redundancy flag word, whose
    // bits are tested whole.
    uint32_t address(int id) const {
        uint32_t value = 0;
        row.getItem(id, block, value);
        return value;
    }
    // Text items such as names and servers; an item that getItem does not fill gives an empty
    // value.
    std::string text(int id) const {
        std::string value;
        row.getItem(id, block, value);
        return value;
    }
    static std::string k(const std::string& setting) { return ConfigWriter::key(setting); }
    // Appends the number to the setting, e.g. k(3, "D_CONF_ETH_PCFG_SPEED") keys
    // "D_CONF_ETH_PCFG_SPEED3".
    static std::string k(int n, const char* settingFormat) { return k(settingFormat + std::to_string(n)); }

    // Comment and a key line "%s<tabs>%s\n\n" with a text value.
    void textKey(const char* setting, const char* tabs, const std::string& value) {
        // Every key gets its comment lines first and a blank line after, so keys written this way
        // stand in their own paragraphs.
        out.comment(setting);
        out.put("%s%s%s\n\n", k(setting).c_str(), tabs, value.c_str());
    }
    // Comment and a key line with a number in the given format ("%d", "%x", "%dsec.").
    void numberKey(const char* setting, const char* tabs, const char* valueFormat, int value) {
        out.comment(setting);
        out.put("%s%s", k(setting).c_str(), tabs);
        // valueFormat is passed straight to put with one int, so it must hold exactly one %d or %x
        // conversion; e.g. "%dsec." with 2 writes "2sec.".
        out.put(valueFormat, value);
        out.text("\n\n");
    }
    // An address written without value when it is one of the "not set" forms.
    void addressKey(const char* setting, const char* tabs, uint32_t value, bool zeroEmpty, bool allOnesEmpty) {
        // For example, a gateway of 0xFFFFFFFF with allOnesEmpty true writes the key with an empty
        // value, while the IP address passes false for both and is always formatted.
        const bool empty = (zeroEmpty && value == 0) || (allOnesEmpty && value == 0xFFFFFFFFu);
        textKey(setting, tabs, empty ? std::string() : formatIp(value));
    }
    // Row 2 has none of these keys, row 3 adds SMTP, row 4 also the redundancy protocol keys, and
    // row 5 also the relay section, matching the items the layouts append.
    bool redundancyProtocolKeys() const { return row.row >= 4; }
    bool smtpKeys() const { return row.row >= 3; }
    bool relaySection() const { return row.row >= 5; }
};

// The tab strings differ per key to align values; the netmask counts as unset only at 0, the
// gateway and first DNS also at all ones.
void networkSection(Lx6008Export& e) {
    e.out.text("\n################################################\n"
               "# Advanced settings -- Config network settings #\n"
               "################################################\n\n");
    e.numberKey("D_CONF_ETH_FLAG_DHCP", "\t", "%x", e.number(item::Lx6008Dhcp));
    e.addressKey("D_CONF_ETH_IPADDR", "\t", e.address(item::IpAddress), false, false);
    e.addressKey("D_CONF_ETH_IPMASK", "\t\t", e.address(item::Netmask), true, false);
    e.addressKey("D_CONF_ETH_GATEWAY", "\t\t", e.address(item::Gateway), true, true);
    e.addressKey("D_CONF_ETH_DNSSIP", "\t", e.address(item::Dns1), true, true);
    e.textKey("D_CONF_ETH_TRAPS", "\t", e.text(item::TrapServer));
    e.textKey("D_CONF_ETH_COMMUNITY", "\t", e.text(item::Community));
}

void serverSection(Lx6008Export& e) {
    e.out.text("\n###############################################\n"
               "# Advanced settings -- Config server settings #\n"
               "###############################################\n\n");
    e.textKey("D_CONF_ETH_USERNAME", "\t", e.text(item::UserName));
    // The password value comes from the device record rather than the block, so the exported key
    // reflects the login used, not item 14.
    e.textKey("D_CONF_ETH_PASSWORD", "\t", fieldText(e.device.password));  // the login password
    e.textKey("D_CONF_ETH_NAME", "\t", e.text(item::Name));
    // Row 5 holds the 80-character location item; older rows hold the old location and also get a
    // different key name.
    if (e.relaySection())
        e.textKey("D_CONF_ETH_LOCATION", "\t\t", e.text(item::Location));
    else
        e.textKey("D_CONF_ETH_LOCATION_OLD", "\t\t", e.text(item::OldLocation));
    e.textKey("D_CONF_ETH_SYSDESCR", "\t\t", e.text(item::Description));
    e.textKey("D_CONF_ETH_CONTACT", "\t\t", e.text(item::Contact));
    // Web and telnet flags are written in hex, where 1 means the service is off.
    e.numberKey("D_CONF_ETH_FLAG_WEB", "\t", "%x", e.number(item::WebOff));
    e.numberKey("D_CONF_ETH_FLAG_TELNET", "\t", "%x", e.number(item::TelnetOff));
}

void portSection(Lx6008Export& e) {
    e.out.text("\n#################################################################\n"
               "# Advanced settings -- Config port settings                     #\n"
               "#                          WARNING!                             #\n"
               "#   If you select any option other than Auto-nego under         #\n"
               "# Speed,then you must select either MDI or MDIX under MDI/MDIX. #\n"
               "#################################################################\n"
               "# PortEnable : Enable/Disable Port flag.\n"
               "#\t\t--> ENABLE  : 0 \n"
               "#\t\t--> DISABLE : 1 \n"
               "# ProtMDIFlag : Set Cable Type is MDI or MDIX.\n"
               "#\t\t--> AUTO : 0 \n"
               "#\t\t--> MDIX : 1 \n"
               "#\t\t--> MDI  : 2 \n"
               "# PortSpeed : Port Speed.\n"
               "#\t\t--> AUTO    : 0 \n"
               "#\t\t--> 100FULL : 1 \n"
               "#\t\t--> 100HALF : 2 \n"
               "#\t\t--> 10FULL  : 3 \n"
               "#\t\t--> 10HALF  : 4 \n");
    // The model id decides whether ports 7 and 8 are fibre, which changes the key set per port.
    const uint16_t model = e.device.modelId;
    for (int n = 1; n <= 8; ++n) {
        e.out.put("# [LAN Port %d Setting]\n", n);
        e.out.put("%s\t%d\n", e.k(n, "D_CONF_ETH_PCFG_DISABLE").c_str(), e.number(item::portSetting(n, 0)));
        // A fibre port gets no MDI/MDIX key at all, only its enable and speed keys.
        const bool fibre = (n == 7 && lx6008Port7IsFibre(model)) || (n == 8 && lx6008Port8IsFibre(model));
        if (!fibre) e.out.put("%s\t%d\n", e.k(n, "D_CONF_ETH_PCFG_FLAG").c_str(), e.number(item::portSetting(n, 1)));
        e.out.put("%s\t%d\n\n", e.k(n, "D_CONF_ETH_PCFG_SPEED").c_str(), e.number(item::portSetting(n, 2)));
    }
}

void fastRecoveryAndDeviceIpSections(Lx6008Export& e) {
    e.out.text("\n#################################\n"
               "# Setup Line-Swap fast recovery #\n"
               "#################################\n");
    e.numberKey("D_CONF_ETH_FLAG_FASTRECOVERY", "\t", "%x", e.number(item::FastRecovery));
    e.out.text("\n############################################################\n"
               "# Setup Set device IP                                      #\n"
               "# The 'Set device IP' function is used to automatically    #\n"
               "# assign IP address to connected devices that are equipped #\n"
               "# with 'DHCP-Client' or 'RARP'protocol.                    #\n"
               "############################################################\n");
    // One comment block covers all eight device IP keys, and each key line follows without a blank
    // line between ports.
    e.out.comment("D_CONF_ETH_PCFG_DEVIP1");
    for (int n = 1; n <= 8; ++n) {
        const uint32_t ip = e.address(item::deviceIp(n));
        // Only 0 counts as unset here; all ones is still formatted, unlike the gateway in
        // networkSection.
        e.out.put("%s\t%s\n", e.k(n, "D_CONF_ETH_PCFG_DEVIP").c_str(), ip == 0 ? "" : formatIp(ip).c_str());
    }
    e.out.text("\n");
}

void mirrorSection(Lx6008Export& e) {
    e.out.text("\n####################################################\n"
               "# Setup Mirror Port                                #\n"
               "# Mirror port and Mirrored port can't set the same.#\n"
               "####################################################\n");
    e.numberKey("D_CONF_ETH_MIRROR_PORT", "\t", "%d", e.number(item::MirrorPort));
    e.numberKey("D_CONF_ETH_TARGET_PORT", "\t", "%d", e.number(item::MirroredPort));
    e.numberKey("D_CONF_ETH_MIRROR_DIR", "\t", "%d", e.number(item::WatchDirection));
}

void warningComments(Lx6008Export& e) {
    // Rows 3 and up document the SMTP server, account and password; row 2 documents only a single
    // mail server, matching the keys emailWarningSection writes.
    if (e.smtpKeys()) {
        e.out.text("# SMTPServer : SMTP server IP addr/name (max. length 30 words).\n");
        e.out.put("#\t\t--> Ex : %s\n", kExampleHost);
        e.out.text("# SMTPAccount : account of SMTP server(max. length 45 words).\n");
        e.out.put("#\t\t--> Ex : %s \n", kExampleAccount);
        e.out.text("# SMTPPassword : account password of SMTP server(max. length 45 words).\n"
                   "#\t\t--> Ex : rq47#9mW\n");
    } else {
        e.out.text("# MailServer : mail server IP addr/name (max. length 30 words).\n");
        e.out.put("#\t\t--> Ex : %s\n", kExampleHost);
    }
    for (int k = 1; k <= 4; ++k) {
        e.out.put("# %dst e-mail address (max. length 30 words).\n", k);  // "2st", "3st": the file's wording
        e.out.put("#\t\t--> Ex : %s\n", kExampleAddress);
    }
}

void emailWarningSection(Lx6008Export& e) {
    // Only row 5 names the relay part in the banner, since relayWarningSection runs only for that
    // row.
    if (e.relaySection()) {
        e.out.text("\n###################################\n"
                   "# Auto Warnning Setting           #\n"
                   "#    - Email Warnning Setting     #\n"
                   "#    - Relay Warnning Setting     #\n"
                   "###################################\n"
                   "# Email Warnning Setting #\n");
    } else {
        e.out.text("\n#########################\n"
                   "# Auto Warnning Setting #\n"
                   "#########################\n");
    }
    warningComments(e);
    // The server value comes from the same item on every row, but rows 3 and up write it as
    // D_CONF_ETH_WARN_SMTPSrv followed by the account and password, and row 2 writes it as
    // D_CONF_ETH_WARN_MAILS.
    if (e.smtpKeys()) {
        e.textKey("D_CONF_ETH_WARN_SMTPSrv", "\t", e.text(item::MailServer));
        e.textKey("D_CONF_ETH_WARN_SMTP_UNAME", "\t", e.text(item::SmtpAccount));
        e.textKey("D_CONF_ETH_WARN_SMTP_PASSWD", "\t", e.text(item::SmtpPassword));
    } else {
        e.textKey("D_CONF_ETH_WARN_MAILS", "\t", e.text(item::MailServer));
    }
    for (int k = 1; k <= 4; ++k)
        e.textKey(("D_CONF_ETH_WARN_TO" + std::to_string(k)).c_str(), "\t", e.text(item::emailAddress(k)));
    e.numberKey("D_CONF_ETH_WARN_SFLAG", "\t", "%x", e.number(item::SystemEvents));
    e.out.comment("D_CONF_ETH_WARN_PFLAG1");
    // Three lines per port with one blank line after them: event flags in hex, threshold with a
    // percent sign (80 gives "80%") and duration with " sec".
    for (int n = 1; n <= 8; ++n) {
        e.out.put("%s\t\t%x\n", e.k(n, "D_CONF_ETH_WARN_PFLAG").c_str(), e.number(item::emailPortEvents(n)));
        e.out.put("%s\t%d%%\n", e.k(n, "D_CONF_ETH_WARN_PLOAD").c_str(), e.number(item::emailThreshold(n)));
        e.out.put("%s\t%d sec\n\n", e.k(n, "D_CONF_ETH_WARN_PLOADTIME").c_str(), e.number(item::emailDuration(n)));
    }
}

void relayWarningSection(Lx6008Export& e) {
    e.out.text("\n###########################\n"
               "# Relay Warnning Setting  #\n"
               "###########################\n");
    // Only the first override item is written, under the single NORMAL key of row 5.
    e.numberKey("D_CONF_ETH_RELAY_SFLAG_NORMAL", "\t", "%d", e.number(item::relayOverride(1)));
    e.out.comment("D_CONF_ETH_RELAY_SFLAG_POWER1");
    for (int k = 1; k <= 2; ++k)
        e.out.put("%s\t%d\n\n", e.k(k, "D_CONF_ETH_RELAY_SFLAG_POWER").c_str(), e.number(item::relayPower(k)));
    e.out.comment("D_CONF_ETH_RELAY_PFLAG_LINK1");
    for (int n = 1; n <= 8; ++n)
        e.out.put("%s\t%d\n\n", e.k(n, "D_CONF_ETH_RELAY_PFLAG_LINK").c_str(), e.number(item::relayLink(n)));
    e.out.comment("D_CONF_ETH_RELAY_PFLAG_TRAF1");
    for (int n = 1; n <= 8; ++n) {
        e.out.put("%s\t\t%d\n", e.k(n, "D_CONF_ETH_RELAY_PFLAG_TRAF").c_str(), e.number(item::relayTraffic(n)));
        e.out.put("%s\t%d%%\n", e.k(n, "D_CONF_ETH_RELAY_PLOAD").c_str(), e.number(item::relayThreshold(n)));
        e.out.put("%s\t%d sec\n\n", e.k(n, "D_CONF_ETH_RELAY_PLOADTIME").c_str(), e.number(item::relayDuration(n)));
    }
}

// Rows 4 and 5 describe the ring by the flag word of item 141.
int whichRedundant(uint32_t flags) {
    // Flags without On give 0; On with KswCompatible gives 2 and On alone gives 1, e.g. a word
    // holding only On exports protocol 1.
    if (!(flags & ring_flag::On)) return 0;
    return (flags & ring_flag::KswCompatible) ? 2 : 1;
}

void redundancySection(Lx6008Export& e) {
    e.out.text("\n###################################################\n"
               "# Communication redundancy                        #\n"
               "# Establish Ethernet communication redundant path #\n"
               "###################################################\n");
    // Rows 4 and 5 split the flag word into protocol, master and coupling keys; rows 2 and 3 write
    // the word itself in decimal under D_CONF_ETH_SPAN_REDUN.
    if (e.redundancyProtocolKeys()) {
        // Read as unsigned so every flag bit survives the masks below.
        const uint32_t flags = e.address(item::Redundancy);
        e.numberKey("D_CONF_ETH_REDUN_PROTOCOL", "\t", "%d", whichRedundant(flags));
        e.out.text("\n###################################################\n"
                   "# Rapid Loop Setting.                              #\n"
                   "###################################################\n");
        e.numberKey("D_CONF_ETH_REDUN_MASTER", "\t", "%d", (flags & ring_flag::Master) ? 1 : 0);
        e.numberKey("D_CONF_ETH_REDUN_COUPLING", "\t", "%d", (flags & ring_flag::Coupling) ? 1 : 0);
        e.out.text("\n###################################################\n"
                   "# IEEE 802.1D Setting.                              #\n"
                   "###################################################\n");
    } else {
        e.numberKey("D_CONF_ETH_SPAN_REDUN", "\t", "%d", e.number(item::Redundancy));
    }
    // The bridge id and the three timers are written on every row, after either form of the
    // redundancy keys.
    e.numberKey("D_CONF_ETH_SPAN_BRIDGE_ID", "\t", "%d", e.number(item::BridgeId));
    e.numberKey("D_CONF_ETH_SPAN_HELLO_TIME", "\t", "%dsec.", e.number(item::HelloTime));
    e.numberKey("D_CONF_ETH_SPAN_MAX_AGE", "\t\t", "%dsec.", e.number(item::MaxAge));
    e.numberKey("D_CONF_ETH_SPAN_FD_DELAY", "\t", "%dsec.", e.number(item::ForwardDelay));
}

void spanningTreePortSection(Lx6008Export& e) {
    e.out.text("#################################\n");
    // The banner and SPT_EN text name IEEE 802.1D from row 4 on and the older redundancy wording
    // before it.
    e.out.text(e.redundancyProtocolKeys() ? "# IEEE 802.1D Port Settings.    #\n" : "# Comm. Redundancy Port Setting.#\n");
    e.out.text("#################################\n");
    e.out.text(e.redundancyProtocolKeys() ? "# SPT_EN : Enable/Disable IEEE 802.1D function.\n"
                                          : "# SPT_EN : Enable/Disable Spanning tree function.\n");
    e.out.text("#          0 Disable\n"
               "#          1 Enable\n"
               "# Port_ID : Range 0 - 255\n"
               "# PortCost : Range 1 - 65535\n\n");
    for (int n = 1; n <= 8; ++n) {
        const std::string port = std::to_string(n);
        e.out.put("# [Port %d]\n", n);
        // The port number sits inside the key name here, so the keys are built by concatenation
        // instead of the suffix form of k.
        e.out.put("%s\t\t%d\n", e.k("D_CONF_ETH_SPAN_PORT" + port + "_EN").c_str(), e.number(item::stpEnable(n)));
        e.out.put("%s\t%d\n", e.k("D_CONF_ETH_SPAN_PORT" + port + "_ID").c_str(), e.number(item::stpPortId(n)));
        e.out.put("%s\t%d\n\n", e.k("D_CONF_ETH_SPAN_PATH" + port + "_COST").c_str(), e.number(item::stpPathCost(n)));
    }
}

}  // namespace

void exportLx6008Sections(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                          std::span<const uint8_t> block) {
    // The sections write in this fixed order into one stream; reordering the calls reorders the
    // exported file.
    Lx6008Export e{out, row, device, block};
    networkSection(e);
    serverSection(e);
    portSection(e);
    fastRecoveryAndDeviceIpSections(e);
    mirrorSection(e);
    emailWarningSection(e);
    // Only row 5 blocks carry the relay items, so other rows skip this section entirely.
    if (e.relaySection()) relayWarningSection(e);
    redundancySection(e);
    spanningTreePortSection(e);
}

}  // namespace ksw
