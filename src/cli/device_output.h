#pragma once
// The device list as kswcfg prints it: an aligned table for people, JSON for scripts.

#include <ostream>

#include "discovery/device_record.h"

namespace ksw::cli {

void printDeviceTable(const DeviceTable& table, std::ostream& out);
void printDeviceJson(const DeviceTable& table, std::ostream& out);

}  // namespace ksw::cli
