#pragma once
// Configuration generations of the old-kind switches: which settings-block layout (and later
// which configuration-file exporter and importer) serves a device, chosen by model family and
// firmware version.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_record.h"

namespace ksw {

class BlockLayout;  // config/block_layout.h: the item map of one block layout

// Item ids shared by every layout (the same id means the same setting in every generation).
namespace item {
constexpr int IpAddress = 4;
constexpr int Netmask = 5;
constexpr int Gateway = 6;
constexpr int Lx6008Dhcp = 7;
constexpr int Dns1 = 9;
constexpr int Dns2 = 10;
constexpr int UserName = 13;
constexpr int Name = 16;
constexpr int HelloTime = 137;
constexpr int SmtpPassword = 151;
constexpr int Location = 187;
constexpr int UserPassword = 189;
constexpr int AutoIpMode = 446;
}  // namespace item

// A firmware version word: major in bits 31-24, minor in 23-16, release in 15-8.
constexpr uint32_t firmwareWord(uint32_t major, uint32_t minor, uint32_t release) {
    return (major << 24) | (minor << 16) | (release << 8);
}

struct ConfigGeneration {
    int row;
    bool (*matchesModel)(uint16_t modelId);
    uint32_t minFirmware;  // major bits 31-24, minor 23-16, release 15-8
    uint32_t maxFirmware;  // 0: no upper bound; inclusive of every build (bits 7-0) of its release
    const BlockLayout* layout;

    size_t blockSize() const;
    // The row's family and firmware range (see generations.cpp for how versions compare).
    bool serves(const DeviceRecord& device) const;
    bool hasItem(int id) const;
    // Item accessors. Numbers cross as 32-bit values (8- and 16-bit items widen and narrow),
    // addresses as network-order values, texts as strings. A layout that does not hold the
    // item returns false and leaves out (or the block) unchanged.
    bool getItem(int id, std::span<const uint8_t> block, uint32_t& out) const;
    bool getItem(int id, std::span<const uint8_t> block, std::string& out) const;
    bool setItem(int id, std::span<uint8_t> block, uint32_t value) const;
    bool setItem(int id, std::span<uint8_t> block, std::string_view value) const;
};

const std::array<ConfigGeneration, 7>& configGenerationTable();

// The rows that serve the device, in table order (in practice none or one).
std::vector<const ConfigGeneration*> selectGenerations(const DeviceRecord& device);

}  // namespace ksw
