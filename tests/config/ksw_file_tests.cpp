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

}  // namespace
}  // namespace ksw
