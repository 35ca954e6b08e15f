#pragma once
// Configuration export and import over the switch command channel. Each call is one
// connection: open, log in as "admin", run the commands, close. The caller pins the path to
// the device around the call.

#include <filesystem>
#include <string>

#include "discovery/device_record.h"
#include "protocol/channel.h"
#include "protocol/device_context.h"
#include "protocol/operations.h"
#include "protocol/result_codes.h"

namespace ksw {


// Messages of the Export Configuration command.
inline constexpr const char* kExportOkText = "Export configuration to file OK.";
// Why a device without a file format got no export or import.
std::string noFileSupportText(const DeviceRecord& device);

// Writes the device's configuration to path: the switch's own text (extended protocol), or the
// file the device's generation writes from its settings block, its SMTP password and (KSW-726)
// its module words. path is replaced only by a complete file; on any failure it is left as it
// was. 0, -1, or kNoFileSupport (nothing is sent to the device then).
int exportConfiguration(DeviceRecord device, const std::filesystem::path& path, const ChannelTimeouts& timeouts = {},
                        CancelToken* cancel = nullptr);

// The Export Configuration command of one device, as both front ends run it once the file is
// chosen: a video server is refused before anything is sent; a switch is exported with its
// path pinned around the conversation. text is what the operator is told: "Export
// configuration to file OK.", the no-file-support text, or the not-accessible text.
struct ExportOutcome {
    int result = -1;  // exportConfiguration's, or -1 for a refused video server
    std::string text;
    bool ok() const { return result == 0; }
};
ExportOutcome runExport(const DeviceRecord& device, const std::filesystem::path& path, const DeviceContext& context);

// Applies the file at path to the switch `entry` (logged in with entry's password). An
// extended-protocol switch takes the file whole, with the network settings of `copy`; for the
// others the device's block is read, the file laid over it by the generation's importer, and
// the result sent with the apply sequence, which writes copy's network settings and changes
// the password to copy's (the LX6008 importer takes it from the file). The operator's messages
// go through the notifier. 0, -1, -4 (no final answer in time), or kNoFileSupport.
int importConfiguration(const DeviceRecord& entry, DeviceRecord& copy, const std::filesystem::path& path,
                        const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

}  // namespace ksw
