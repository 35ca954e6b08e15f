// The LX6008 configuration files of rows 2 to 5: exported byte for byte as the golden files
// (written by hand), imported back leniently.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "config/block_layout.h"
#include "config/config_export.h"
#include "config/value_lookup.h"
#include "support/scratch_dir.h"
#include "lx6008_samples.h"

namespace ksw {
namespace {

using namespace cfgtest;
namespace fs = std::filesystem;
using Block = std::vector<uint8_t>;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}


// The ids of the items whose bytes differ between two blocks of a row.
std::vector<int> differingItems(const ConfigGeneration& g, const Block& a, const Block& b) {
    std::vector<int> ids;
    for (const BlockItem& it : g.layout->items())
        for (ByteClaim claim : claimedBits(it))
            if ((a[claim.offset] ^ b[claim.offset]) & claim.mask) {
                ids.push_back(it.id);
                break;
            }
    return ids;
}

uint32_t importText(const ConfigGeneration& g, DeviceRecord& copy, Block& block, const std::string& text) {
    ConfigFileText file(text);
    uint64_t changes = 0;
    return g.importFile(g, copy, block, file, changes);
}

class Lx6008File : public ::testing::TestWithParam<Lx6008Sample> {
protected:
    const ConfigGeneration& gen() const { return configGenerationTable()[GetParam().row]; }
    DeviceRecord device() const { return sampleDevice(GetParam()); }
    Block block() const { return sampleBlock(gen(), GetParam()); }
    std::string exported() const { return exportFile(gen(), device(), block()); }
};

TEST_P(Lx6008File, ExportEqualsTheGoldenFileOnDisk) {
    const auto rows = selectGenerations(device());
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows.front()->row, GetParam().row);
    test::ScratchDir dir;
    const fs::path out = dir.path() / "export.ini";
    ASSERT_TRUE(writeConfigFile(out, exportFile(*rows.front(), device(), block())));
    EXPECT_EQ(readFile(out), readFile(fs::path(KSWCFG_GOLDEN_DIR) / GetParam().golden));
}

// The items a file cannot bring back: header and reserved words, the settings the exporter
// does not write (second DNS server, hide picture, the block's own password field, the 30-char
// location on row 5, the MDI flags of fibre ports), addresses written without value (netmask 0, DNS server all-ones, unset
// device IPs), and on row 5, whose ring is on, the spanning-tree settings the importer skips.
std::set<int> itemsNotCarried(const ConfigGeneration& g, const Block& block) {
    std::set<int> skip = {1, 2, 3, 104, 105, item::Dns2, item::HidePicture, item::Password, item::Netmask,
                          item::Dns1};
    for (int n = 1; n <= 8; ++n) {
        uint32_t ip = 0;
        if (g.getItem(item::deviceIp(n), block, ip) && ip == 0) skip.insert(item::deviceIp(n));
    }
    const uint16_t model = kLx6008Samples[g.row - 2].modelId;
    if (lx6008Port7IsFibre(model)) skip.insert(item::portSetting(7, 1));
    if (lx6008Port8IsFibre(model)) skip.insert(item::portSetting(8, 1));
    if (g.row == 5) {
        skip.insert(item::OldLocation);
        for (int n = 1; n <= 8; ++n)
            skip.insert({item::stpEnable(n), item::stpPortId(n), item::stpPathCost(n)});
        skip.insert({item::BridgeId, item::HelloTime, item::MaxAge, item::ForwardDelay});
    }
    return skip;
}

