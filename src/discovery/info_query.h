#pragma once
// The information query: one UDP request to the device's own address on port 4000, whose
// answer's length decides which details it carries.

#include <array>
#include <cstdint>
#include <span>

#include "discovery/device_record.h"

namespace ksw {

constexpr size_t kInfoRequestLength = 6;
constexpr size_t kInfoAnswerCommon = 86;
constexpr size_t kInfoAnswerExtended = 98;
constexpr size_t kInfoAnswerWithLocation = 178;
constexpr size_t kInfoAnswerWithModules = 1186;

struct InfoQueryTiming {
    int attempts = 3;
    int waitMs = 100;
};

std::array<uint8_t, kInfoRequestLength> buildInfoRequest(uint16_t sequence);

// Writes the fields that an acceptable answer carries into record; fields the answer does not
// carry keep their values. False (record unchanged) when the answer is not acceptable for
// this record.
bool applyInfoAnswer(DeviceRecord& record, std::span<const uint8_t> answer, uint16_t sequence);

// Asks the device at record.ipAddr. 0 when an answer was accepted, -1 otherwise. The caller
// pins the path to the device around the call.
int queryDeviceInfo(DeviceRecord& record, const InfoQueryTiming& timing = {});

}  // namespace ksw
