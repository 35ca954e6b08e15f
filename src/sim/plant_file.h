#pragma once
// Reading a plant: the JSON description of the simulated devices. The format is documented
// in src/sim/README.md.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/device_config.h"

namespace ksw {

// Parses the text of a plant ({"devices": [ ... ]}). On failure returns nothing and sets
// *error (when given) to a message that names the device and the key, e.g.
// "devices[1].mac: expected \"AA:BB:CC:DD:EE:FF\"".
std::optional<std::vector<SimDeviceConfig>> parsePlant(std::string_view jsonText,
                                                       std::string* error);
// Reads and parses a plant file; a file that cannot be read is an error as well.
std::optional<std::vector<SimDeviceConfig>> loadPlantFile(const std::string& path,
                                                          std::string* error);

}  // namespace ksw
