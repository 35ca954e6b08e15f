#pragma once
// Writing configuration files: the text builder the exporters share, the steps every export
// has in common, and putting the text on disk.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "config/generations.h"

namespace ksw {

inline constexpr std::string_view kConfigFileHeader = "[Kestrelwire Server Configuration File]";
inline constexpr std::string_view kEndOfFileMarker = "\n# ----------End of File----------\n";

// The text of a file being exported, LF line ends.
class ConfigWriter {
public:
    void text(std::string_view s) { out_ += s; }
    [[gnu::format(printf, 2, 3)]] void put(const char* format, ...);
    // "# caption\n" with the setting's caption, then its comment lines.
    void comment(std::string_view settingName);
    // The setting's file key ("" when the table has none), for the format's first "%s".
    static std::string key(std::string_view settingName);

    const std::string& str() const { return out_; }

private:
    std::string out_;
};

// The whole file of a row: the device's SMTP password (exportText) as item 151 of a copy of
// the block, the header, the model line with the catalogue name of modelId, the row's
// sections, the end marker. Empty when the row has no file format.
std::string exportFile(const ConfigGeneration& row, const DeviceRecord& device, std::span<const uint8_t> block);

// Puts LF-ended text on disk with CR LF line ends, readable by the owner only (an existing
// file's stricter mode is kept). The text goes to a new file beside path, which takes path's
// name only once it is completely written and flushed, so a failure leaves path as it was. A
// destination that exists but is not a writable regular file is refused. False on any failure
// (nothing is left behind), with *error set to its errno.
bool writeConfigFile(const std::filesystem::path& path, std::string_view text, int* error = nullptr);

}  // namespace ksw
