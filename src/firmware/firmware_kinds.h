#pragma once
// The four commands of the Firmware menu (Upgrade, BIOS, FB.bin, Nova30): the image kind each
// sends, its file dialog's filters and default extension, and the upload code it gives each
// selected device. Shared by the desktop program and kswcfg.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_record.h"

namespace ksw {

enum class FirmwareKind { Firmware, Bios, FbBin, Nova30 };

struct FirmwareKindInfo {
    FirmwareKind kind;
    const char* name;              // "firmware", "bios", "fbbin", "nova30" (kswcfg --kind)
    const char* defaultExtension;  // without the dot
    // The open-file dialog's filters, the image files first; "All files" matches names
    // without a dot too.
    std::vector<std::string> filters;
};

const FirmwareKindInfo& firmwareKindInfo(FirmwareKind kind);
std::optional<FirmwareKind> firmwareKindNamed(std::string_view name);

// The upload code the command gives the device: Upgrade sends 38 (over HTTP) to devices whose
// type code is a video server's (0x80, 0x88) and 13 to all others; BIOS 37, FB.bin 39 and
// Nova30 42 to every device.
int32_t uploadCodeFor(FirmwareKind kind, const DeviceRecord& device);

// BIOS and FB.bin are not for video servers: the message naming the first selected device
// whose model name marks it as one, or nothing when the kind may go to all of them.
std::optional<std::string> kindRefusal(FirmwareKind kind, const std::vector<DeviceRecord>& devices);

}  // namespace ksw
