// The configuration files of the KSW-508/QLB rows 0 and 1 and the KSW-726: exported byte for
// byte as the golden files (written by hand), imported back (row 0 leniently, rows 1 and 6
// strictly, with the group of the first wrong value).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/block_layout.h"
#include "config/config_export.h"
#include "config/import_errors.h"
#include "config/ksw_format.h"
#include "config/value_lookup.h"
#include <sstream>
#include "ksw_samples.h"
#include "platform/notifier.h"

namespace ksw {
namespace {

using namespace cfgtest;
namespace fs = std::filesystem;
using Block = std::vector<uint8_t>;

std::string readGolden(const char* name) {
    std::ifstream in(fs::path(KSWCFG_GOLDEN_DIR) / name, std::ios::binary);
    std::string crlf((std::istreambuf_iterator<char>(in)), {});
    std::string lf;
    for (size_t i = 0; i < crlf.size(); ++i)
        if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) lf += crlf[i];
    return lf;
}

uint32_t importText(const ConfigGeneration& g, DeviceRecord& copy, Block& block, const std::string& text) {
    ConfigFileText file(text);
    uint64_t changes = 0;
    return g.importFile(g, copy, block, file, changes);
}

class KswFile : public ::testing::TestWithParam<KswSample> {
protected:
    const ConfigGeneration& gen() const { return configGenerationTable()[GetParam().row]; }
    DeviceRecord device() const { return kswSampleDevice(GetParam()); }
    Block block() const { return kswSampleBlock(gen()); }
    std::string exported(const Block& b) const {
        Block withAdmin = b;
        gen().setItem(item::Password, withAdmin, fieldText(device().password));  // as the export does on row 6
        return exportFile(gen(), device(), withAdmin);
    }
};

TEST_P(KswFile, ExportEqualsTheGoldenFile) {
    const auto rows = selectGenerations(device());
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows.front()->row, GetParam().row);
    const std::string text = exported(block());
    const std::string golden = readGolden(GetParam().golden);
    ASSERT_FALSE(golden.empty());
    // Line by line first, so that a difference names its line.
    std::istringstream a(text), b(golden);
    std::string la, lb;
    for (int line = 1; std::getline(b, lb); ++line) {
        ASSERT_TRUE(std::getline(a, la)) << "export ends before golden line " << line;
        ASSERT_EQ(la, lb) << "line " << line;
    }
    EXPECT_EQ(text, golden);
}

// A factory-fresh block: zero, with the blank-padded fields a switch keeps as blanks.
Block freshBlock(const ConfigGeneration& g) {
    Block b(g.blockSize(), 0);
    for (const BlockItem& it : g.layout->items())
        if (it.encoding == Encoding::BlankPadded) g.setItem(it.id, b, std::string_view{});
    return b;
}

// Export, import into a fresh block of the same generation, export again: the same file.
TEST_P(KswFile, RoundTripThroughAFreshBlockGivesTheSameFile) {
    const std::string first = exported(block());
    Block fresh = freshBlock(gen());
    DeviceRecord copy = device();
    ASSERT_EQ(importText(gen(), copy, fresh, first), 0u);
    EXPECT_EQ(exported(fresh), first);
}

INSTANTIATE_TEST_SUITE_P(Rows, KswFile, ::testing::ValuesIn(kKswSamples),
                         [](const auto& info) { return "Row" + std::to_string(info.param.row); });

const KswSample& sampleOfRow(int row) {
    for (const KswSample& s : kKswSamples)
        if (s.row == row) return s;
    return kKswSamples[0];
}

// The sample's exported file with lines put right after the model line, where they are the
// first occurrence of their keys.
std::string sampleFileWith(int row, const std::string& lines) {
    const KswSample& s = sampleOfRow(row);
    const ConfigGeneration& g = configGenerationTable()[row];
    Block b = kswSampleBlock(g);
    g.setItem(item::Password, b, std::string_view("admin726"));
    std::string text = exportFile(g, kswSampleDevice(s), b);
    const size_t afterModel = text.find('\n', text.find("ModelName")) + 1;
    return text.insert(afterModel, lines);
}

std::string minimalFile(const char* model, const std::string& lines) {
    return "[Kestrelwire Server Configuration File]\n# Model Name\nModelName\t" + std::string(model) + "\n" + lines;
}

std::string vlanIdsFrom(int first, int count) {
    std::string ids;
    for (int i = 0; i < count; ++i) ids += (i ? "," : "") + std::to_string(first + i);
    return ids;
}

struct StrictCase {
    const char* what;
    int row;
    std::string file;
    uint32_t mask;           // 0: the import passes
    const char* groupWord;   // the message's group word; null: no message
};

