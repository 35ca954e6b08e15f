#pragma once
// Simulated devices for the tests that talk to them on loopback addresses, the record a
// search makes of each, and the short time-outs those tests wait with.

#include <cstdint>

#include "discovery/device_record.h"
#include "protocol/channel.h"
#include "sim/device_config.h"

namespace ksw::test {

// Every wait of the command channel short, so that a test of a silent or hostile device takes
// a fraction of a second.
ChannelTimeouts quickTimeouts(int ms = 300);

// A switch bound to its own loopback address: serial 0x1234, MAC 02:4B:53:00:10:01, netmask
// 255.0.0.0, gateway 127.0.0.1, DNS 10.0.0.53 and 10.0.0.54, name "line-5", administrator
// password "secret" (password protected), SMTP password "smtp pw".
SimDeviceConfig simSwitch(const char* bind, uint16_t modelId = 0x3508, uint32_t firmware = 0x01020000,
                          int protocol = 0);

// The record a search on loopback makes of the device (its answers read by the program's own
// parsers), unlocked with its administrator password.
DeviceRecord recordOf(const SimDeviceConfig& device);

}  // namespace ksw::test
