#pragma once
// The configuration files of the LX6008 switches (generation rows 2 to 5). One exporter and
// one importer serve the four rows; the row decides what differs:
//   row 2  e-mail server key MailServer, redundancy as QuickSetup
//   row 3  SMTPServer, SMTPAccount, SMTPPassword in place of MailServer
//   row 4  as row 3, WhichRedundant / IsMaster / Coupling in place of QuickSetup
//   row 5  as row 4, the 80-character Location and the relay warning section

#include <cstdint>
#include <span>

#include "config/generations.h"

namespace ksw {

// The models whose ports 7 and 8 are fibre ports, which have no MDI setting.
bool lx6008Port7IsFibre(uint16_t modelId);
bool lx6008Port8IsFibre(uint16_t modelId);

// Bits of the ring flag word (item 141) of rows 4 and 5.
namespace ring_flag {
constexpr uint32_t On = 0x02;
constexpr uint32_t Master = 0x10;
constexpr uint32_t Coupling = 0x20;
constexpr uint32_t KswCompatible = 0x40;
}  // namespace ring_flag

void exportLx6008Sections(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                          std::span<const uint8_t> block);
// Lenient: a value that fails its test leaves the item as the block had it; returns 0.
uint32_t importLx6008File(const ConfigGeneration& row, DeviceRecord& copy, std::span<uint8_t> block,
                          ConfigFileText& file, uint64_t& changeMask);

}  // namespace ksw