// The strict importers stop at the first value that fails (in key-set order) and leave the
// block as it was.
TEST(KswStrictImport, FirstFailingValueGivesItsGroup) {
    namespace g = import_group;
    const std::string longName(31, 'n');
    const StrictCase cases[] = {
        {"MaxAge 5", 1, sampleFileWith(1, "MaxAge\t5(sec.)\n"), g::CommRedundancy, "comm. redundancy"},
        {"BridgeId 4096", 1, sampleFileWith(1, "BridgeId\t4096\n"), 0, nullptr},
        {"BridgeId 4097", 1, sampleFileWith(1, "BridgeId\t4097\n"), g::CommRedundancy, "comm. redundancy"},
        {"class D AccessIp3", 1, sampleFileWith(1, "AccessIp3\t224.0.0.5/255.255.255.0\n"), g::AccessibleIp, "accessible ip"},
        {"--- without trunking", 1, sampleFileWith(1, "Port5_SetToTrunk\t0\nPort6_SetToTrunk\t0\n"), g::IgmpSnooping,
         "IGMP Snooping"},
        {"--- with a trunk", 1, minimalFile("KSW-508", "Port1_SetToTrunk\t2\nPort2_SetToTrunk\t2\nIGMPSNOOP\t---\t1\t0\t\n"),
         0, nullptr},
        {"LockPort3 without UMAC", 1, minimalFile("KSW-508", "LockPort3\t1\nUMAC 00-60-E9-00-00-04 4 0\n"), g::PortLock,
         "port lock"},
        {"LockPort3 with UMAC", 1, minimalFile("KSW-508", "LockPort3\t1\nUMAC 00-60-E9-00-00-03 3 0\n"), 0, nullptr},
        {"Port1_Speed and SwitchName", 1, sampleFileWith(1, "Port1_Speed\t9\nSwitchName\t" + longName + "\n"), g::System,
         "system"},
        {"17-character UserPassword", 1, sampleFileWith(1, "UserPassword\t12345678901234567\n"), g::UserPassword, nullptr},
        {"Netmask not a dotted quad", 1, sampleFileWith(1, "Netmask\t255.255.255\n"), g::Network, "network"},
        {"one-port trunk group", 1, minimalFile("KSW-508", "Port1_SetToTrunk\t3\n"), g::PortTrunking, "port trunking"},
        {"ToS map queue 4", 1, sampleFileWith(1, "ToSMap1-4\t0|0|4|0\n"), g::Qos, "QoS"},
        {"rate 3M", 1, sampleFileWith(1, "RLI_port1\t2 3M 0 0 1\n"), g::RateLimiting, "rate limiting"},
        {"65 VLANs", 1, sampleFileWith(1, "FixVid1\t" + vlanIdsFrom(100, 65) + "\n"), g::Vlan, "802.1q VLAN"},
        {"64 VLANs fit", 1, minimalFile("KSW-508", "FixVid1\t" + vlanIdsFrom(100, 64) + "\n"), 0, nullptr},
        {"unicast MMAC", 1, minimalFile("KSW-508", "MMAC 00-60-E9-00-00-01 1,2\n"), g::StaticMulticast,
         "static multicast address"},
        {"multicast UMAC", 1, minimalFile("KSW-508", "UMAC 01-00-5E-00-00-01 1 0\n"), g::StaticUnicast,
         "static unicast mac address"},
        {"class D Device3_IP", 1, sampleFileWith(1, "Device3_IP\t239.1.1.1\n"), g::SetDeviceIp, "set device ip"},
        {"KSW-726 model name", 6, sampleFileWith(6, "").replace(sizeof "[Kestrelwire Server Configuration File]\n# Model Name\nModelName\t" - 1, 7, "KSW-508"),
         g::ModelName, nullptr},
        {"KSW-726 header", 6, "[Kestrelwire Config]\nModelName\tKSW-726\n", g::FileHeader, nullptr},
        {"KSW-726 trunk group 5", 6, sampleFileWith(6, "Port_1-1_TrunkGroup\t5\n"), g::PortTrunking, "port trunking"},
        {"KSW-726 trunk of an absent port", 6, sampleFileWith(6, "Port_2-1_TrunkGroup\t5\n"), 0, nullptr},
        {"KSW-726 rate 11", 6, sampleFileWith(6, "RLI_SET_1-1\t11\n"), g::Bandwidth, "bandwith management"},
        {"KSW-726 CF flag 2", 6, sampleFileWith(6, "CF_Firm_En\t2\n"), g::Cf, "cf"},
        {"KSW-726 GMRP 2", 6, sampleFileWith(6, "GMRP_EN_G-1\t2\n"), g::Gmrp, "gmrp"},
        {"KSW-726 802.1X 2", 6, sampleFileWith(6, "Dot1x_EN_3-4\t2\n"), g::Dot1x, "802.1X"},
        {"KSW-726 unknown ring port", 6, sampleFileWith(6, "RapidLoopPort1\t7-1\n"), g::CommRedundancy, "comm. redundancy"},
    };
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigGeneration& g = configGenerationTable()[c.row];
        const Block before = kswSampleBlock(g);
        Block block = before;
        DeviceRecord copy = kswSampleDevice(sampleOfRow(c.row));
        EXPECT_EQ(importText(g, copy, block, c.file), c.mask);
        if (c.mask != 0) EXPECT_EQ(block, before) << "a failed import changed the block";
        const auto message = importErrorMessage(c.mask);
        if (c.groupWord)
            ASSERT_TRUE(message && message->find(std::string(" ") + c.groupWord + " function") != std::string::npos);
        else
            EXPECT_FALSE(message.has_value());
    }
}

