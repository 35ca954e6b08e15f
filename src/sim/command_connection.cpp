// One command connection of a simulated switch: reading requests, and sending the answers
// the device's SwitchSession gives, bent by the device's faults.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "common/bytes.h"
#include "platform/clock.h"
#include "sim/command_server.h"
#include "sim/flash_receiver.h"
#include "sim/switch_session.h"

namespace ksw {

namespace {

constexpr int kIdleMs = 120000;     // between requests: a workstation that went quiet
constexpr int kRequestMs = 10000;   // for the rest of a request once its code has come
constexpr int kSegmentGapMs = 3;    // between one-byte segments, so that each is its own
constexpr int kTrickleGapMs = 10;   // between the filler pieces of an endless answer
constexpr size_t kTricklePiece = 64;

// The connection's socket; every wait also watches the simulator's wake descriptor.
class PeerLink : public SimLink {
public:
    PeerLink(Socket socket, int wakeFd) : socket_(std::move(socket)), wakeFd_(wakeFd) {}

    // Reads exactly out.size() bytes within timeoutMs; false on close, error, time-out or stop.
    bool read(std::span<uint8_t> out, int timeoutMs) {
        const int64_t deadline = steadyMs() + timeoutMs;
        for (size_t got = 0; got < out.size();) {
            if (wait(POLLIN, static_cast<int>(std::max<int64_t>(0, deadline - steadyMs()))) != 1) return false;
            long n = ::recv(socket_.fd(), out.data() + got, out.size() - got, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    // Sends every byte; false when the peer is gone or the simulator stops.
    bool send(std::span<const uint8_t> data) {
        while (!data.empty()) {
            if (wait(POLLOUT, kRequestMs) != 1) return false;
            long n = ::send(socket_.fd(), data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            data = data.subspan(static_cast<size_t>(n));
        }
        return true;
    }
    // Sleeps; false when the simulator stops meanwhile.
    bool pause(int ms) {
        pollfd wake{wakeFd_, POLLIN, 0};
        return ::poll(&wake, 1, ms) == 0;
    }
    void sendSegmentsAtOnce() {
        int one = 1;
        ::setsockopt(socket_.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // Drops the connection with a reset instead of an orderly close.
    void reset() {
        linger hard{1, 0};
        ::setsockopt(socket_.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket_.close();
    }

private:
    // 1 ready, 0 time-out, -1 error or stop.
    int wait(short events, int timeoutMs) {
        pollfd fds[2] = {{socket_.fd(), events, 0}, {wakeFd_, POLLIN, 0}};
        int rc;
        do {
            rc = ::poll(fds, 2, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0 || fds[1].revents) return -1;
        return rc == 0 ? 0 : 1;
    }

    Socket socket_;
    int wakeFd_;
};

uint8_t wrongStatus(uint8_t status) {
    if (status == kStatusOk) return 0;
    if (status == 0) return 0xFF;
    return static_cast<uint8_t>(status + 1);  // the challenge's 4 becomes 5
}

// Sends answers, bent by the device's command fault where it hits.
class AnswerWriter {
public:
    AnswerWriter(PeerLink& link, const SimFaults& faults) : link_(link), faults_(faults) {}

    // False when the connection is to end.
    bool deliver(uint8_t code, SimAnswer answer) {
        if (quiet_) return true;
        if (faults_.delayMs > 0 && !link_.pause(faults_.delayMs)) return false;
        if (!hits(code)) return link_.send(answer.bytes);
        Bytes& b = answer.bytes;
        const bool prefixed = answer.shape != SimAnswer::Shape::Fixed;
        switch (faults_.command) {
        case CommandFault::StopAnswering: quiet_ = true; return true;
        case CommandFault::Reset: link_.reset(); return false;
        case CommandFault::CloseMidAnswer:
            link_.send(std::span(b).first(std::max<size_t>(1, b.size() / 2)));
            return false;
        case CommandFault::OneByteSegments: return sendByteByByte(b);
        case CommandFault::WrongCode: b[0] ^= 0x80; break;
        case CommandFault::WrongStatus:
            if (!prefixed && b.size() >= 2) b[1] = wrongStatus(b[1]);
            break;
        case CommandFault::OversizedLength:
            if (!prefixed) break;
            announceOversized(code, answer);
            quiet_ = link_.send(b);  // what was announced never comes
            return quiet_;
        case CommandFault::EndlessAnswer:
            if (prefixed) return sendEndless(answer);
            break;
        default: break;
        }
        return link_.send(b);
    }

private:
    bool hits(uint8_t code) const {
        return faults_.command != CommandFault::None && faults_.command != CommandFault::Refuse &&
               (faults_.commandCode < 0 || faults_.commandCode == code);
    }
    bool sendByteByByte(const Bytes& b) {
        for (uint8_t byte : b) {
            if (!link_.send({&byte, 1}) || !link_.pause(kSegmentGapMs)) return false;
        }
        return true;
    }
    // A configuration text announces the largest 32-bit length, every other answer 65535.
    static void announceOversized(uint8_t code, SimAnswer& a) {
        Bytes data(a.bytes.begin() + (a.shape == SimAnswer::Shape::Length32 ? 7 : 3), a.bytes.end());
        if (code == CMD_EXPORT_FILE) {
            a.bytes = {code, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        } else {
            a.bytes = {code, 0xFF, 0xFF};
        }
        a.bytes.insert(a.bytes.end(), data.begin(), data.end());
    }
    // Announces 65535 bytes, sends the answer's data, then filler until the peer gives up.
    bool sendEndless(SimAnswer& a) {
        Bytes head{a.bytes[0], 0xFF, 0xFF};
        size_t dataAt = a.shape == SimAnswer::Shape::Length32 ? 7 : 3;
        if (!link_.send(head) || !link_.send(std::span(a.bytes).subspan(dataAt))) return false;
        const Bytes filler(kTricklePiece, 'x');
        while (link_.send(filler) && link_.pause(kTrickleGapMs)) {
        }
        return false;
    }

    PeerLink& link_;
    SimFaults faults_;
    bool quiet_ = false;
};

// CMD_IMPORT_FILE: header, first answer, the file, final answer. False ends the connection.
bool serveImport(PeerLink& link, SwitchSession& session, AnswerWriter& writer, std::span<const uint8_t> request) {
    auto header = parseImportHeader(request);
    if (!header) return false;
    SimAnswer first = session.importStart(*header);
    const bool go = first.bytes[1] == kImportStatusOk;
    if (!writer.deliver(CMD_IMPORT_FILE, first)) return false;
    if (!go) return true;
    Bytes file(header->fileSize);
    if (!link.read(file, kRequestMs)) return false;
    auto final = session.importFinish(*header, std::move(file));
    return !final || writer.deliver(CMD_IMPORT_FILE, std::move(*final));
}

}  // namespace

void serveCommandConnection(SimSharedDevice& device, Socket socket, int wakeFd) {
    PeerLink link(std::move(socket), wakeFd);
    SimFaults faults;
    {
        std::lock_guard lock(device.mutex);
        faults = device.config.faults;
        ++device.counters.connections;
    }
    if (faults.command == CommandFault::OneByteSegments) link.sendSegmentsAtOnce();
    SwitchSession session(device);
    AnswerWriter writer(link, faults);
    for (;;) {
        uint8_t code = 0;
        if (!link.read({&code, 1}, kIdleMs)) return;
        {
            std::lock_guard lock(device.mutex);
            device.counters.commands.push_back(code);
        }
        if (isFlashUploadCode(code) && session.loggedIn()) {
            if (!receiveFlash(device, link, code)) return;
            continue;
        }
        auto head = SwitchSession::headLength(code);
        if (!head) return;  // a code this switch does not know: it hangs up
        Bytes request(*head, 0);
        request[0] = code;
        if (!link.read(std::span(request).subspan(1), kRequestMs)) return;
        if (code == CMD_IMPORT_FILE) {
            if (!serveImport(link, session, writer, request)) return;
            continue;
        }
        Bytes body(SwitchSession::bodyLength(request), 0);
        if (!link.read(body, kRequestMs)) return;
        request.insert(request.end(), body.begin(), body.end());
        auto answer = session.answer(request);
        if (!answer || !writer.deliver(code, std::move(*answer))) return;
    }
}

}  // namespace ksw
