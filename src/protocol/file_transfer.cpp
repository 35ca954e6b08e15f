// The configuration file carried over the channel: CMD_EXPORT_FILE into a file and
// CMD_IMPORT_FILE from one.

#include <sstream>

#include "common/format.h"
#include "platform/notifier.h"
#include "platform/safe_file.h"
#include "protocol/operations.h"
#include "protocol/result_codes.h"

namespace ksw {

int exportFileTo(CommandChannel& channel, const std::filesystem::path& path, int* fileError) {
    // Made before anything is asked of the switch, so that a file that cannot be written costs
    // no conversation. The file holds passwords in clear: the owner's eyes only.
    SafeFile file;
    if (!file.create(path, 0600)) {
        if (fileError) *fileError = file.error();
        return kFileError;
    }
    std::string text;
    auto store = [&](std::span<const uint8_t> piece) {
        // The configuration file's on-disk form has CR LF line ends.
        text.clear();
        for (uint8_t c : piece) {
            if (c == '\n') text += '\r';
            text += static_cast<char>(c);
        }
        return file.write(text);
    };
    const int read = readLengthPrefixed(channel, {CMD_EXPORT_FILE, kExportTextMax, true}, store);
    if (read >= 0 && file.commit()) return 0;
    if (file.error() == 0) return -1;  // the switch failed
    if (fileError) *fileError = file.error();
    return kFileError;
}

int importFileFrom(CommandChannel& channel, const std::filesystem::path& path, const NetworkSettings& settings,
                   std::string* function) {
    // Only a regular file of a configuration file's size: a FIFO would block, a device never end.
    std::string content;
    if (const int error = readRegularFile(path, kMaxConfigFileSize, content); error != 0) {
        notifyError(formatString("Can not open configuration file, error code: %d", error));
        return -1;
    }
    std::istringstream file(std::move(content));
    const uint32_t size = static_cast<uint32_t>(file.str().size());
    const ChannelTimeouts& t = channel.timeouts();

    std::array<uint8_t, kAckSize> first{};
    if (sendFrame(channel, buildImportHeader(size, settings)) != 0 ||
        readAnswer(channel, first, t.importStartMs) != ReadStatus::Complete ||
        !isAcknowledgement(first, CMD_IMPORT_FILE, kImportStatusOk))
        return -1;
    if (uploadPaced(channel, file, size, t.importStartMs) != UploadStatus::Done) return -1;

    std::array<uint8_t, kImportFinalSize> final{};
    ReadStatus status = readAnswer(channel, final, t.importFinalMs);
    if (status == ReadStatus::TimedOut) return kResultTimedOut;
    if (status != ReadStatus::Complete) return -1;
    ImportOutcome outcome = parseImportFinal(final);
    if (function) *function = outcome.function;
    return outcome.result;
}

}  // namespace ksw
