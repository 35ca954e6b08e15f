#pragma once
// The switch command channel: a short-lived TCP connection to port 4000 that one operation
// opens, logs in on, runs a few request/answer exchanges over and closes.
//
//   CommandChannel channel(timeouts, cancel);
//   if (OpenConnection(channel, record.ipAddr) != 0) return -1;
//   if (Login(channel, "admin", password) != 0) return -1;
//   ... exchanges ...
//   // the channel closes its socket when it goes out of scope
//
// Every exchange waits at most the time-out of its command. Answers are read until their
// fixed size has arrived (TCP keeps no message borders, so a two-byte acknowledgement may come
// as two one-byte segments) or the time-out has passed. A CancelToken ends any wait at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/socket.h"
#include "protocol/frames.h"

namespace ksw {

constexpr uint16_t kCommandPort = 4000;
constexpr size_t kUploadPiece = 1024;

// How long each command's answer may take, in milliseconds: one struct that tests shorten.
struct ChannelTimeouts {
    int connectMs = 2000;        // the connection must be writable by then
    int loginMs = 5000;          // CMD_GET_CHALLENGE and CMD_LOGIN answers
    int readWaitMs = 5000;       // each wait of CMD_GET_BLOCK, CMD_EXPORT_FILE, CMD_GET_INFO
    int putBlockMs = 15000;
    int saveMs = 40000;
    int passwordMs = 5000;       // CMD_SET_PASSWORD, CMD_PUT_/CMD_GET_SMTP_PASSWORD
    int moduleWordsMs = 5000;
    int importStartMs = 15000;   // first CMD_IMPORT_FILE answer, and each writable wait
    int importFinalMs = 150000;  // final CMD_IMPORT_FILE answer
    int setNetworkMs = 15000;
    int serviceMs = 5000;        // CMD_SET_FLAG, CMD_SET_DEFAULT, CMD_CLEAR_NOVA30
    int firmwareStartMs = 5000;  // first answer to a firmware upload code
    int firmwareFinalMs = 300000;
    int uploadStallMs = 5000;    // an upload fails once this long has passed without progress
    int networkResetPauseMs = 2000;  // pause after a CMD_SET_NETWORK answered by a reset
    // A length-prefixed answer that keeps trickling in is cut off after this long in all, so
    // that no device can hold an operation for ever by sending a byte every few seconds.
    int answerTotalMs = 120000;

    // The wait for the (first) answer to a request with this code.
    int answerMs(uint8_t code) const;
};

// Lets another thread end a running operation: cancel() raises the flag and shuts down the
// socket the operation has open (if any), so that its current wait ends at once; the
// operation then returns -1 and closes its own socket. One operation at a time uses a token.
class CancelToken {
public:
    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Safe from any thread, any number of times, before, during or after the operation.
    void cancel();
    bool cancelled() const { return cancelled_.load(); }
    // Lowers the flag for a next operation.
    void reset();
    // Sleeps up to ms; false when the token was (or got) cancelled.
    bool sleepFor(int ms);

private:
    friend class CommandChannel;
    bool attach(int fd);  // false when already cancelled
    void detach();

    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    int fd_ = -1;  // the attached operation's socket; only shut down under the mutex
};

// One connection's socket, time-outs and cancel token. The socket is closed (after the token
// lets go of it) when the channel is closed or destroyed.
class CommandChannel {
public:
    explicit CommandChannel(const ChannelTimeouts& timeouts = {}, CancelToken* cancel = nullptr);
    ~CommandChannel() { close(); }
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    bool isOpen() const { return socket_.valid(); }
    void close();
    bool cancelled() const { return cancel_ && cancel_->cancelled(); }
    // Sleeps up to ms unless cancelled; false when cancelled.
    bool pause(int ms);

    const ChannelTimeouts& timeouts() const { return timeouts_; }
    Socket& socket() { return socket_; }

private:
    friend int OpenConnection(CommandChannel& channel, uint32_t deviceAddr);
    // Takes the new socket and lets the token reach it; false (socket closed) when cancelled.
    bool adopt(Socket socket);

    ChannelTimeouts timeouts_;
    CancelToken* cancel_;
    Socket socket_;
};

// Connects to the device's port 4000: 0 with the channel open (blocking socket), or -1 with
// nothing left open. A refused or unreachable device fails once the connect time-out has
// passed (sooner only when cancelled).
int OpenConnection(CommandChannel& channel, uint32_t deviceAddr);

// Challenge/response login: 0 only when the switch answers 0x00, 0x01.
int Login(CommandChannel& channel, std::string_view user, std::string_view password);

// How one read of a fixed-size answer ended.
enum class ReadStatus { Complete, TimedOut, Closed, Reset, Failed, Cancelled };

// Sends the whole frame with one send; 0 or -1.
int sendFrame(CommandChannel& channel, std::span<const uint8_t> frame);
// Reads exactly answer.size() bytes, all within timeoutMs.
ReadStatus readAnswer(CommandChannel& channel, std::span<uint8_t> answer, int timeoutMs);
// The plain acknowledged exchange: sends the frame and expects its code and successStatus
// within the code's time-out. 0 or -1.
int exchangeAck(CommandChannel& channel, std::span<const uint8_t> frame, uint8_t successStatus = kStatusOk);

// Receives the data of a length-prefixed answer piece by piece; false stops the read.
using DataSink = std::function<bool(std::span<const uint8_t> piece)>;
struct LengthPrefixed {
    uint8_t code = 0;
    uint64_t maxLength = 0xFFFF;  // a longer announcement fails the read before any data
    bool wideLength = false;      // a 16-bit length of 0 is followed by a 32-bit one
};
// Sends the one-byte request and passes the announced number of bytes to sink. Returns the
// length, or -1.
int64_t readLengthPrefixed(CommandChannel& channel, const LengthPrefixed& request, const DataSink& sink);

// How an upload ended.
enum class UploadStatus { Done, WaitFailed, Stalled, SendFailed, SourceFailed, Cancelled };
// Called after each piece went out, with the piece and the bytes sent so far.
using UploadProgress = std::function<void(std::span<const uint8_t> piece, uint64_t sent)>;
// Sends size bytes from source in pieces of at most 1024 bytes, each after the socket became
// writable (waits of writableWaitMs); fails once more than uploadStallMs passed without a piece
// going out.
UploadStatus uploadPaced(CommandChannel& channel, std::istream& source, uint64_t size, int writableWaitMs,
                         const UploadProgress& progress = {});

// The 32-bit millisecond tick the scrambled frames carry.
uint32_t tickCount();

}  // namespace ksw
