#pragma once
// The simulated switch's settings block and how it ties to the device's configuration.

#include <string>

#include "sim/device_state.h"

namespace ksw {

// Writes the network settings into the block as the program's apply sequence does: items 7,
// 4, 5, 6, 9 on the LX6008 family; 446, 4, 5, 6, 9, 10 on the others.
void writeNetworkItems(SimSwitchState& state, const NetworkSettings& settings, bool lx6008);
// Takes the settings a new block carries into the configuration: the network settings (the
// device answers with them from now on), name, location and SMTP password.
void applyBlock(SimSwitchState& state, SimDeviceConfig& config);
// Sets the SMTP password, which the switch keeps apart from its block (item 151 is untouched).
void storeSmtpPassword(SimSwitchState& state, const std::string& text);

}  // namespace ksw
