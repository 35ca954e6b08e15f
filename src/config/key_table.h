#pragma once
// The key table of the configuration engine: every setting a block holds and a file can carry,
// by its setting name (the engine's internal vocabulary, D_CONF_...), with the C type it has
// in the block, the key written in the file and the caption the LX6008 files put above it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace ksw {

struct ConfigKeyEntry {
    std::string typeName;     // "uchar", "ushort", "ulong" or "char" (text)
    std::string settingName;  // unique in the table
    std::string fileKey;      // "NULL" for settings that never appear in a file
    std::string caption;      // bracketed, written as "# %s\n" above the key
};

constexpr size_t kConfigKeyRows = 366;

// All rows in table order, the ranges (per port, per trunk, ...) expanded one row per member.
std::span<const ConfigKeyEntry> configKeyTable();

// The row of a setting name, or nullptr when the table has none.
const ConfigKeyEntry* findConfigKey(std::string_view settingName);
// The file key and the caption of a setting; empty when the table has no such setting.
std::string_view keyOf(std::string_view settingName);
std::string_view captionOf(std::string_view settingName);

// The KSW-726 names its 26 physical ports and 4 trunk groups by index: 0-23 "1-1" to "6-4"
// (module, position), 24-25 "G-1" and "G-2", 26-29 "Trk1" to "Trk4". Empty outside 0-29.
constexpr int kKsw726PortNames = 30;
std::string ksw726PortName(int index);

}  // namespace ksw
