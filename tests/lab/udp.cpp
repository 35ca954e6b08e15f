/*
 * Makes UDP sockets inside a test host's network namespace and takes one datagram within a
 * timeout; any failed step gives an invalid socket or nothing.
 */
#include "lab/udp.h"

#include "platform/netns.h"

namespace ksw::lab {

Socket udpIn(const std::string& netns, uint32_t bindAddr, uint16_t port) {
    ScopedNetns inside(netns);
    if (!inside.ok()) return {};
    Socket socket = Socket::udp();
    if (!socket.valid() || !socket.enableBroadcast() || !socket.bind(bindAddr, port)) return {};
    return socket;
}

std::optional<Datagram> receiveWithin(Socket& socket, int timeoutMs) {
    if (waitReadable(socket, timeoutMs) != 1) return std::nullopt;
    Datagram d;
    d.bytes.resize(2048);
    long n = socket.receiveFrom(d.bytes, &d.from, &d.port);
    if (n < 0) return std::nullopt;
    // Trims the 2048-byte buffer to the count received, never growing it.
    d.bytes.resize(static_cast<size_t>(n) < d.bytes.size() ? static_cast<size_t>(n) : d.bytes.size());
    return d;
}

}  // namespace ksw::lab
