#pragma once
// A simulated switch receiving a firmware upload on its command connection: request (code,
// 32-bit little-endian size), first answer, the image, the FB.bin checksum, the time the flash
// takes to write, then the final answer -- or silence or a closed connection, as the device's
// flash configuration and faults say.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>

#include "sim/flash_config.h"

namespace ksw {

struct SimSharedDevice;

// What the receiver needs of the connection; every call ends early when the simulator stops.
class SimLink {
public:
    virtual ~SimLink() = default;
    // Reads exactly out.size() bytes within timeoutMs; false on close, error, time-out or stop.
    virtual bool read(std::span<uint8_t> out, int timeoutMs) = 0;
    virtual bool send(std::span<const uint8_t> data) = 0;
    // Sleeps; false when the simulator stops meanwhile.
    virtual bool pause(int ms) = 0;
};

bool isFlashUploadCode(uint8_t code);

// Serves one upload whose code has been read. False when the connection is to end.
bool receiveFlash(SimSharedDevice& device, SimLink& link, uint8_t code);

// The plant key "flash": {"codes": [...], "writeMs": N, "firstStatus": S, "finalStatus": S,
// "fault": "...", "stallAfter": N}. False with *why set when a value is not valid.
bool readFlashConfig(const nlohmann::json& j, SimFlashConfig& config, std::string* why);

}  // namespace ksw
