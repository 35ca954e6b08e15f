#pragma once
// The configuration files of the KSW-508/QLB rows 0 and 1 and of the KSW-726 (row 6).
//   row 0  boxed sections, keys from the key table, a lenient importer
//   row 1  bracketed key comments with value legends, literal keys, port trunking and SNMP,
//          a strict importer that rebuilds the VLAN table from the file
//   row 6  the row 1 style with the KSW-726's port names and modules, a strict importer

#include <cstdint>
#include <span>

#include "config/generations.h"

namespace ksw {

void exportKswSections(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                       std::span<const uint8_t> block);
// Row 0 applies what passes its tests and returns 0; row 1 stops at the first value that fails
// and returns its group bit, leaving the block as it was.
uint32_t importKswFile(const ConfigGeneration& row, DeviceRecord& copy, std::span<uint8_t> block,
                       ConfigFileText& file, uint64_t& changeMask);

void exportKsw726Sections(ConfigWriter& out, const ConfigGeneration& row, const DeviceRecord& device,
                          std::span<const uint8_t> block);
uint32_t importKsw726File(const ConfigGeneration& row, DeviceRecord& copy, std::span<uint8_t> block,
                          ConfigFileText& file, uint64_t& changeMask);

}  // namespace ksw