// Row 1 shows the offending value of Traffic_Threshold_2 to 8 before the relay alarm message.
TEST(KswStrictImport, RelayThresholdAbove100IsShownFirst) {
    RecordingNotifier said;
    ScopedNotifier scope(said);
    const ConfigGeneration& g = configGenerationTable()[1];
    Block block = kswSampleBlock(g);
    DeviceRecord copy = kswSampleDevice(sampleOfRow(1));
    EXPECT_EQ(importText(g, copy, block, sampleFileWith(1, "Traffic_Threshold_2\t150%\n")), import_group::RelayAlarm);
    ASSERT_EQ(said.messages().size(), 1u);
    EXPECT_EQ(said.messages()[0].text, "150%");
    EXPECT_EQ(said.messages()[0].icon, MessageIcon::None);
}

// A file of a header, a model line and SwitchName changes the name and, as row 1 rebuilds the
// VLAN table from the file, leaves the switch without VLAN entries; nothing else changes.
TEST(KswStrictImport, MinimalRow1FileRenamesAndRemovesTheVlans) {
    const ConfigGeneration& g = configGenerationTable()[1];
    const Block before = kswSampleBlock(g);
    Block block = before;
    DeviceRecord copy = kswSampleDevice(sampleOfRow(1));
    ASSERT_EQ(importText(g, copy, block, minimalFile("KSW-508", "SwitchName\tPress 7 north\n")), 0u);
    EXPECT_EQ(textItem(g, block, item::Name), "Press 7 north");
    EXPECT_TRUE(vlansInUse(g, block).empty());
    for (const BlockItem& it : g.layout->items()) {
        const bool vlan = it.id >= item::vlanWord(0) && it.id < item::vlanRouters(0);
        if (it.id == item::Name || vlan) continue;
        for (ByteClaim claim : claimedBits(it))
            ASSERT_EQ(block[claim.offset] & claim.mask, before[claim.offset] & claim.mask) << "item " << it.id;
    }
}

// Row 0 keeps the block's value wherever the file's value fails its test and never fails.
TEST(KswLenientImport, Row0SkipsWrongValuesAndAppliesTheRest) {
    const ConfigGeneration& g = configGenerationTable()[0];
    Block block = kswSampleBlock(g);
    DeviceRecord copy = kswSampleDevice(sampleOfRow(0));
    const std::string file = minimalFile("KSW-508", "MaxAge\t5(sec.)\nForwarding\t30(sec.)\nPort_ID1\t16\nWatchDirection\t0\n"
                                                     "SwitchName\t" + std::string(40, 'x') + "\nFixVid2\t" +
                                                     vlanIdsFrom(100, 70) + "\nMMAC 01-00-5E-00-01 1\nUMAC 00-60-E9-00-00-09 8 1\n");
    ASSERT_EQ(importText(g, copy, block, file), 0u);
    EXPECT_EQ(numberItem(g, block, item::MaxAge), 20u);
    EXPECT_EQ(numberItem(g, block, item::ForwardDelay), 30u);
    EXPECT_EQ(numberItem(g, block, item::stpPortId(1)), 8u);
    EXPECT_EQ(numberItem(g, block, item::WatchDirection), 2u);
    EXPECT_EQ(textItem(g, block, item::Name), std::string(30, 'x'));
    EXPECT_EQ(vlansInUse(g, block).size(), 64u);  // the table filled up; the other ids were dropped
    EXPECT_EQ(multicastRecords(g, block).size(), 2u);  // the only MMAC record was malformed: the old ones stay
    ASSERT_EQ(unicastRecords(g, block).size(), 1u);
    EXPECT_EQ(numberItem(g, block, item::unicastPort(0)), 7u);
}

// A line longer than the 511-character line buffer is skipped whole: neither a cut value nor a
// piece of it taken for a key line reaches the block.
TEST(KswStrictImport, OverlongLinesAreSkippedWhole) {
    for (int row : {0, 1, 6}) {
        SCOPED_TRACE(row);
        const ConfigGeneration& g = configGenerationTable()[row];
        const std::string file = minimalFile(row == 6 ? "KSW-726" : "KSW-508",
                                             "# " + std::string(kKsw726LineBuffer, 'c') + "SwitchName Evil\n" +
                                                 "SysDescr\t" + std::string(600, 'd') + "\n" + std::string(100000, 'x') +
                                                 "\nLocation\tHall 9\n");
        Block block = kswSampleBlock(g);
        DeviceRecord copy = kswSampleDevice(sampleOfRow(row));
        ASSERT_EQ(importText(g, copy, block, file), 0u);
        EXPECT_EQ(textItem(g, block, item::Name), "Press line 4");
        EXPECT_EQ(textItem(g, block, item::Description), "Press line switch");
        EXPECT_EQ(textItem(g, block, item::Location), "Hall 9");
    }
}

}  // namespace
}  // namespace ksw
