#pragma once
// Frames of the broadcast search on UDP port 4000: the 'I' and 'H' requests and the 0xC9
// answers. Pure functions over bytes; the search worker owns the sockets.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "discovery/device_record.h"

namespace ksw {

constexpr uint16_t kDevicePort = 4000;
constexpr uint32_t kAnySource = 0xFFFFFFFFu;  // address filter that accepts every source
constexpr size_t kMaxSuppressedDevices = 32;   // entries per request list
constexpr size_t kShortAnswerLength = 24;
constexpr size_t kLongAnswerLength = 64;

struct DiscoveryRequests {
    std::vector<uint8_t> identify;  // 'I': (modelId, serialNo) of found LX6008 devices
    std::vector<uint8_t> hello;     // 'H': MAC addresses of every other found device
};

// Both requests for one cycle. Devices already found are listed so that they stay quiet;
// each list stops at 32 entries.
DiscoveryRequests buildDiscoveryRequests(const std::vector<DeviceRecord>& found, uint16_t sequence);

// A record from one answer that arrived on the socket of local interface interfaceAddr from
// sourceAddr, or nothing when the datagram is not a valid answer to this search.
std::optional<DeviceRecord> parseDiscoveryAnswer(std::span<const uint8_t> datagram, uint16_t sequence,
                                                 uint32_t interfaceAddr, uint32_t sourceAddr);

}  // namespace ksw
