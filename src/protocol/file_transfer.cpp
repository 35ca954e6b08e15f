// The configuration file carried over the channel: CMD_EXPORT_FILE into a file and
// CMD_IMPORT_FILE from one.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "common/format.h"
#include "platform/notifier.h"
#include "protocol/operations.h"
#include "protocol/result_codes.h"

namespace ksw {

namespace {

// A file written beside its destination under a name of its own, which takes the
// destination's name only once it is complete; dropped again on every other path.
class PendingFile {
public:
    explicit PendingFile(const std::filesystem::path& destination) : destination_(destination) {
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            path_ = destination.string() + formatString(".%d-%d.part", static_cast<int>(::getpid()), attempt);
            int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return;
            file_ = ::fdopen(fd, "wb");
            if (!file_) {
                ::close(fd);
                ::unlink(path_.c_str());
                return;
            }
        }
    }
    ~PendingFile() {
        if (!file_) return;
        std::fclose(file_);
        ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool ok() const { return file_ != nullptr; }
    bool write(const std::string& text) { return std::fwrite(text.data(), 1, text.size(), file_) == text.size(); }
    // Closes the file and gives it the destination's name; false (nothing left) on failure.
    bool commit() {
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (closed && std::rename(path_.c_str(), destination_.c_str()) == 0) return true;
        ::unlink(path_.c_str());
        return false;
    }

private:
    std::filesystem::path destination_;
    std::string path_;
    std::FILE* file_ = nullptr;
};

// A destination the operator could not write to must not be replaced behind their back.
bool writableDestination(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

int exportFileTo(CommandChannel& channel, const std::filesystem::path& path) {
    if (!writableDestination(path)) return -1;
    PendingFile file(path);
    if (!file.ok()) return -1;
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
    if (readLengthPrefixed(channel, {CMD_EXPORT_FILE, kExportTextMax, true}, store) < 0) return -1;
    return file.commit() ? 0 : -1;
}

int importFileFrom(CommandChannel& channel, const std::filesystem::path& path, const NetworkSettings& settings,
                   std::string* function) {
    std::error_code ec;
    std::ifstream file;
    if (std::filesystem::is_directory(path, ec)) {
        errno = EISDIR;  // a folder opens on Linux, but is no file to send
    } else {
        file.open(path, std::ios::binary | std::ios::ate);
    }
    if (!file.is_open()) {
        notifyError(formatString("Can not open configuration file, error code: %d", errno));
        return -1;
    }
    const auto end = file.tellg();
    file.seekg(0);
    if (end < 0 || static_cast<uint64_t>(end) > 0xFFFFFFFFu) return -1;
    const uint32_t size = static_cast<uint32_t>(end);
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
