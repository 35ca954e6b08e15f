#pragma once
// How a device answers the information query: request type 0x01 (6 bytes) on UDP port 4000,
// answer type 0x81 of 86, 98, 178 or 1186 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/device_config.h"

namespace ksw {

constexpr uint8_t kInfoRequest = 0x01;
constexpr uint8_t kInfoAnswer = 0x81;

bool isInfoRequest(std::span<const uint8_t> datagram);

// The answer of the given length with the device's settings and the sequence number.
// 98 and 178 bytes carry the name servers, the address settings word (and the location);
// 1186 bytes carry the module slots.
std::vector<uint8_t> buildInfoAnswer(const SimDeviceConfig& device, uint16_t sequence,
                                     int length);

// One device's answering side. It remembers the queries it has seen so that the "stray
// first" fault spoils only the first answer of each query (a query keeps its sequence number
// over its attempts).
class InfoResponder {
public:
    // The datagram to send back for a request, with the device's fault applied; nothing when
    // the datagram is not an information request or the device stays silent.
    std::optional<std::vector<uint8_t>> answer(const SimDeviceConfig& device,
                                               std::span<const uint8_t> request);

private:
    std::optional<uint16_t> strayGivenFor_;
};

}  // namespace ksw
