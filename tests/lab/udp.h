#pragma once
// UDP endpoints on the hosts of the test network, for tests that check what reaches whom.

#include "platform/socket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ksw::lab {

// A UDP socket made inside the namespace ("" = the caller's), bound to addr:port (0 = any),
// broadcast allowed. Invalid on failure.
Socket udpIn(const std::string& netns, uint32_t bindAddr = 0, uint16_t port = 0);

struct Datagram {
    std::vector<uint8_t> bytes;
    uint32_t from = 0;
    uint16_t port = 0;
};

// One datagram within timeoutMs, or nothing.
std::optional<Datagram> receiveWithin(Socket& socket, int timeoutMs);

}  // namespace ksw::lab
