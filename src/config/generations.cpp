#include "config/generations.h"

#include "config/block_layout.h"
#include "config/ksw_files.h"
#include "config/lx6008_format.h"

namespace ksw {
namespace {

// How firmware versions compare. A version word is compared whole, unsigned, so a major
// version of 0x80 or more is not a negative number. Two readings settle the boundaries:
//  - An upper bound such as "1.1.0" means the whole release 1.1.0, every build number in
//    bits 7-0 included (0x010100FF). The next row starts at the next release ("1.1.1" =
//    0x01010100), so neighbouring rows of a family abut with neither gap nor overlap.
//  - Some firmware reports release 0x30 for ".0": the information view shows 0x01013000 as
//    "1.1", like 0x01010000. Read literally, 0x01013000 would lie above 1.1.1 and a 1.1.0
//    switch would get row 1's 12364-byte block instead of its own 8508 bytes, so release
//    0x30 is read as release 0 before comparing.
constexpr uint32_t kReleaseMask = 0x0000FF00;
constexpr uint32_t kAsciiZeroRelease = 0x00003000;

constexpr uint32_t throughRelease(uint32_t major, uint32_t minor, uint32_t release) {
    return firmwareWord(major, minor, release) | 0xFF;
}

uint32_t comparableVersion(uint32_t version) {
    if ((version & kReleaseMask) == kAsciiZeroRelease) version &= ~kReleaseMask;
    return version;
}

std::array<ConfigGeneration, 7> makeTable() {
    return {{
        {0, isKsw508Family, firmwareWord(0, 9, 0), throughRelease(1, 1, 0), &kswRow0Layout(), exportKswSections,
         importKswFile},
        {1, isKsw508Family, firmwareWord(1, 1, 1), 0, &kswRow1Layout(), exportKswSections, importKswFile},
        {2, isLx6008, firmwareWord(1, 0, 0), throughRelease(1, 4, 0), &lx6008Row2Layout(),
         exportLx6008Sections, importLx6008File},
        {3, isLx6008, firmwareWord(1, 4, 1), throughRelease(1, 5, 0), &lx6008Row3And4Layout(),
         exportLx6008Sections, importLx6008File},
        {4, isLx6008, firmwareWord(1, 5, 1), throughRelease(2, 0, 5), &lx6008Row3And4Layout(),
         exportLx6008Sections, importLx6008File},
        {5, isLx6008, firmwareWord(2, 0, 6), 0, &lx6008Row5Layout(), exportLx6008Sections, importLx6008File},
        {6, isKsw726, firmwareWord(0, 0, 1), 0, &ksw726Layout(), exportKsw726Sections, importKsw726File},
    }};
}

}  // namespace

size_t ConfigGeneration::blockSize() const { return layout ? layout->blockSize() : 0; }

bool ConfigGeneration::serves(const DeviceRecord& device) const {
    if (!matchesModel(device.modelId)) return false;
    const uint32_t version = comparableVersion(device.firmwareVersion);
    return version >= minFirmware && (maxFirmware == 0 || version <= maxFirmware);
}

bool ConfigGeneration::hasItem(int id) const { return layout && layout->find(id); }

bool ConfigGeneration::getItem(int id, std::span<const uint8_t> block, uint32_t& out) const {
    return layout && layout->getItem(id, block, out);
}

bool ConfigGeneration::getItem(int id, std::span<const uint8_t> block, std::string& out) const {
    return layout && layout->getItem(id, block, out);
}

bool ConfigGeneration::setItem(int id, std::span<uint8_t> block, uint32_t value) const {
    return layout && layout->setItem(id, block, value);
}

bool ConfigGeneration::setItem(int id, std::span<uint8_t> block, std::string_view value) const {
    return layout && layout->setItem(id, block, value);
}

const std::array<ConfigGeneration, 7>& configGenerationTable() {
    static const std::array<ConfigGeneration, 7> table = makeTable();
    return table;
}

std::vector<const ConfigGeneration*> selectGenerations(const DeviceRecord& device) {
    std::vector<const ConfigGeneration*> rows;
    for (const ConfigGeneration& row : configGenerationTable())
        if (row.serves(device)) rows.push_back(&row);
    return rows;
}

}  // namespace ksw