// Every item the file carries is changed in the device's block first; importing the file must
// bring each back, and leave the rest as it was.
TEST_P(Lx6008File, RoundTripRestoresEveryItemTheFileCarries) {
    const Block original = block();
    const std::string text = exported();
    Block changed = original;
    for (const BlockItem& it : gen().layout->items()) {
        if (itemsNotCarried(gen(), original).count(it.id)) continue;
        if (isTextEncoding(it.encoding)) {
            gen().setItem(it.id, changed, std::string_view("changed"));
        } else if (it.id == item::Redundancy && gen().row >= 4) {
            uint32_t v = 0;  // of the ring word, the file carries the ring's on bit in every state
            gen().getItem(it.id, changed, v);
            gen().setItem(it.id, changed, v ^ ring_flag::On);
        } else {
            uint32_t v = 0;
            gen().getItem(it.id, changed, v);
            gen().setItem(it.id, changed, v + 1);
        }
    }
    DeviceRecord copy = device();
    setFieldText(copy.password, "other");
    EXPECT_EQ(importText(gen(), copy, changed, text), 0u);
    EXPECT_EQ(differingItems(gen(), changed, original), std::vector<int>{});
    EXPECT_EQ(changed, original);
    EXPECT_EQ(fieldText(copy.password), "secret1");

    // Imported into the very block it came from, nothing changes.
    Block same = original;
    importText(gen(), copy, same, text);
    EXPECT_EQ(same, original);
}

TEST_P(Lx6008File, HeaderAndModelLineAloneChangeNothing) {
    Block b = block();
    DeviceRecord copy = device();
    importText(gen(), copy, b, "[Kestrelwire Server Configuration File]\n# Model Name\nModelName\tLX6008\n");
    EXPECT_EQ(b, block());
    EXPECT_EQ(fieldText(copy.password), "secret1");
}

// Every number key set to -1 (below every range, and 0xFFFFFFFF read as hexadecimal) and every
// address key to a text that does not parse: the lenient importer keeps the device's values.
TEST_P(Lx6008File, OutOfRangeNumbersAndBadAddressesAreIgnored) {
    const std::set<std::string> anyValue = {
        "TRAP",        "Community",   "Username",     "Password", "ServerName", "Location", "SysDescr",
        "Contact",     "MailServer",  "SMTPServer",   "SMTPAccount", "SMTPPassword", "1st_e-mail_address",
        "2nd_e-mail_address", "3rd_e-mail_address", "4th_e-mail_address",
        "WhichRedundant", "IsMaster", "Coupling",  // any value selects a ring setting
    };
    std::istringstream lines(exported());
    std::string bad;
    for (std::string line; std::getline(lines, line);) {
        const std::string key = line.substr(0, line.find('\t'));
        if (line.empty() || line[0] == '#' || line[0] == '[' || key == line || anyValue.count(key)) continue;
        bad += key + "\t-1\n";
    }
    ASSERT_GT(bad.size(), 1000u);
    Block b = block();
    DeviceRecord copy = device();
    EXPECT_EQ(importText(gen(), copy, b, bad), 0u);
    EXPECT_EQ(b, block());
}

TEST_P(Lx6008File, MalformedFilesNeverCrashTheImporter) {
    std::string binary;
    for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 7919) % 256);
    const std::string inputs[] = {
        binary,
        "ServerName\t" + std::string(1 << 16, 'x') + "\n",
        "ServerName\nIPAddress\nMaxAge\nWhichRedundant\nIsMaster\nPortLink_1\nTraffic_Threshold_1\n",
        "IPAddress\t999.1.1.1\nDNSIP1\t\xff\xfe\nMaxAge\t99999999999999999999\nServerEvents\t-\n",
        "\n\n\r\r\t\t  \n#\n",
    };
    for (const std::string& input : inputs) {
        Block b = block();
        DeviceRecord copy = device();
        EXPECT_EQ(importText(gen(), copy, b, input), 0u);
        EXPECT_EQ(b.size(), gen().blockSize());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Lx6008File, ::testing::ValuesIn(kLx6008Samples),
                         [](const auto& info) { return "Row" + std::to_string(info.param.row); });

