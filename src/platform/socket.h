#pragma once
// One small RAII socket type over POSIX sockets. Addresses are IPv4 in network order (as in
// struct in_addr), ports in host order. Every wait takes an explicit time-out.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ksw {

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    static Socket udp();
    static Socket tcp();

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();
    void close();

    bool enableBroadcast();
    bool setReuseAddress();
    // Asks for a larger kernel receive buffer so that a burst of answers is not dropped.
    bool setReceiveBuffer(int bytes);
    bool bind(uint32_t addr, uint16_t port);
    uint16_t localPort() const;

    // Sends one datagram; true when the whole datagram was queued.
    bool sendTo(uint32_t addr, uint16_t port, std::span<const uint8_t> data);
    // Reads one datagram into buffer; returns its length (truncated to the buffer), or -1.
    // The real length of a longer datagram is returned when wantFullLength is set (MSG_TRUNC),
    // so callers can tell a 65-byte datagram from a 64-byte one.
    long receiveFrom(std::span<uint8_t> buffer, uint32_t* sourceAddr, uint16_t* sourcePort,
                     bool wantFullLength = true);

    // Non-blocking connect that must complete within timeoutMs; the socket is blocking again
    // afterwards. False on refusal, time-out or error.
    bool connectWithin(uint32_t addr, uint16_t port, int timeoutMs);
    // Stream I/O; each returns the bytes moved, 0 on orderly close, -1 on error.
    long send(std::span<const uint8_t> data);
    long receive(std::span<uint8_t> buffer);
    // Sends every byte or fails.
    bool sendAll(std::span<const uint8_t> data);

    // Wakes a thread blocked on this socket (its poll sees the socket readable), without
    // closing the descriptor under it.
    void shutdown();

private:
    int fd_ = -1;
};

// Waits until the socket is readable: 1 readable, 0 time-out, -1 error.
int waitReadable(const Socket& socket, int timeoutMs);
int waitWritable(const Socket& socket, int timeoutMs);
// Waits on several sockets at once (no limit on their number); returns the indexes of the
// readable ones, empty on time-out. Invalid sockets are skipped.
std::vector<size_t> waitReadable(std::span<const Socket* const> sockets, int timeoutMs);

}  // namespace ksw
