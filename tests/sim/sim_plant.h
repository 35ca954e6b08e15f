#pragma once
// Simulated devices on loopback addresses, started for one test: the fixture of the tests that
// talk to devices without the namespace test network.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/simulator.h"

namespace ksw {

class SimPlant {
public:
    explicit SimPlant(const std::vector<SimDeviceConfig>& devices) {
        std::string error;
        EXPECT_TRUE(sim.addDevices(devices, &error)) << error;
        EXPECT_TRUE(sim.start());
    }
    Simulator sim;
};

}  // namespace ksw
