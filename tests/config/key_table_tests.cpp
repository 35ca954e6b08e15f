/*
 * Tests the configuration key table, where each row holds a C type name, a setting name, a file
 * key and a caption. Rows are read by index through configKeyTable and by setting name through
 * keyOf, captionOf and commentLinesOf. The rows are checked at fixed indexes, so inserting or
 * dropping a row moves every later row and fails the cases past it. It also checks ksw726PortName,
 * which turns a port index into its printed name.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/key_comments.h"
#include "config/key_table.h"

namespace ksw {
namespace {

// One expected row: its index in configKeyTable() and the four strings it must hold.
struct RowCase {
    size_t index;
    const char* type;
    const char* setting;
    const char* key;
    const char* caption;
};

// Rows at the edges of every range, so a range one row too long or short shifts a neighbour.
TEST(ConfigKeyTable, RowsSitAtTheirTableIndexes) {
    // Row 2 holds the text NULL as key and caption, and row 195 an empty caption; both are
    // compared as text like any other row.
    const RowCase cases[] = {
        {0, "uchar", "D_CONF_ETH_NAME", "ServerName", "[Server Name]"},
        {2, "ulong", "D_CONF_ETH_MARK", "NULL", "NULL"},
        {13, "ulong", "D_CONF_ETH_FLAG_WEB508", "WebConfig", "[Web Configuration]"},
        {29, "uchar", "D_CONF_ETH_MIRROR_DIR", "WatchDirection", "[Watch Direction]"},
        {30, "uchar", "D_CONF_ETH_PCFG_DISABLE1", "Port1_Enable", "[Port Enable]"},
        {31, "uchar", "D_CONF_ETH_PCFG_FLAG1", "Port1_MDIFlag", "[ProtMDIFlag]"},
        {85, "uchar", "D_CONF_ETH_PCFG_PRIORITY8", "Port8_Priority", "[Priority]"},
        {86, "ulong", "D_CONF_ETH_PCFG_DEVIP9", "Device9_IP", "[Desired IP]"},
        {92, "char", "D_CONF_ETH_WARN_TO2", "2nd_e-mail_address", "[2nd_e-mail_address]"},
        {105, "ulong", "D_CONF_ETH_WARN_PLOADTIME1", "Traffic-Duration1", "[Duration]"},
        {120, "ulong", "D_CONF_ETH_WARN_PLOAD8", "Traffic-Threshold8", "[Threshold]"},
        {129, "uchar", "D_CONF_ETH_SPAN_TRK1_EN", "STP_EN9", "[Enable STP]"},
        {156, "ushort", "D_CONF_ETH_SPAN_TRK4_COST", "PortCost12", "[Port Cost]"},
        {161, "ulong", "D_CONF_ETH_SPAN_REDUN", "QuickSetup", "[Redundant Flag]"},
        {170, "ulong", "D_CONF_ETH_RELAY_SFLAG_POWER2", "Power_Input_2_failure(On->Off)", "[Power Events]"},
        {195, "ulong", "D_CONF_ETH_RELAY_PLOADTIME1", "Traffic_Duration_1", ""},
        {203, "char", "D_CONF_ETH_LOCATION", "Location", "[Server Location]"},
        {237, "uchar", "D_CONF_COSMAP0", "CosMap0", "[CoS Mapping]"},
        {245, "uchar", "D_CONF_VLAN_TYPE1", "VLANType1", "[VLAN Port Type]"},
        {257, "ushort", "D_CONF_VLAN_TYPE4", "VLANType4", "[VLAN Port Type]"},
        {276, "char", "D_CONF_VLAN_FRBVID8", "FrbVid8", "[Forbiden VID]"},
        {298, "ulong", "D_CONF_RELAY_SFLAG_DI2_OFF2ON", "RW_DI2_F2N", "[DI 2(Off->On)]"},
        {310, "char", "D_CONF_GRANTIP_IP1", "AccessIp1", "[Accessible IP Index 1]"},
        {311, "char", "D_CONF_GRANTIP_IP2", "AccessIp2", "[AccessibleIP Index 2]"},
        {331, "char", "D_CONF_ETH_TRAPS", "TRAP", "[TRAP Server]"},
        {353, "uchar", "D_CONF_TOSMAP_61_64", "ToSMap61-64", "[ToS Map]"},
        {357, "ushort", "D_CONF_VLAN_SYS_VID", "SysVID", "[Management VLAN]"},
        {365, "ushort", "D_CONF_ETH_PORTTRUNKING_P8", "Port8_SetToTrunk", "[Port 8]"},
    };
    auto table = configKeyTable();
    // The size is asserted first, so the indexed reads below stay inside the table.
    ASSERT_EQ(table.size(), kConfigKeyRows);
    for (const RowCase& c : cases) {
        const ConfigKeyEntry& row = table[c.index];
        EXPECT_EQ(row.typeName, c.type) << c.index;
        EXPECT_EQ(row.settingName, c.setting) << c.index;
        EXPECT_EQ(row.fileKey, c.key) << c.index;
        EXPECT_EQ(row.caption, c.caption) << c.index;
    }
    std::set<std::string> names;
    // insert().second is false on a repeated name, so each setting name may appear once; file keys
    // may repeat, as the two Location settings below show.
    for (const ConfigKeyEntry& row : table) EXPECT_TRUE(names.insert(row.settingName).second) << row.settingName;
}

TEST(ConfigKeyTable, KeysAndCaptionsBySettingName) {
    EXPECT_EQ(keyOf("D_CONF_ETH_IPADDR"), "IPAddress");
    EXPECT_EQ(captionOf("D_CONF_ETH_IPADDR"), "[IP Address]");
    // Settings that share a file key keep their own captions.
    EXPECT_EQ(keyOf("D_CONF_ETH_LOCATION508"), "Location");
    EXPECT_EQ(captionOf("D_CONF_ETH_LOCATION508"), "[Switch Location]");
    // An unknown setting name gives empty strings, not an error.
    EXPECT_EQ(keyOf("D_CONF_NO_SUCH_SETTING"), "");
    EXPECT_EQ(captionOf("D_CONF_NO_SUCH_SETTING"), "");
}

TEST(ConfigKeyTable, CommentLinesOfASetting) {
    // Sixteen lines indexed 0 to 15, the index padded to two places, each line ending in a
    // newline.
    const auto& bridge = commentLinesOf("D_CONF_ETH_SPAN_BRIDGE_ID");
    ASSERT_EQ(bridge.size(), 16u);
    EXPECT_EQ(bridge[0], "#  0: 0\n");
    EXPECT_EQ(bridge[15], "# 15: 61440\n");
    EXPECT_EQ(commentLinesOf("D_CONF_PORT_LOCK3"), std::vector<std::string>{"# Lock Port 3\n"});
    // A setting without comment lines gives an empty vector.
    EXPECT_TRUE(commentLinesOf("D_CONF_ETH_USERNAME").empty());
}

TEST(Ksw726PortNames, ModulePortsGigabitPortsAndTrunks) {
    // Indexes 0 to 23 are module ports, four per module: 23 gives module 23/4+1 = 6 and port
    // 23%4+1 = 4, so "6-4". Indexes 24 and 25 are G-1 and G-2, 26 to 29 are Trk1 to Trk4, and any
    // index outside 0 to 29 gives an empty name.
    const std::pair<int, const char*> cases[] = {{0, "1-1"}, {3, "1-4"},  {4, "2-1"},  {23, "6-4"},
                                                 {24, "G-1"}, {25, "G-2"}, {26, "Trk1"}, {29, "Trk4"},
                                                 {30, ""},    {-1, ""}};
    for (auto [index, name] : cases) EXPECT_EQ(ksw726PortName(index), name) << index;
}

}  // namespace
}  // namespace ksw
