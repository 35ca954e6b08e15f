#include "firmware/firmware_upload.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <fstream>

#include "common/bytes.h"
#include "common/format.h"

namespace ksw {

namespace {

constexpr uint8_t kFinalAccept = 1;

// Opens the image for reading: only a regular file (a FIFO would block the worker, a device
// node would never end). Sets *error to an errno value when it cannot be sent.
bool openImage(const std::filesystem::path& path, std::ifstream& file, uint64_t& size, int32_t* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *error = errno ? errno : ENOENT;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    file.open(path, std::ios::binary);
    if (!file.is_open()) {
        *error = errno ? errno : EACCES;
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    if (size > kImageSizeMax) {
        *error = EFBIG;  // the request's 32-bit size field cannot carry it
        return false;
    }
    return true;
}

// The first answer: code echoed, then the accepting status of the upload code.
int32_t checkFirstAnswer(CommandChannel& channel, uint8_t code) {
    std::array<uint8_t, kAckSize> answer{};
    switch (readAnswer(channel, answer, channel.timeouts().firmwareStartMs)) {
    case ReadStatus::Complete: break;
    case ReadStatus::TimedOut: return kUpTimeout;
    case ReadStatus::Closed:
    case ReadStatus::Reset: return kUpTransmit;  // fewer than two bytes
    default: return kUpNetwork;
    }
    if (answer[0] != code) return kUpTransmit;
    if (code == kUploadFirmware) return answer[1] == 0 ? kUpOk : resultForStatus(answer[1]);
    return answer[1] == kFinalAccept ? kUpOk : kUpNotSupported;
}

int32_t resultOf(UploadStatus status) {
    switch (status) {
    case UploadStatus::Done: return kUpOk;
    case UploadStatus::Stalled: return kUpTimeout;
    case UploadStatus::SourceFailed: return kUpFormat;  // the file shrank or could not be read
    default: return kUpNetwork;                         // wait or send failed, or cancelled
    }
}

// The final answer, while the switch writes its flash. Only an answer that arrives and says
// otherwise is a failure.
int32_t awaitFinalAnswer(CommandChannel& channel, uint8_t code) {
    std::array<uint8_t, kAckSize> answer{};
    const ReadStatus status = readAnswer(channel, answer, channel.timeouts().firmwareFinalMs);
    // A cancel shuts the socket down, which reads as a closed connection: never "Done".
    if (channel.cancelled()) return kUpNetwork;
    switch (status) {
    case ReadStatus::Complete: break;
    case ReadStatus::Failed:
    case ReadStatus::Cancelled: return kUpNetwork;
    default: return kUpOk;  // silence, a closed or reset connection, a short answer
    }
    if (answer[0] != code) return kUpTransmit;
    return answer[1] == kFinalAccept ? kUpOk : resultForStatus(answer[1]);
}

}  // namespace

void WordChecksum::add(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
        partial_[partialBytes_++] = b;
        if (partialBytes_ == 4) {
            sum_ += getLe32(partial_, 0);
            partialBytes_ = 0;
        }
    }
}

uint32_t WordChecksum::value() const {
    if (partialBytes_ == 0) return sum_;
    uint8_t padded[4] = {};
    for (size_t i = 0; i < partialBytes_; ++i) padded[i] = partial_[i];
    return sum_ + getLe32(padded, 0);
}

std::string imageProblemText(int32_t error) {
    if (error == EFBIG)
        return formatString("The firmware file is too large: at most %llu bytes can be sent.",
                            static_cast<unsigned long long>(kImageSizeMax));
    return formatString("Can not open firmware file, error code: %d", error);
}

std::optional<std::string> checkImage(const std::filesystem::path& path) {
    std::ifstream file;
    uint64_t size = 0;
    int32_t error = 0;
    if (openImage(path, file, size, &error)) return std::nullopt;
    return imageProblemText(error);
}

int32_t Upload(CommandChannel& channel, UpgradeEntry& entry) {
    entry.state = static_cast<int32_t>(UpgradeState::Transmitting);
    const uint8_t code = static_cast<uint8_t>(entry.uploadCode);
    std::ifstream file;
    uint64_t size = 0;
    int32_t error = 0;
    if (!openImage(entry.imagePath, file, size, &error)) {
        entry.imageError = error;
        return kUpFormat;
    }
    entry.imageSize = static_cast<uint32_t>(size);

    std::array<uint8_t, 5> request{code};
    putLe32(request, 1, static_cast<uint32_t>(size));
    if (sendFrame(channel, request) != 0) return kUpNetwork;
    if (int32_t first = checkFirstAnswer(channel, code); first != kUpOk) return first;

    WordChecksum checksum;
    auto progress = [&](std::span<const uint8_t> piece, uint64_t sent) {
        if (code == kUploadFbBin) checksum.add(piece);
        entry.progress = static_cast<int32_t>(sent * 100 / size);
    };
    const int wait = channel.timeouts().firmwareStartMs;
    if (int32_t data = resultOf(uploadPaced(channel, file, size, wait, progress)); data != kUpOk) return data;
    file.close();
    if (code == kUploadFbBin) {
        std::array<uint8_t, 4> sum{};
        putLe32(sum, 0, checksum.value());
        if (sendFrame(channel, sum) != 0) return kUpNetwork;
    }
    // Progress first: the session's saving estimate starts from 0 as soon as it sees Saving.
    entry.progress = 0;
    entry.state = static_cast<int32_t>(UpgradeState::Saving);
    return awaitFinalAnswer(channel, code);
}

void runSwitchUpload(UpgradeEntry& entry, const ChannelTimeouts& timeouts) {
    int32_t result = kUpTransmit;
    try {
        CommandChannel channel(timeouts, &entry.cancel);
        if (OpenConnection(channel, entry.device.ipAddr) == 0 &&
            Login(channel, "admin", fieldText(entry.device.password)) == 0) {
            result = Upload(channel, entry);
        }
    } catch (...) {
        result = kUpTransmit;  // nothing escapes a worker
    }
    entry.result = result;
    entry.state = static_cast<int32_t>(result >= 0 ? UpgradeState::Done : UpgradeState::Failed);
}

}  // namespace ksw
