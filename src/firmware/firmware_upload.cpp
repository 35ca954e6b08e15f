#include "firmware/firmware_upload.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <vector>

#include "common/bytes.h"
#include "common/format.h"
#include "platform/clock.h"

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

// The image's data: blocks of at most 1024 bytes, each sent only once the socket takes it, the
// entry's progress updated after every block. Blocks are offered without waiting, up to 64 in
// one call (a gather list with one piece per block, the same bytes in the same order on the
// wire): the socket takes what it has room for and says how far it got, and every block it
// took whole counts. Only when the socket is full does the sender wait, up to waitMs at a
// time, failing once stallMs have passed without a block going out. One call per block costs
// about fifteen times the CPU time per MiB of large writes; this costs about twice theirs.
// The file is read in large pieces.
class ImageSender {
public:
    ImageSender(CommandChannel& channel, std::ifstream& file, uint64_t size, UpgradeEntry& entry, WordChecksum* checksum)
        : channel_(channel), file_(file), size_(size), entry_(entry), checksum_(checksum),
          buffer_(static_cast<size_t>(std::min<uint64_t>(size, kReadPiece))) {}

    int32_t run() {
        const int waitMs = channel_.timeouts().firmwareStartMs;
        const int stallMs = channel_.timeouts().uploadStallMs;
        int64_t lastProgress = steadyMs();
        while (sent_ < size_) {
            if (at_ == buffered_ && !refill()) return kUpFormat;  // the file shrank
            const long moved = offer();
            if (channel_.cancelled()) return kUpNetwork;
            if (moved > 0) {
                lastProgress = steadyMs();
                continue;
            }
            if (moved < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kUpNetwork;
            const int ready = waitWritable(channel_.socket(), waitMs);
            if (channel_.cancelled() || ready < 0) return kUpNetwork;
            if (ready == 0 && steadyMs() - lastProgress > stallMs) return kUpTimeout;
        }
        return kUpOk;
    }

private:
    static constexpr size_t kReadPiece = 64 * 1024;
    static constexpr size_t kBatch = kReadPiece / kUploadPiece;

    bool refill() {
        buffered_ = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), size_ - sent_));
        file_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffered_));
        at_ = 0;
        return static_cast<size_t>(file_.gcount()) == buffered_;
    }

    // Offers the buffered blocks in one call, one piece of the gather list per block; the bytes
    // the socket took, or -1 (errno set).
    long offer() {
        std::array<iovec, kBatch> pieces{};
        size_t count = 0;
        for (size_t from = at_, first = blockSent_; from < buffered_ && count < kBatch; first = 0) {
            const size_t block = std::min(kUploadPiece, buffered_ - from);
            pieces[count++] = {buffer_.data() + from + first, block - first};
            from += block;
        }
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = count;
        const long moved = ::sendmsg(channel_.socket().fd(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        for (long left = moved; left > 0;) {
            const size_t block = std::min(kUploadPiece, buffered_ - at_);
            const size_t took = std::min<size_t>(static_cast<size_t>(left), block - blockSent_);
            left -= static_cast<long>(took);
            advance(took);
        }
        return moved;
    }

    // Counts what went out of the current block; true when the block is complete.
    bool advance(size_t took) {
        const size_t block = std::min(kUploadPiece, buffered_ - at_);
        blockSent_ += took;
        if (blockSent_ < block) return false;
        if (checksum_) checksum_->add({buffer_.data() + at_, block});
        at_ += block;
        sent_ += block;
        blockSent_ = 0;
        entry_.progress = static_cast<int32_t>(sent_ * 100 / size_);
        return true;
    }

    CommandChannel& channel_;
    std::ifstream& file_;
    const uint64_t size_;
    UpgradeEntry& entry_;
    WordChecksum* checksum_;
    std::vector<uint8_t> buffer_;
    size_t buffered_ = 0, at_ = 0;  // bytes in the buffer, and where the current block starts
    size_t blockSent_ = 0;          // of the current block
    uint64_t sent_ = 0;             // whole blocks
};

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
    if (int32_t data = ImageSender(channel, file, size, entry, code == kUploadFbBin ? &checksum : nullptr).run();
        data != kUpOk)
        return data;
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
