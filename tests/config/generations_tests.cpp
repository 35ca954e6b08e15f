/*
 * Tests how selectGenerations maps a device's model identifier and firmware word to rows of the
 * configuration-generation table, and checks the table itself. The helpers build a bare
 * DeviceRecord and reduce a selection to its row indices, so each case expects either an empty
 * list or exactly one row. One test walks every 16-bit model against firmware values at the range
 * edges and checks that no device gets two rows. Another checks each row's index and block size.
 */
#include <gtest/gtest.h>

#include "config/generations.h"

namespace ksw {
namespace {

DeviceRecord device(uint16_t modelId, uint32_t firmware) {
    DeviceRecord record;
    record.modelId = modelId;
    record.firmwareVersion = firmware;
    return record;
}

// Keeps the order selectGenerations returns, so a second match shows up as an extra element rather
// than being merged.
std::vector<int> rowsOf(const DeviceRecord& record) {
    std::vector<int> rows;
    for (const ConfigGeneration* row : selectGenerations(record)) rows.push_back(row->row);
    return rows;
}

struct SelectionCase {
    uint16_t modelId;
    uint32_t firmware;
    int row;  // -1: no row serves the device
};

TEST(GenerationSelection, FamiliesAndFirmwareBoundaries) {
    const SelectionCase cases[] = {
        // KSW-508/QLB family, all three ranges of identifiers.
        {0x0508, firmwareWord(0, 8, 0xFF), -1},
        {0x0508, firmwareWord(0, 9, 0), 0},
        {0x25B8, firmwareWord(1, 0, 5), 0},
        {0x35D8, firmwareWord(1, 1, 0), 0},
        {0x0508, firmwareWord(1, 1, 0) | 0x12, 0},   // build number of release 1.1.0
        {0x0508, 0x01013000, 0},                      // release 0x30, shown as "1.1"
        {0x0508, firmwareWord(1, 1, 1), 1},
        {0x05D8, firmwareWord(1, 1, 0x31), 1},
        {0x2508, 0xFFFFFFFF, 1},                      // unsigned: no negative versions
        // LX6008.
        {0x6008, firmwareWord(0, 0xFF, 0xFF), -1},
        {0x6008, firmwareWord(1, 0, 0), 2},
        {0x6098, firmwareWord(1, 4, 0), 2},
        {0x6048, 0x01043000, 2},
        {0x6008, firmwareWord(1, 4, 1), 3},
        {0x6008, firmwareWord(1, 5, 0), 3},
        {0x6008, firmwareWord(1, 5, 1), 4},
        {0x6008, firmwareWord(2, 0, 5), 4},
        {0x6008, firmwareWord(2, 0, 6), 5},
        {0x6098, 0xFF000000, 5},
        // KSW-726.
        {0x0726, 0, -1},
        {0x0726, 0x000000FF, -1},                     // a build of 0.0.0
        {0x0726, firmwareWord(0, 0, 1), 6},
        {0x0726, 0xFFFFFF00, 6},
        // Video servers and identifiers outside the families.
        {0x1280, firmwareWord(1, 2, 0), -1},
        {0x0580, firmwareWord(1, 2, 0), -1},
        {0x0509, firmwareWord(1, 2, 0), -1},
        {0x6010, firmwareWord(1, 2, 0), -1},
        {0x0727, firmwareWord(1, 2, 0), -1},
    };
    for (const auto& c : cases) {
        // A row of -1 becomes an empty expectation. For example, model 0x6008 at firmware
        // 0.255.255 passes only when nothing is selected.
        const std::vector<int> expected = c.row < 0 ? std::vector<int>{} : std::vector<int>{c.row};
        EXPECT_EQ(rowsOf(device(c.modelId, c.firmware)), expected)
            << std::hex << "model 0x" << c.modelId << " firmware 0x" << c.firmware;
    }
}

TEST(GenerationSelection, NoDeviceIsServedByTwoRows) {
    // Values sit on both sides of each boundary the first test uses. ORing 0xFF fills the low
    // byte, so each lower release is also tried at its highest build, next to the following
    // release.
    const uint32_t versions[] = {0, 0x100, firmwareWord(0, 9, 0), firmwareWord(1, 1, 0) | 0xFF,
                                 firmwareWord(1, 1, 1), 0x01013000, firmwareWord(1, 4, 0) | 0xFF,
                                 firmwareWord(1, 4, 1), firmwareWord(1, 5, 0) | 0xFF,
                                 firmwareWord(1, 5, 1), firmwareWord(2, 0, 5) | 0xFF,
                                 firmwareWord(2, 0, 6), 0xFFFFFFFF};
    // The counter is uint32_t because a uint16_t would wrap after 0xFFFF and the loop would never
    // end.
    for (uint32_t model = 0; model <= 0xFFFF; ++model)
        for (uint32_t version : versions)
            ASSERT_LE(selectGenerations(device(static_cast<uint16_t>(model), version)).size(), 1u)
                << std::hex << model << " " << version;
}

TEST(GenerationTable, RowsAndBlockSizes) {
    const size_t sizes[] = {8508, 12364, 656, 1124, 1124, 1256, 21136};
    const auto& table = configGenerationTable();
    // The loop bound of 7 matches the length of sizes; a row added to the table needs a new size
    // here.
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(table[r].row, r);
        EXPECT_EQ(table[r].blockSize(), sizes[r]) << "row " << r;
    }
    EXPECT_EQ(table[3].layout, table[4].layout);  // rows 3 and 4 share one layout
}

}  // namespace
}  // namespace ksw
