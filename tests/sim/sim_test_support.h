#pragma once
// Loopback helpers for the simulator tests: a client socket, hand-built requests, and waits
// on the simulator's counters. Each test binds its devices to its own 127.77.x.y addresses so
// that test cases run in parallel do not share a port.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/net_text.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "sim/simulator.h"

namespace ksw::simtest {

using Bytes = std::vector<uint8_t>;

inline uint32_t ip(const char* text) { return *parseIp(text); }

// Request header: type, 0, total length (network order), sequence (LSB first).
inline Bytes request(uint8_t type, uint16_t sequence, const Bytes& entries = {}) {
    Bytes r(6, 0);
    r[0] = type;
    putBe16(r, 2, static_cast<uint16_t>(6 + entries.size()));
    putLe16(r, 4, sequence);
    r.insert(r.end(), entries.begin(), entries.end());
    return r;
}

struct Datagram {
    Bytes bytes;
    uint32_t from = 0;
};

// A workstation socket on a loopback address of the test's choosing.
class Client {
public:
    explicit Client(const char* address = "127.0.0.1") : socket_(Socket::udp()) {
        socket_.setReceiveBuffer(1 << 20);
        EXPECT_TRUE(socket_.bind(ip(address), 0));
    }
    void send(const char* to, const Bytes& datagram) {
        ASSERT_TRUE(socket_.sendTo(ip(to), 4000, datagram));
    }
    std::optional<Datagram> receive(int waitMs = 1000) {
        if (waitReadable(socket_, waitMs) != 1) return std::nullopt;
        Datagram d{Bytes(2048), 0};
        long n = socket_.receiveFrom(d.bytes, &d.from, nullptr);
        if (n < 0) return std::nullopt;
        d.bytes.resize(static_cast<size_t>(n));
        return d;
    }
    std::optional<Datagram> exchange(const char* to, const Bytes& datagram) {
        send(to, datagram);
        return receive();
    }
    // The answer's bytes, or nothing (empty) when none came.
    Bytes ask(const char* to, const Bytes& datagram) {
        auto answer = exchange(to, datagram);
        return answer ? answer->bytes : Bytes();
    }
    bool nothingWaiting() { return waitReadable(socket_, 0) == 0; }

private:
    Socket socket_;
};

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    int64_t end = steadyMs() + timeoutMs;
    while (!done()) {
        if (steadyMs() > end) return false;
        sleepMs(2);
    }
    return true;
}

// Sends a request that must not be answered: once the device has counted it, any answer it
// earned would already be waiting.
inline void expectNoAnswer(Simulator& sim, size_t device, Client& client, const char* to,
                           const Bytes& datagram) {
    auto seen = [&] {
        SimCounters c = sim.counters(device);
        return c.discoveryRequests + c.infoRequests;
    };
    uint64_t before = seen();
    client.send(to, datagram);
    ASSERT_TRUE(waitUntil([&] { return seen() > before; })) << "request never arrived";
    EXPECT_TRUE(client.nothingWaiting()) << "the device answered";
}

}  // namespace ksw::simtest
