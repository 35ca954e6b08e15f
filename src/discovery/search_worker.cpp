/*
 * Runs the broadcast search on the worker thread. It opens one broadcast UDP socket per local IPv4
 * address other than loopback and 0. Each cycle it sends the identify and hello requests, built
 * from the current found list, on every socket, then polls the sockets until cycleMs has passed.
 * Each answer that passes the source filter and parses against this run's sequence number goes
 * into the shared found list, and a new device resets the quiet timer. The context's lock guards
 * every access to found, quietTimer and stop. The loop ends only when the stop flag is seen, which
 * is checked before each wait of at most maxWaitMs.
 */
#include "discovery/search_worker.h"

#include <arpa/inet.h>

#include <random>

#include "discovery/search_protocol.h"
#include "platform/clock.h"
#include "platform/interfaces.h"
#include "platform/notifier.h"
#include "platform/socket.h"

namespace ksw {

namespace {

// Large enough for a burst of answers from a few hundred devices in one cycle.
constexpr int kReceiveBufferBytes = 1 << 20;

struct InterfaceSocket {
    uint32_t addr = 0;
    Socket socket;
};

// A socket whose bind fails is closed but still kept in the list, so the worker's poll set matches
// this vector position for position. Binding to port 0 lets the system choose the local port.
std::vector<InterfaceSocket> openInterfaceSockets(const std::vector<LocalAddress>& table) {
    std::vector<InterfaceSocket> sockets;
    for (const LocalAddress& row : table) {
        if (row.addr == htonl(INADDR_LOOPBACK) || row.addr == 0) continue;
        InterfaceSocket entry{row.addr, Socket::udp()};
        entry.socket.enableBroadcast();
        entry.socket.setReceiveBuffer(kReceiveBufferBytes);
        if (!entry.socket.bind(row.addr, 0)) entry.socket.close();
        sockets.push_back(std::move(entry));
    }
    return sockets;
}

// One random 16-bit value for the whole run. It goes into every request and into the parsing of
// every answer.
uint16_t drawSequenceNumber() {
    std::random_device source;
    return static_cast<uint16_t>(source());
}

bool stopRequested(SearchContext& context) {
    std::lock_guard guard(context.lock);
    return context.stop;
}

// The filter is tested before parsing, so answers from other sources cost no parse. The quiet
// timer is reset only when insertIfNew returns true, so repeated answers from a device already
// found do not lengthen the search.
void handleDatagram(SearchContext& context, const SearchTiming& timing, std::span<const uint8_t> datagram,
                    uint16_t sequence, uint32_t interfaceAddr, uint32_t sourceAddr) {
    if (context.filter != kAnySource && sourceAddr != context.filter) return;
    auto record = parseDiscoveryAnswer(datagram, sequence, interfaceAddr, sourceAddr);
    if (!record) return;
    std::lock_guard guard(context.lock);
    if (insertIfNew(context.found, *record)) context.quietTimer = timing.quietMs;
}

void receiveFrom(InterfaceSocket& entry, SearchContext& context, const SearchTiming& timing, uint16_t sequence) {
    uint8_t buffer[kLongAnswerLength];
    uint32_t source = 0;
    long length = entry.socket.receiveFrom(buffer, &source, nullptr);
    // A datagram longer than the buffer reports its real length and fails the length test.
    if (length < 0 || static_cast<size_t>(length) > sizeof buffer) return;
    handleDatagram(context, timing, std::span(buffer, static_cast<size_t>(length)), sequence, entry.addr, source);
}

}  // namespace

int runSearchWorker(SearchContext& context, const SearchTiming& timing) {
    auto table = localAddressTable();
    // With no local addresses there is nothing to broadcast on, so the worker returns at once
    // without waiting for the stop flag.
    if (table.empty()) {
        notifyError("broadcast_search table not found.");
        return 0;
    }
    auto sockets = openInterfaceSockets(table);
    std::vector<const Socket*> pollSet;
    for (const auto& entry : sockets) pollSet.push_back(&entry.socket);
    const uint16_t sequence = drawSequenceNumber();

    for (;;) {
        // The requests are rebuilt every cycle from the found list, under the lock, so they
        // reflect the devices found so far. The lock is released before sending.
        DiscoveryRequests requests;
        {
            std::lock_guard guard(context.lock);
            requests = buildDiscoveryRequests(context.found, sequence);
        }
        for (auto& entry : sockets) {
            entry.socket.sendTo(INADDR_BROADCAST, kDevicePort, requests.identify);
            entry.socket.sendTo(INADDR_BROADCAST, kDevicePort, requests.hello);
        }
        const int64_t cycleStart = steadyMs();
        for (;;) {
            int64_t elapsed = steadyMs() - cycleStart;
            if (elapsed >= timing.cycleMs) break;
            // This caps each wait so the stop flag is seen promptly. With cycleMs 1000 and
            // maxWaitMs 200: at 100 ms elapsed, wait = min(900, 200) = 200; at 950 ms, wait =
            // min(50, 200) = 50.
            int wait = static_cast<int>(std::min<int64_t>(timing.cycleMs - elapsed, timing.maxWaitMs));
            if (stopRequested(context)) return 0;
            // waitReadable returns positions in pollSet, which are also positions in sockets.
            for (size_t index : waitReadable(pollSet, wait)) receiveFrom(sockets[index], context, timing, sequence);
        }
    }
}

}  // namespace ksw
