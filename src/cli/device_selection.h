#pragma once
// Which devices a command acts on: --mac (in the order given), --ip (an address search each)
// or --all, after a search. --password stands for the password an operator would have entered
// with Unlock.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "discovery/device_record.h"
#include "protocol/command_rules.h"

namespace ksw::cli {

struct SelectionRules {
    const char* command;          // for messages: "kswcfg <command>: ..."
    bool exactlyOne = false;      // single-device commands
    bool checkAccess = true;      // the accessibility check over every device, as the list view does
    bool applyPassword = true;    // --password as the password entered with Unlock
};

// The command rule of the desktop program for this one device: false when it allows the
// command; else its reason goes to err and true is returned (the command fails for the device).
bool refusedByRule(Command command, const DeviceRecord& device, std::ostream& err);

// Searches and returns the selected devices, or nothing after telling why; status is then the
// exit status (2 usage, 1 no such device or a refused one).
std::optional<std::vector<DeviceRecord>> selectDevices(const CliOptions& options, const SelectionRules& rules,
                                                       std::ostream& err, int& status);

}  // namespace ksw::cli
