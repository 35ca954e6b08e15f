#pragma once
// Configuration generations of the old-kind switches: which settings-block layout and which
// configuration-file exporter and importer serve a device, chosen by model family and firmware
// version.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_record.h"

namespace ksw {

class BlockLayout;     // config/block_layout.h: the item map of one block layout
class ConfigWriter;    // config/config_export.h: the text of a file being exported
class ConfigFileText;  // config/value_lookup.h: a file being imported, with its key lookups
struct ConfigGeneration;

// A row's file format. The exporter writes the row's sections (everything between the model
// line and the end marker, which the common steps of exportFile write) from a block that
// already carries the SMTP password of the export as item 151. The importer lays the file's
// values over the device's block and returns the error mask (0: every value was accepted);
// it may set the copy's password and marks the groups it touched in changeMask.
using ExportSectionsFn = void (*)(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                                  std::span<const uint8_t> block);
using ImportFileFn = uint32_t (*)(const ConfigGeneration& row, DeviceRecord& copy, std::span<uint8_t> block,
                                  ConfigFileText& file, uint64_t& changeMask);

// Item ids shared by every layout (the same id means the same setting in every generation).
namespace item {
constexpr int IpAddress = 4;
constexpr int Netmask = 5;
constexpr int Gateway = 6;
constexpr int Lx6008Dhcp = 7;
constexpr int FastRecovery = 8;
constexpr int Dns1 = 9;
constexpr int Dns2 = 10;
constexpr int TrapServer = 12;
constexpr int UserName = 13;
constexpr int Password = 14;
constexpr int Community = 15;
constexpr int Name = 16;
constexpr int OldLocation = 17;  // 30 characters
constexpr int Description = 18;
constexpr int Contact = 19;
constexpr int WebOff = 20;     // LX6008: 1 = web configuration off
constexpr int TelnetOff = 21;  // LX6008: 1 = telnet console off
constexpr int MirrorPort = 22;
constexpr int MirroredPort = 23;
constexpr int WatchDirection = 24;
// Port n = 1..8, field j: 0 enable (LX6008: 1 = disabled), 1 MDI flag, 2 speed, 3 FDX.
constexpr int portSetting(int n, int j) { return 26 + 6 * (n - 1) + j; }
constexpr int MailServer = 74;  // also the SMTP server
constexpr int emailAddress(int k) { return 75 + (k - 1); }  // k = 1..4
constexpr int SystemEvents = 79;
constexpr int emailThreshold(int n) { return 80 + (n - 1); }
constexpr int emailPortEvents(int n) { return 88 + (n - 1); }
constexpr int HidePicture = 112;
constexpr int HelloTime = 137;
constexpr int MaxAge = 138;
constexpr int ForwardDelay = 139;
constexpr int BridgeId = 140;
constexpr int Redundancy = 141;  // LX6008 rows 2, 3: quick setup 0/1; rows 4, 5: ring flag word
constexpr int emailDuration(int n) { return 142 + (n - 1); }
constexpr int SmtpAccount = 150;
constexpr int SmtpPassword = 151;
constexpr int relayPower(int k) { return 153 + (k - 1); }  // k = 1, 2
constexpr int relayLink(int n) { return 155 + (n - 1); }
constexpr int relayTraffic(int n) { return 163 + (n - 1); }
constexpr int relayThreshold(int n) { return 171 + (n - 1); }
constexpr int relayDuration(int n) { return 179 + (n - 1); }
constexpr int Location = 187;  // 80 characters
constexpr int UserPassword = 189;
// 434-442: relay DI flags (434-437), relay overrides (438, 439), IGMP query period and enable
// (440, 441), ring master (442).
constexpr int relayOverride(int k) { return 438 + (k - 1); }
constexpr int AutoIpMode = 446;
constexpr int stpEnable(int n) { return 501 + (n - 1); }  // n = 1..12, trunks 9-12
constexpr int stpPortId(int n) { return 551 + (n - 1); }
constexpr int stpPathCost(int n) { return 601 + (n - 1); }
constexpr int deviceIp(int n) { return 651 + (n - 1); }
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
    // The row's file format; null while the row has none (nothing is exported or imported).
    ExportSectionsFn exportSections = nullptr;
    ImportFileFn importFile = nullptr;

    size_t blockSize() const;
    bool hasFileFormat() const { return exportSections && importFile; }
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
