#pragma once
// What the operator is told before a command touches a device it cannot use, and where a
// device's web console lives.

#include <optional>
#include <string>

#include "discovery/device_record.h"

namespace ksw {

// "<MAC> is not accessable!" for an inaccessible device, "<MAC> is password protected. ..." for
// a protected device without an entered password, nothing when the device may be used.
std::optional<std::string> accessRefusal(const DeviceRecord& record);

// "http://%s", or "http://%s:%d" with the web port for a device whose name contains "Vexon".
std::string webConsoleAddress(const DeviceRecord& record);

}  // namespace ksw
