#pragma once
// The Modify IP Address command of one device, without widgets: read the device's network
// settings, let the operator edit a copy of the record, and send the copy when it differs and
// the operator confirms. The dialog and the questions come in through callbacks, so tests run
// the whole command against simulated switches.

#include <functional>

#include "discovery/device_record.h"
#include "protocol/channel.h"

namespace ksw {

class Prompter;

extern const char* const kNetworkChangeWarning;

enum class ModifyIpOutcome {
    NotReachable,  // the settings could not be read; nothing was sent
    Unchanged,     // cancelled, nothing edited, or the warning answered No; nothing was sent
    Failed,        // the new settings were refused or the device went away
    Applied,       // the device took them; the record holds the new settings
};

struct ModifyIpSteps {
    // Runs the dialog on the copy; true when it ended with OK.
    std::function<bool(DeviceRecord& copy)> edit;
    Prompter* prompter = nullptr;  // nullptr: the process-wide one
    ChannelTimeouts timeouts;
    bool pinPaths = true;
};

ModifyIpOutcome runModifyIp(DeviceRecord& record, const ModifyIpSteps& steps);

}  // namespace ksw
