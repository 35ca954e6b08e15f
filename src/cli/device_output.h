#pragma once
// The device list as kswcfg prints it: an aligned table for people, JSON for scripts.

#include <ostream>

#include "discovery/device_record.h"

namespace ksw::cli {

void printDeviceTable(const DeviceTable& table, std::ostream& out);
void printDeviceJson(const DeviceTable& table, std::ostream& out);

// A device's details as the information view shows them, laid out on a character grid (one
// column of the view is 16 characters), after a line naming the device.
void printDeviceDetails(const DeviceRecord& record, std::ostream& out);
// The same for several devices as one JSON array: the device list's fields plus "infoText"
// and, for a KSW-726, "modules".
void printDeviceDetailsJson(const std::vector<DeviceRecord>& records, std::ostream& out);

}  // namespace ksw::cli
