#pragma once
// The simulated devices the simulator's fuzz targets talk to: one of each kind of answer.

#include <cstdint>

#include "sim/device_config.h"

namespace ksw::fuzz {

// choice % 4: a KSW-508 (short answers), an extended-protocol KSW-3508, a KSW-726 with
// modules, an LX6008.
inline SimDeviceConfig simDevice(uint8_t choice) {
    static constexpr uint16_t kModels[] = {0x0508, 0x3508, 0x0726, 0x6008};
    static constexpr uint32_t kFirmware[] = {0x01020000, 0x02010000, 0x01000000, 0x01040100};
    SimDeviceConfig d;
    d.modelId = kModels[choice % 4];
    d.protocol = choice % 4 == 1 ? 1 : 0;
    d.firmwareVersion = kFirmware[choice % 4];
    d.serialNo = 0x2345;
    d.mac = {0x02, 0x4B, 0x53, 0x00, 0x00, 0x20};
    d.ip = 0x1400000A;  // 10.0.0.20
    d.netmask = 0x00FFFFFF;
    d.gateway = 0xFE00000A;
    d.name = "line-5";
    d.location = "Hall B";
    d.adminPassword = "secret";
    d.smtpPassword = "smtp pw";
    d.flags = 1;
    d.modules[0] = {true, "KSW-FX2", "two fibre ports"};
    return d;
}

}  // namespace ksw::fuzz
