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
// its module words. path is replaced only by a complete file, readable by its owner only (the
// file holds passwords); on any failure it is left as it was. 0, -1 (the device failed),
// kNoFileSupport (nothing is sent to the device then) or kFileError: the local file could not
// be written, *fileError says why (errno); when that shows before the export, nothing is sent.
int exportConfiguration(DeviceRecord device, const std::filesystem::path& path, const ChannelTimeouts& timeouts = {},
                        CancelToken* cancel = nullptr, int* fileError = nullptr);
// What the operator is told when the local file of an export could not be written.
std::string fileErrorText(const std::filesystem::path& path, int error);

// A configuration file read for an import: a regular file (a FIFO or a device is refused
// without waiting on it) of at most kMaxConfigFileSize bytes whose first line starts with the
// header. The header is checked before the rest of the file is read.
struct ImportFile {
    enum class Problem { None, Unreadable, NoHeader };
    Problem problem = Problem::None;
    std::string content;  // the whole file, when problem is None
    std::string message;  // what the operator is told otherwise
};
ImportFile readImportFile(const std::filesystem::path& path);

// The Export Configuration command of one device, as both front ends run it once the file is
// chosen: a video server is refused before anything is sent; a switch is exported with its
// path pinned around the conversation. text is what the operator is told: "Export
// configuration to file OK.", the no-file-support text, the local file's problem, or the
// not-accessible text.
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
// go through the notifier. 0, -1, -4 (no final answer in time), kNoFileSupport, or kFileError
// (the file is no configuration file or cannot be read; see readImportFile).
int importConfiguration(const DeviceRecord& entry, DeviceRecord& copy, const std::filesystem::path& path,
                        const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);

}  // namespace ksw