class Lx6008Row : public ::testing::Test {
protected:
    const ConfigGeneration& row(int r) const { return configGenerationTable()[r]; }
    Block blockOf(int r) const { return sampleBlock(row(r), kLx6008Samples[r - 2]); }
    DeviceRecord deviceOf(int r) const { return sampleDevice(kLx6008Samples[r - 2]); }
    uint32_t number(int r, const Block& b, int id) const {
        uint32_t v = 0;
        EXPECT_TRUE(row(r).getItem(id, b, v)) << id;
        return v;
    }
    Block imported(int r, const std::string& text, DeviceRecord* copyOut = nullptr) const {
        Block b = blockOf(r);
        DeviceRecord copy = deviceOf(r);
        importText(row(r), copy, b, text);
        if (copyOut) *copyOut = copy;
        return b;
    }
};

TEST_F(Lx6008Row, MaxAgeBelowItsRangeIsIgnoredAndSixIsStoredInHundredths) {
    EXPECT_EQ(imported(2, "MaxAge\t5sec.\n"), blockOf(2));
    const Block b = imported(2, "MaxAge\t\t6sec.\n");
    EXPECT_EQ(b[642] | (b[643] << 8), 600);  // the row 2 block keeps the max age in hundredths at 642
}

TEST_F(Lx6008Row, AFileWithOnlyAServerNameChangesOnlyTheName) {
    Block expected = blockOf(2);
    row(2).setItem(item::Name, expected, std::string_view("Press 7 north"));
    DeviceRecord copy;
    EXPECT_EQ(imported(2,
                       "[Kestrelwire Server Configuration File]\r\n# Model Name\r\nModelName\tLX6008-SS-SC-T\r\n"
                       "ServerName\tPress 7 north  \r\n",
                       &copy),
              expected);
    EXPECT_EQ(fieldText(copy.password), "secret1");
}

TEST_F(Lx6008Row, AddressRules) {
    struct Case {
        const char* text;
        int id;
        uint32_t expected;
    };
    const Case cases[] = {
        {"Netmask\t255.255.255.255\n", item::Netmask, 0xFFFFFFFFu},   // a netmask may be all-ones
        {"IPAddress\t255.255.255.255\n", item::IpAddress, ip("192.0.2.10")},  // an address may not
        {"Gateway\t\t\n", item::Gateway, ip("192.0.2.1")},            // empty: does not parse
        {"Device2_IP\t192.0.2.102\n", item::deviceIp(2), ip("192.0.2.102")},
        {"DNSIP1\t10.0.0.2\n", item::Dns2, ip("10.0.0.2")},
        {"DNSIP1\tnot-an-address\n", item::Dns2, 0xFFFFFFFFu},     // stored as all-ones
    };
    for (const Case& c : cases) EXPECT_EQ(number(2, imported(2, c.text), c.id), c.expected) << c.text;
}

TEST_F(Lx6008Row, PasswordGoesToTheCopyAndUserNameIsBlankPadded) {
    DeviceRecord copy;
    const Block b = imported(2, "Password\tnew-password-longer-than-16\nUsername\tab\n", &copy);
    EXPECT_EQ(fieldText(copy.password), "new-password-lon");
    EXPECT_EQ(std::string(b.begin() + 72, b.begin() + 88), "ab" + std::string(14, ' '));
    const Block before = blockOf(2);
    EXPECT_EQ(std::string(b.begin() + 88, b.begin() + 104), std::string(before.begin() + 88, before.begin() + 104));
}

