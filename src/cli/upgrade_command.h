#pragma once
// kswcfg upgrade IMAGE [--kind firmware|bios|fbbin|nova30]: the image to each selected device,
// with the upload codes, start rules and texts of the Upgrade Firmware dialog. Progress goes to
// stderr (a live line per device on a terminal, else one line per state change), then one
// line per device with its final text. Exit status 0 when every device is done, 1 when any
// failed or the image cannot be sent, 2 usage error.

#include <ostream>

#include "cli/cli_options.h"

namespace ksw::cli {

int runUpgradeCommand(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ksw::cli
