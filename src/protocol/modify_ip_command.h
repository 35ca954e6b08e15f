#pragma once
// The Modify IP Address command of one device, without widgets: read the device's network
// settings, let the operator edit a copy of the record, and send the copy when it differs and
// the operator confirms. The dialog and the questions come in through callbacks, so tests run
// the whole command against simulated switches.

#include <functional>

#include "discovery/device_record.h"
#include "protocol/device_context.h"

namespace ksw {

extern const char* const kNetworkChangeWarning;

enum class ModifyIpOutcome {
    NotReachable,  // the settings could not be read; nothing was sent
    Unchanged,     // cancelled, nothing edited, or the warning answered No; nothing was sent
    Failed,        // the new settings were refused or the device went away
    Applied,       // the device took them; the record holds the new settings
};

// Runs the dialog on the copy; true when it ended with OK.
using ModifyIpEdit = std::function<bool(DeviceRecord& copy)>;

// The path stays pinned from the read to the end; the messages and the warning go to the
// context's prompter.
ModifyIpOutcome runModifyIp(DeviceRecord& record, const DeviceContext& context, const ModifyIpEdit& edit);

}  // namespace ksw
