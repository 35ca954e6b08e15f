/*
 * Holds the comment lines that follow a setting's caption in an exported file, keyed by setting
 * name. The map is filled once, on the first lookup, by four functions that each cover one area.
 * commentLinesOf searches it with the caller's string_view, because the std::less<> comparator
 * compares without building a std::string. Settings absent from the map, including most numbered
 * ones past port 1, get an empty list.
 */
#include "config/key_comments.h"

#include <map>

#include "common/format.h"

namespace ksw {
namespace {

using Lines = std::vector<std::string>;
using Table = std::map<std::string, Lines, std::less<>>;

// Lists shared by settings with the same choices; each assignment below copies the list into the
// setting's entry.
const Lines kDisableEnable = {"# 0 Disable\n", "# 1 Enable\n"};
const Lines kAddressForm = {"# (xxx.xxx.xxx.xxx)\n"};
// POWER2 writes its list out separately with a space before "(relay", so reusing this one would
// change the exported text.
const Lines kRelayChoice = {"# 0 Disable\n", "# 1 Enable(relay 1)\n", "# 2 Enable(relay 2)\n"};
const Lines kRedundantPorts = {"# 1st Redundant port (1-8)\n", "# 2nd Redundant port (1-8)\n"};

void addSystemComments(Table& t) {
    t["D_CONF_ETH_FLAG_DHCP"] = kDisableEnable;
    t["D_CONF_ETH_FLAG_FASTRECOVERY"] = {"# Enable/Disable Line-Swap fast recovery for all ports.\n",
                                         "# 0 Disable All Ports\n", "# 1 Enable All Ports\n"};
    t["D_CONF_ETH_FLAG_HIDE"] = {"# Show picture on web page.\n", "# 0 Disable\n", "# 1 Enable\n"};
    // These two flags count the other way round: 1 turns the service off, 0 on.
    t["D_CONF_ETH_FLAG_WEB"] = {"# 1 Disable Web Configuration\n", "# 0 Enable Web Configuration\n"};
    t["D_CONF_ETH_FLAG_TELNET"] = {"# 1 Disable Telnet Console\n", "# 0 Enable Telnet Console\n"};
    // Only the IP address carries the not-set note; mask, gateway and DNS get the bare address
    // form.
    t["D_CONF_ETH_IPADDR"] = {"# IP address 255.255.255.255 means not set\n", "# (xxx.xxx.xxx.xxx)\n"};
    t["D_CONF_ETH_IPMASK"] = kAddressForm;
    t["D_CONF_ETH_GATEWAY"] = kAddressForm;
    t["D_CONF_ETH_DNSSIP"] = kAddressForm;
    t["D_CONF_ETH_TRAPS"] = {"# IP or String (Max. length = 30 words.)\n"};
    t["D_CONF_ETH_USERPWD"] = {"# User Password (Max. length = 16 words.)\n"};
    t["D_CONF_ETH_ADMINPWD"] = {"# Admin Password (Max. length = 16 words.)\n"};
    t["D_CONF_ETH_NAME"] = {"# Server name (max. length = 30 words.)\n"};
    t["D_CONF_ETH_NAME508"] = {"# Switch name (max. length = 30 words.)\n"};
    t["D_CONF_ETH_COMMUNITY"] = {"# SNMP Community name (max. length = 30 words.)\n"};
    t["D_CONF_ETH_LOCATION_OLD"] = {"# Server location (max. length = 30 words.)\n"};
    t["D_CONF_ETH_LOCATION"] = {"# Server location (max. length = 80 words.)\n"};
    t["D_CONF_ETH_LOCATION508"] = {"# Switch location (max. length = 80 words.)\n"};
    t["D_CONF_ETH_SYSDESCR"] = {"# Server description (max. length = 30 words.)\n"};
    t["D_CONF_ETH_SYSDESCR508"] = {"# Switch description (max. length = 30 words.)\n"};
    t["D_CONF_ETH_CONTACT"] = {"# Server Contact Info. (max. length = 30 words.)\n"};
    t["D_CONF_ETH_CONTACT508"] = {"# Switch Contact Info. (max. length = 30 words.)\n"};
}

void addPortComments(Table& t) {
    t["D_CONF_ETH_MIRROR_PORT"] = {"# Mirror port number (no. 1 ~ 8).\n", "# Set '0' indicates not use.\n"};
    t["D_CONF_ETH_TARGET_PORT"] = {"# Mirrored port number (no. 1 ~ 8).\n", "# Set '0' indicates not use.\n"};
    t["D_CONF_ETH_MIRROR_DIR"] = {"# Watch Direction.\n", "# 0 Input data stream\n", "# 1 Output data stream\n",
                                  "# 2 Bi-directional\n"};
    // Only the port-1 names are entered here, so DEVIP2-12, PRIORITY2-8 and GROUP2-8 look up to
    // the empty list.
    t["D_CONF_ETH_PCFG_DEVIP1"] = {"# DeviceIP : (XXX.XXX.XXX.XXX)\n"};
    t["D_CONF_ETH_PCFG_PRIORITY1"] = {"# 1 HIGH\n", "# 0 LOW\n"};
    t["D_CONF_ETH_PCFG_GROUP1"] = {"# Group1(bit 0)+Group2(bit 1)+Group3(bit 2)+Group4(bit 3)\n", "# 00 No Group\n",
                                   "# 01 Group1\n", "# 02 Group2\n", "# 04 Group3\n", "# 08 Group4\n"};
    // Each port lock gets its own number, e.g. D_CONF_PORT_LOCK3 gives "# Lock Port 3\n".
    for (int n = 1; n <= 8; ++n) t[formatString("D_CONF_PORT_LOCK%d", n)] = {formatString("# Lock Port %d\n", n)};
    t["D_CONF_QOS_SCHEDULE"] = {"# Queuing Mechanism\n", "# Weight Fair(8:4:2:1)               : 0\n",
                                "# Strict(High Priority First Always) : 1\n"};
    // The name must match the key table's spelling letter for letter, as lookup is exact.
    t["D_CONF_IGMPSNOOP_QUERY_PERIDO"] = {"# range is 30-400 (second)\n"};
}

void addWarningComments(Table& t) {
    // Hex bits of the event word, summed: e.g. 05 enables cold start and configuration change.
    t["D_CONF_ETH_WARN_SFLAG"] = {"# 00\tDisable All.\n",
                                  "# 01\tEnable Server Cold Start.\n",
                                  "# 02\tEnable Server Warm Start.\n",
                                  "# 04\tEnable Configuration Change Activated.\n",
                                  "# 08\tEnable Power Transition (On->Off).\n",
                                  "# 10\tEnable Power Transition (Off->On).\n",
                                  "# 20\tEnable Authentication Failure.\n",
                                  "# 40\tEnable Comm. Redundancy Topology Changed.\n"};
    // Entered for port 1 only, like the port settings above.
    t["D_CONF_ETH_WARN_PFLAG1"] = {"# PortEvents = LINK_ON(bit 0)+LINK_OFF(bit 1)+OVER(bit 2)\n",
                                   "# 00\tDisable All.\n",
                                   "# 01\tEnable Link-ON.\n",
                                   "# 02\tEnable Link-OFF.\n",
                                   "# 04\tEnable Traffic-Overload.\n",
                                   "# Traffic-Threshold : Range 0 ~ 100 %.\n",
                                   "# Traffic-Duration : Range 1 ~ 300 (sec.)\n"};
    // Both override numbers and the first power input take the plain two-choice list; the second
    // power input instead names a relay.
    for (const char* s : {"D_CONF_ETH_RELAY_SFLAG_NORMAL", "D_CONF_RELAY_SFLAG_NORMAL1", "D_CONF_RELAY_SFLAG_NORMAL2",
                          "D_CONF_ETH_RELAY_SFLAG_POWER1"})
        t[s] = kDisableEnable;
    t["D_CONF_ETH_RELAY_SFLAG_POWER2"] = {"# 0 Disable\n", "# 1 Enable (relay 1)\n", "# 2 Enable (relay 2)\n"};
    t["D_CONF_ETH_RELAY_PFLAG_LINK1"] = {"# 0 Ignore\n", "# 1 Off->On\n", "# 2 On->Off\n"};
    t["D_CONF_ETH_RELAY_PFLAG_TRAF1"] = {"# 0 Disable\n", "# 1 Enable\n", "# Traffic-Threshold : Range 0 ~ 100 %.\n",
                                         "# Traffic-Duration : Range 1 ~ 300 (sec.)\n"};
    // Only DI 1 On->Off has a comment; the other three DI settings look up to the empty list.
    t["D_CONF_RELAY_SFLAG_DI1_ON2OFF"] = kRelayChoice;
}

void addRedundancyComments(Table& t) {
    t["D_CONF_ETH_REDUN_PORT1"] = kRedundantPorts;
    t["D_CONF_ETH_REDUN_PORT2"] = kRedundantPorts;
    t["D_CONF_ETH_RSTP_VERSION"] = {"# Force Version\n", "# 0 STP\n", "# 2 RSTP\n"};
    t["D_CONF_ETH_REDUN_CPL_PORT"] = {"# Coupling port (1-8)\n"};
    t["D_CONF_ETH_REDUN_CPL_CTRLPORT"] = {"# Coupling control port (1-8)\n"};
    t["D_CONF_ETH_SPAN_REDUN"] = {"# Redundant Ring quick setup.\n", "# 0 Disable\n", "# 1 Enable\n"};
    // D_CONF_ETH_REDUN_PROTOCOL offers three choices and D_CONF_ETH508_REDUN_PROTOCOL below only
    // two, so each keeps its own list.
    t["D_CONF_ETH_REDUN_PROTOCOL"] = {"# Protocol of Redundancy.\n", "# 0 IEEE 802.1D\n",
                                      "# 1 Rapid Loop with LX6008 series\n", "# 2 Rapid Loop with KSW series\n"};
    t["D_CONF_ETH508_REDUN_PROTOCOL"] = {"# Protocol of Redundancy.\n", "# 0 IEEE 802.1W/D\n", "# 1 Rapid Loop\n"};
    t["D_CONF_ETH_REDUN_MASTER"] = {"# Set to be Master.\n", "# 0 NO\n", "# 1 Yes\n"};
    t["D_CONF_ETH_REDUN_COUPLING"] = {"# Redundant Ring Coupling.\n", "# 0 Disable\n", "# 1 Enable\n"};
    Lines priorities;
    // Sixteen lines, index i standing for priority i*4096, e.g. "#  3: 12288"; %2d pads indices
    // below 10 to two columns.
    for (int i = 0; i < 16; ++i) priorities.push_back(formatString("# %2d: %d\n", i, i * 4096));
    t["D_CONF_ETH_SPAN_BRIDGE_ID"] = priorities;
    t["D_CONF_ETH_SPAN_HELLO_TIME"] = {"# Range 1 to 10 seconds\n"};
    t["D_CONF_ETH_SPAN_MAX_AGE"] = {"# Range 6 to 40 seconds\n"};
    t["D_CONF_ETH_SPAN_FD_DELAY"] = {"# Range 4 to 30 seconds\n"};
}

const Table& table() {
    // The immediately invoked lambda runs once, at the first call, and later calls return the
    // finished map.
    static const Table t = [] {
        Table built;
        addSystemComments(built);
        addPortComments(built);
        addWarningComments(built);
        addRedundancyComments(built);
        return built;
    }();
    return t;
}

}  // namespace

const std::vector<std::string>& commentLinesOf(std::string_view settingName) {
    // Unknown names get this static empty list, so the returned reference stays valid either way.
    static const Lines none;
    auto it = table().find(settingName);
    return it == table().end() ? none : it->second;
}

}  // namespace ksw
