#pragma once
// How a device answers the broadcast search: the 'I' and 'H' requests on UDP port 4000 and
// the 24- or 64-byte 0xC9 answer. Pure functions over bytes; the simulator owns the socket.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/device_config.h"

namespace ksw {

constexpr uint8_t kSearchRequestI = 0x49;  // lists LX6008 devices already found
constexpr uint8_t kSearchRequestH = 0x48;  // lists the MACs of all other devices found
constexpr uint8_t kSearchAnswer = 0xC9;

bool isDiscoveryRequest(std::span<const uint8_t> datagram);

// The datagram the device sends back for a request that arrived from sourceAddr (network
// order), with the device's discovery fault applied; nothing when the request is not meant
// for this device's family, when it lists this device as found, or when the device is silent.
std::optional<std::vector<uint8_t>> discoveryAnswer(const SimDeviceConfig& device,
                                                    std::span<const uint8_t> request,
                                                    uint32_t sourceAddr);

}  // namespace ksw
