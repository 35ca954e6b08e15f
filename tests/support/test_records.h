#pragma once
// Device records for tests that need no device behind them: what a search lists for a switch
// of the catalogue that answered with a short information answer.

#include <cstdint>

#include "discovery/device_record.h"

namespace ksw::test {

// A record as a search would list it: modelId, address and MAC 02:4B:53:00:00:lastMacByte,
// netmask 255.255.255.0, firmware 1.2.3, serial lastMacByte. Addresses are dotted text.
DeviceRecord makeRecord(uint16_t modelId, const char* ip, uint8_t lastMacByte, const char* name = "");

// A KSW-726 module in slot (0-7), as the long information answer reports it.
void fitModule(DeviceRecord& record, int slot, const char* name, const char* description);

}  // namespace ksw::test
