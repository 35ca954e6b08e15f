#pragma once
// What the configuration files of the KSW-508/QLB rows (0 and 1) and the KSW-726 (row 6) share:
// the value lists their legends print and their importers accept, the fibre-port models, and
// the VLAN and MAC record tables read from a block.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_export.h"
#include "config/generations.h"

namespace ksw {

// The comment furniture of the KSW and KSW-726 files.
struct KswFileWriter {
    using Lines = std::initializer_list<const char*>;
    ConfigWriter& out;

    // A boxed banner: the lines between two rows of '#' as wide as the box.
    void box(size_t width, Lines lines);
    // Value legend lines "# \t--> value : meaning".
    void legend(Lines values);
    // "# [Key]: caption" (brackets around the caption dropped), then the legend.
    void bracketed(std::string_view key, std::string_view caption, Lines values = {});
};

// Index 0-62 into the time-zone list; empty outside it.
constexpr int kTimeZones = 63;
std::string_view timeZoneName(int index);

// The rate-limit values: "NL" (not limited), "128K" ... "8M"; the KSW-726 adds "16M", "32M",
// "64M". Stored as the index into this list.
constexpr int kKswRates = 8;
constexpr int kKsw726Rates = 11;
std::string_view rateName(int index);  // "" outside 0-10
// The index of a rate among the first `count` names; -1 when it is none of them.
int rateIndex(std::string_view text, int count);

// Models whose ports 7 and 8 are fibre ports: their FDX and MDI lines carry no value.
bool kswFibrePorts(uint16_t modelId);
// Row 0 also treats these two models so for port 7's MDI flag and the port 8 lines.
bool kswRow0FibrePorts(uint16_t modelId);

// One VLAN entry of a block as the files show it.
struct VlanEntry {
    int index = 0;          // 0-63 in the table
    uint32_t word = 0;      // in use, snooping, querier, id
    int id() const { return static_cast<int>(word & 0x0FFF); }
};
std::vector<VlanEntry> vlansInUse(const ConfigGeneration& row, std::span<const uint8_t> block);

// A MAC record in use: its address text and the record index.
struct MacRecord {
    int index = 0;
    std::string address;
};
std::vector<MacRecord> multicastRecords(const ConfigGeneration& row, std::span<const uint8_t> block);
std::vector<MacRecord> unicastRecords(const ConfigGeneration& row, std::span<const uint8_t> block);

// Numbers joined by commas ("13,1048,211").
std::string joinNumbers(const std::vector<int>& numbers);
// A comma-separated list split into its parts (empty parts kept, so "1,,2" has three).
std::vector<std::string> splitList(std::string_view text, char separator = ',');

// Reads a number or text item; 0 or "" when the row does not hold it.
uint32_t numberItem(const ConfigGeneration& row, std::span<const uint8_t> block, int id);
std::string textItem(const ConfigGeneration& row, std::span<const uint8_t> block, int id);

}  // namespace ksw
