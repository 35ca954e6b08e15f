/*
 * Maps each Firmware menu command to its name, its file-dialog data and the upload code for each
 * device, and refuses BIOS and FB.bin images for video servers.
 */
#include "firmware/firmware_kinds.h"

#include "common/net_text.h"
#include "firmware/upgrade_entry.h"

namespace ksw {

const FirmwareKindInfo& firmwareKindInfo(FirmwareKind kind) {
    // The table is indexed by the enum's value, so its rows must stay in enum order: Firmware,
    // Bios, FbBin, Nova30.
    static const FirmwareKindInfo kinds[] = {
        {FirmwareKind::Firmware, "firmware", "rom", {"Rom files (*.rom)", "All files (*)"}},
        {FirmwareKind::Bios, "bios", "rom", {"Rom files (*.rom)", "All files (*)"}},
        {FirmwareKind::FbBin, "fbbin", "bin", {"Rom files (*.bin)", "All files (*)"}},
        {FirmwareKind::Nova30, "nova30", "n30", {"Nova30 files (*.n30)", "All files (*)"}},
    };
    return kinds[static_cast<int>(kind)];
}

std::optional<FirmwareKind> firmwareKindNamed(std::string_view name) {
    // An exact, case-sensitive match against the name column. An unknown name gives nullopt.
    for (FirmwareKind kind : {FirmwareKind::Firmware, FirmwareKind::Bios, FirmwareKind::FbBin, FirmwareKind::Nova30})
        if (name == firmwareKindInfo(kind).name) return kind;
    return std::nullopt;
}

int32_t uploadCodeFor(FirmwareKind kind, const DeviceRecord& device) {
    switch (kind) {
    // Only Firmware depends on the device, and it tests the record's modelId.
    case FirmwareKind::Firmware: return isVideoServerByType(device.modelId) ? kUploadHttp : kUploadFirmware;
    case FirmwareKind::Bios: return kUploadBios;
    case FirmwareKind::FbBin: return kUploadFbBin;
    case FirmwareKind::Nova30: return kUploadNova30;
    }
    // Reached only for a value outside the four enumerators.
    return kUploadFirmware;
}

std::optional<std::string> kindRefusal(FirmwareKind kind, const std::vector<DeviceRecord>& devices) {
    // Firmware and Nova30 may go to every device. The refusal names only the first video server in
    // the list, by its MAC address.
    if (kind != FirmwareKind::Bios && kind != FirmwareKind::FbBin) return std::nullopt;
    for (const DeviceRecord& device : devices)
        if (isVideoServerByName(device))
            return formatMac(device.mac) + " is a video server: " + firmwareKindInfo(kind).name +
                   " images are for switches only.";
    return std::nullopt;
}

}  // namespace ksw
