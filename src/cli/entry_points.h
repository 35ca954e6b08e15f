#pragma once
// The kswcfg commands. Each returns the exit status: 0 success, 1 an operation or device
// failed, 2 usage error.

#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "discovery/device_record.h"

namespace ksw::cli {

// Runs the broadcast search, or one address search per --ip, into table.
void searchDevices(const CliOptions& options, DeviceTable& table, std::ostream& err);

int runSearchCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

// Entry point of the kswcfg program.
int runKswcfg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ksw::cli
