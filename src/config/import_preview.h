#pragma once
// What the import driver reads from a configuration file before it touches a switch: the
// header, the model name, and the network settings the file would give the switch.
//
// The file is read in lines of at most 127 characters (a longer line in pieces). Its first
// line must begin with the header text without its closing bracket. At the first line whose
// first word begins with "ModelName", the second word must be the start of the device's model
// name (a file without such a line fits any model). Below that line, the first six lines whose
// key begins with AUTOIP, IPAddress, Netmask, Gateway, DNSIP1 or DNSIP give the device copy's
// network settings; each that differs from the device marks its change bit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "discovery/device_record.h"

namespace ksw {

enum class PreviewOutcome {
    FormatError,    // no header: the whole run stops
    ModelMismatch,  // the file is for another model
    Ready,          // the copy and change mask below hold the file's network settings
};

struct ImportPreview {
    PreviewOutcome outcome = PreviewOutcome::FormatError;
    DeviceRecord copy;        // the device with the file's network settings
    uint64_t changeMask = 0;  // bits of the Modify IP dialog (protocol/modify_ip_form.h)
    // The switch's generation rebuilds its VLAN table from the file (KSW-508/QLB from firmware
    // 1.1.1) and the file holds no VLAN key at all: the import will remove every VLAN.
    bool removesEveryVlan = false;
};

// What the operator is told before such an import.
std::string vlanRemovalText(const DeviceRecord& device);

// The header the first line must start with: the header text without its closing bracket.
constexpr size_t kHeaderCheckLength = 38;
constexpr size_t kPreviewLineBuffer = 128;

ImportPreview previewImport(const DeviceRecord& device, std::string_view fileContent);
// A file that cannot be read is a format error.
ImportPreview previewImportFile(const DeviceRecord& device, const std::filesystem::path& path);

}  // namespace ksw
