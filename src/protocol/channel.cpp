/*
 * Implements the switch command channel: per-command time-outs, a cancel token that another thread
 * can use to end an operation, connecting, sending frames, fixed-size and length-prefixed reads,
 * login and paced uploads. OpenConnection puts a fresh socket into the channel through adopt,
 * which attaches its descriptor to the token. Login and the exchanges then pair sendFrame with
 * readAnswer, and each read runs against a deadline taken from steadyMs. Every wait is followed by
 * a cancelled() check, because cancel shuts the socket down from outside. close detaches the token
 * before closing, so a cancel never shuts down a descriptor that has already been freed.
 */
#include "protocol/channel.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/bytes.h"
#include "platform/clock.h"

namespace ksw {

namespace {

// The largest single receive in readLengthPrefixed, which also sets the buffer size; a 200000-byte
// answer reuses one 65536-byte buffer across several receives.
constexpr size_t kReceivePiece = 64 * 1024;

// Time left before the deadline, clamped to 0..INT32_MAX; a deadline 5000 ms away with 1200 ms
// gone gives 3800, and a past deadline gives 0.
int remainingMs(int64_t deadline) {
    return static_cast<int>(std::clamp<int64_t>(deadline - steadyMs(), 0, INT32_MAX));
}

bool isUploadCode(uint8_t code) { return code == 13 || code == 37 || code == 39 || code == 42; }

}  // namespace

// Codes with a named case get their own field; any other code gets firmwareStartMs when
// isUploadCode lists it, and serviceMs otherwise.
int ChannelTimeouts::answerMs(uint8_t code) const {
    switch (code) {
    case CMD_LOGIN:
    case CMD_GET_CHALLENGE: return loginMs;
    case CMD_GET_BLOCK:
    case CMD_EXPORT_FILE:
    case CMD_GET_INFO: return readWaitMs;
    case CMD_PUT_BLOCK: return putBlockMs;
    case CMD_SAVE: return saveMs;
    case CMD_SET_PASSWORD:
    case CMD_PUT_SMTP_PASSWORD:
    case CMD_GET_SMTP_PASSWORD: return passwordMs;
    case CMD_GET_MODULE_WORDS: return moduleWordsMs;
    case CMD_IMPORT_FILE: return importStartMs;
    case CMD_SET_NETWORK: return setNetworkMs;
    case CMD_SET_FLAG:
    case CMD_SET_DEFAULT:
    case CMD_CLEAR_NOVA30: return serviceMs;
    default: return isUploadCode(code) ? firmwareStartMs : serviceMs;
    }
}

// The flag and the descriptor are read under the same mutex as attach and detach, so a cancel
// either finds the socket attached and shuts it down, or a later attach sees the flag and refuses.
void CancelToken::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Shutting down (not closing) wakes the owner's poll without freeing the descriptor under
    // it; the owner closes it after detaching.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    wake_.notify_all();
}

// Only lowers the flag; any attached descriptor stays as it is.
void CancelToken::reset() {
    std::lock_guard lock(mutex_);
    cancelled_ = false;
}

// The predicate is checked before waiting, so an already cancelled token returns false at once;
// true means the full time passed without a cancel.
bool CancelToken::sleepFor(int ms) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled_.load(); });
}

bool CancelToken::attach(int fd) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return false;
    fd_ = fd;
    return true;
}

// After this, cancel no longer touches the descriptor; the number may be reused once the socket
// closes.
void CancelToken::detach() {
    std::lock_guard lock(mutex_);
    fd_ = -1;
}

CommandChannel::CommandChannel(const ChannelTimeouts& timeouts, CancelToken* cancel)
    : timeouts_(timeouts), cancel_(cancel) {}

// Detaching before closing keeps a concurrent cancel from shutting down a reused descriptor
// number.
void CommandChannel::close() {
    if (cancel_ && socket_.valid()) cancel_->detach();
    socket_.close();
}

// On refusal the by-value socket is dropped with the parameter and socket_ is left unchanged.
bool CommandChannel::adopt(Socket socket) {
    if (cancel_ && !cancel_->attach(socket.fd())) return false;
    socket_ = std::move(socket);
    return true;
}

// Without a token this is a plain sleep that always reports true.
bool CommandChannel::pause(int ms) {
    if (cancel_) return cancel_->sleepFor(ms);
    sleepMs(ms);
    return true;
}

// The deadline starts before the socket is made; a refusal after 50 ms with connectMs 2000 then
// pauses about 1950 ms. A connect that succeeds just as a cancel arrives still fails.
int OpenConnection(CommandChannel& channel, uint32_t deviceAddr) {
    channel.close();
    const int64_t deadline = steadyMs() + channel.timeouts_.connectMs;
    Socket socket = Socket::tcp();
    if (!socket.valid() || !channel.adopt(std::move(socket))) return -1;
    if (channel.socket_.connectWithin(deviceAddr, kCommandPort, channel.timeouts_.connectMs) &&
        !channel.cancelled())
        return 0;
    channel.close();
    // A refusal comes back at once; it is reported, like silence, when the time-out is over,
    // so that every unreachable device takes the same time.
    if (int rest = remainingMs(deadline); rest > 0) channel.pause(rest);
    return -1;
}

// Refusing an empty frame matters because exchangeAck reads frame[0].
int sendFrame(CommandChannel& channel, std::span<const uint8_t> frame) {
    if (frame.empty() || !channel.isOpen() || channel.cancelled()) return -1;
    return channel.socket().sendAll(frame) ? 0 : -1;
}