TEST_F(Lx6008Row, HexadecimalEventsAndRelayKeys) {
    EXPECT_EQ(number(2, imported(2, "ServerEvents\t40\n"), item::SystemEvents), 0x3Fu);  // 0x40 is out of range
    EXPECT_EQ(number(2, imported(2, "ServerEvents\t1F\n"), item::SystemEvents), 0x1Fu);
    EXPECT_EQ(number(2, imported(2, "PortEvents_3\t\t5\n"), item::emailPortEvents(3)), 5u);
    EXPECT_EQ(number(5, imported(5, "PortLink_1\t2\n"), item::relayLink(1)), 2u);
    EXPECT_EQ(number(5, imported(5, "PortLink_1\t3\n"), item::relayLink(1)), 1u);
    EXPECT_EQ(number(5, imported(5, "Traffic_Threshold_4\t100%\n"), item::relayThreshold(4)), 100u);
    EXPECT_EQ(number(5, imported(5, "Traffic_Threshold_4\t101%\n"), item::relayThreshold(4)), 90u);
    EXPECT_EQ(number(5, imported(5, "Traffic_Duration_4\t0 sec\n"), item::relayDuration(4)), 10u);
}

// Rows 4 and 5 keep the ring in the flag word of item 141; the spanning-tree keys are read only
// while the ring is off.
TEST_F(Lx6008Row, RingSettingsOnTheFlagWord) {
    struct Case {
        uint32_t before;
        const char* text;
        uint32_t after;
        bool stpRead;
    };
    using namespace ring_flag;
    const Case cases[] = {
        {0xFF, "WhichRedundant\t1\n", On, false},
        {0, "WhichRedundant\t2\nIsMaster\t1\nCoupling\t7\n", On | KswCompatible | Master | Coupling, false},
        {On | Master | 0x01, "WhichRedundant\t0\nIsMaster\t0\n", Master | 0x01, true},  // off: IsMaster skipped
        {On | Master, "IsMaster\t0\n", On, false},
        {On, "WhichRedundant\t9\n", 0, true},
    };
    for (const Case& c : cases) {
        Block b = blockOf(4);
        row(4).setItem(item::Redundancy, b, c.before);
        DeviceRecord copy = deviceOf(4);
        importText(row(4), copy, b, std::string(c.text) + "MaxAge\t30sec.\n");
        EXPECT_EQ(number(4, b, item::Redundancy), c.after) << c.text;
        EXPECT_EQ(number(4, b, item::MaxAge), c.stpRead ? 30u : 20u) << c.text;
    }
}

TEST(Lx6008Export, AddressesWithoutValue) {
    const Lx6008Sample& s = kLx6008Samples[0];
    const ConfigGeneration& g = configGenerationTable()[2];
    Block b = sampleBlock(g, s);
    g.setItem(item::IpAddress, b, 0xFFFFFFFFu);
    g.setItem(item::Netmask, b, ip("255.255.255.0"));
    g.setItem(item::Gateway, b, 0xFFFFFFFFu);
    g.setItem(item::Dns1, b, 0);
    g.setItem(item::deviceIp(8), b, 0);
    g.setItem(item::deviceIp(2), b, 0xFFFFFFFFu);
    const std::string text = exportFile(g, sampleDevice(s), b);
    for (const char* line : {"\nIPAddress\t255.255.255.255\n", "\nNetmask\t\t255.255.255.0\n", "\nGateway\t\t\n",
                             "\nDNSIP\t\n", "\nDevice2_IP\t255.255.255.255\n", "\nDevice8_IP\t\n\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(ConfigFileOnDisk, WrittenWithCrLfAndReplacedOnlyWhenComplete) {
    test::ScratchDir dir;
    const fs::path target = dir.path() / "switch.ini";
    ASSERT_TRUE(writeConfigFile(target, "a\nb\n"));
    EXPECT_EQ(readFile(target), "a\r\nb\r\n");
    ASSERT_TRUE(writeConfigFile(target, "c\n"));
    EXPECT_EQ(readFile(target), "c\r\n");

    // A destination that cannot take a file: nothing is written and nothing is left behind.
    EXPECT_FALSE(writeConfigFile(dir.path() / "missing-dir" / "x.ini", "x\n"));
    fs::create_directory(dir.path() / "folder.ini");
    EXPECT_FALSE(writeConfigFile(dir.path() / "folder.ini", "x\n"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.ini"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.ini", "switch.ini"}));
}

}  // namespace
}  // namespace ksw
