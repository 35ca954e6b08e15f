#pragma once
// Helpers of the export/import tests over the command channel (simulated switches on their
// own loopback addresses, 127.86.x.y): the shared test support under the names these tests use.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/net_text.h"
#include "config/generations.h"
#include "discovery/device_record.h"
#include "protocol/channel.h"
#include "sim/simulator.h"
#include "sim/sim_plant.h"
#include "support/scratch_dir.h"
#include "support/sim_devices.h"

namespace ksw::cfgtest {

namespace fs = std::filesystem;

inline uint32_t addr(const char* text) { return parseIp(text).value(); }

using test::quickTimeouts;
using test::readFile;
using test::recordOf;
using test::ScratchDir;
using test::simSwitch;
using test::writeFile;

}  // namespace ksw::cfgtest