// One deadline covers every partial segment. Cancellation is tested before the wait result, so a
// shutdown from cancel reports Cancelled and not Failed or Closed.
ReadStatus readAnswer(CommandChannel& channel, std::span<uint8_t> answer, int timeoutMs) {
    const int64_t deadline = steadyMs() + timeoutMs;
    size_t got = 0;
    while (got < answer.size()) {
        int ready = waitReadable(channel.socket(), remainingMs(deadline));
        if (channel.cancelled()) return ReadStatus::Cancelled;
        if (ready < 0) return ReadStatus::Failed;
        if (ready == 0) return ReadStatus::TimedOut;
        long n = channel.socket().receive(answer.subspan(got));
        if (n < 0) return (errno == ECONNRESET || errno == ECONNABORTED) ? ReadStatus::Reset : ReadStatus::Failed;
        if (n == 0) return ReadStatus::Closed;
        got += static_cast<size_t>(n);
    }
    return ReadStatus::Complete;
}

// frame[0] is the command code; it chooses both the time-out and the code the acknowledgement must
// echo.
int exchangeAck(CommandChannel& channel, std::span<const uint8_t> frame, uint8_t successStatus) {
    if (sendFrame(channel, frame) != 0) return -1;
    std::array<uint8_t, kAckSize> answer{};
    if (readAnswer(channel, answer, channel.timeouts().answerMs(frame[0])) != ReadStatus::Complete) return -1;
    return isAcknowledgement(answer, frame[0], successStatus) ? 0 : -1;
}

// Each of the two reads gets the full loginMs, so a slow switch can take up to twice that.
int Login(CommandChannel& channel, std::string_view user, std::string_view password) {
    const int wait = channel.timeouts().loginMs;
    const uint8_t request = CMD_GET_CHALLENGE;
    std::array<uint8_t, kChallengeAnswerSize> challenge{};
    if (sendFrame(channel, {&request, 1}) != 0 ||
        readAnswer(channel, challenge, wait) != ReadStatus::Complete)
        return -1;
    auto nonce = parseChallengeAnswer(challenge);
    if (!nonce) return -1;
    std::array<uint8_t, kAckSize> answer{};
    if (sendFrame(channel, buildLoginFrame(user, loginDigest(password, *nonce))) != 0 ||
        readAnswer(channel, answer, wait) != ReadStatus::Complete)
        return -1;
    return isAcknowledgement(answer, CMD_LOGIN, kStatusOk) ? 0 : -1;
}

// Each wait is the smaller of readWaitMs and what is left of answerTotalMs; with 2000 ms left, it
// waits 2000. The length is checked against maxLength before the buffer is sized. A zero length
// skips the loop and returns 0.
int64_t readLengthPrefixed(CommandChannel& channel, const LengthPrefixed& request, const DataSink& sink) {
    const ChannelTimeouts& t = channel.timeouts();
    const int64_t deadline = steadyMs() + t.answerTotalMs;
    std::array<uint8_t, 3> head{};
    if (sendFrame(channel, {&request.code, 1}) != 0 ||
        readAnswer(channel, head, t.readWaitMs) != ReadStatus::Complete)
        return -1;
    auto announced = parseLengthHead(head, request.code);
    if (!announced) return -1;
    uint64_t length = *announced;
    if (length == 0 && request.wideLength) {
        std::array<uint8_t, 4> wide{};
        if (readAnswer(channel, wide, t.readWaitMs) != ReadStatus::Complete) return -1;
        length = getBe32(wide, 0);
    }
    if (length > request.maxLength) return -1;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(length, kReceivePiece)));
    for (uint64_t got = 0; got < length;) {
        int wait = std::min(t.readWaitMs, remainingMs(deadline));
        if (wait <= 0 || waitReadable(channel.socket(), wait) != 1 || channel.cancelled()) return -1;
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - got));
        long n = channel.socket().receive(std::span(buffer).first(want));
        // A closed connection (0) fails like an error, since bytes are still owed.
        if (n <= 0) return -1;
        if (!sink(std::span(buffer).first(static_cast<size_t>(n)))) return -1;
        got += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(length);
}

// The stall clock restarts only when a piece goes out. A wait that ends with nothing ready retries
// until more than uploadStallMs has passed since the last piece; with writableWaitMs 15000 and
// uploadStallMs 5000, the first such wait already fails.
UploadStatus uploadPaced(CommandChannel& channel, std::istream& source, uint64_t size, int writableWaitMs,
                         const UploadProgress& progress) {
    std::array<uint8_t, kUploadPiece> piece{};
    int64_t lastProgress = steadyMs();
    for (uint64_t sent = 0; sent < size;) {
        int ready = waitWritable(channel.socket(), writableWaitMs);
        if (channel.cancelled()) return UploadStatus::Cancelled;
        if (ready < 0) return UploadStatus::WaitFailed;
        if (ready == 0) {
            if (steadyMs() - lastProgress > channel.timeouts().uploadStallMs) return UploadStatus::Stalled;
            continue;
        }
        lastProgress = steadyMs();
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kUploadPiece, size - sent));
        source.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(want));
        // A stream shorter than size fails here and sends no partial piece.
        if (static_cast<size_t>(source.gcount()) != want) return UploadStatus::SourceFailed;
        std::span<const uint8_t> out(piece.data(), want);
        if (!channel.socket().sendAll(out)) return UploadStatus::SendFailed;
        sent += want;
        if (progress) progress(out, sent);
    }
    return UploadStatus::Done;
}

// Truncated to 32 bits, so the value wraps every 2^32 ms.
uint32_t tickCount() { return static_cast<uint32_t>(steadyMs()); }

}  // namespace ksw
