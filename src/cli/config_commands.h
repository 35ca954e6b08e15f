#pragma once
// kswcfg export FILE        the configuration of one device (--mac or --ip) into FILE
// kswcfg import FILE [--yes] FILE applied to each selected device (--mac, --ip or --all), in
//                           order, one result line per device. A file that would change a
//                           device's network settings is refused for that device (the changes
//                           are listed) unless --yes is given.
// Devices are found by a search first (searchDevices); --password unlocks them.
// Exit status: 0 every device succeeded, 1 any failed, 2 usage error.

#include <ostream>

#include "cli/cli_options.h"

namespace ksw::cli {

int runExportCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
// Takes "--yes" from options.rest; when the command's words were passed through unparsed,
// the device selection among them is parsed here.
int runImportCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ksw::cli
