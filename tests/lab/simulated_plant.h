#pragma once
// A test network with one simulated device on every planned device host: the common fixture
// of the tests that talk to devices (search, command channel, front ends). Header-only; tests
// that include it link kswcfg_sim and kswcfg_lab.

#include <functional>
#include <memory>
#include <string>

#include "common/format.h"
#include "discovery/device_record.h"
#include "lab/lab.h"
#include "sim/simulator.h"

namespace ksw::lab {

class SimulatedPlant {
public:
    // configure may change each device's simulated configuration before it starts; by default
    // device i is a KSW-508 at firmware 1.2.3 named "device-i" with serial 100 + i.
    using Configure = std::function<void(size_t index, SimDeviceConfig& config)>;

    explicit SimulatedPlant(const Plan& plan, const Configure& configure = {}) : lab_(std::make_unique<Lab>(plan)) {
        if (!lab_->ok()) {
            error_ = lab_->error();
            return;
        }
        for (size_t i = 0; i < lab_->devices().size(); ++i) {
            SimDeviceConfig config = defaultConfig(i);
            if (configure) configure(i, config);
            if (!simulator_.addDevice(config, &error_)) return;
        }
        if (!simulator_.start()) error_ = "the simulator did not start";
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    Lab& lab() { return *lab_; }
    Simulator& simulator() { return simulator_; }
    const std::string& workstation() const { return lab_->workstation(); }

    // The record a search would have made of device i (discovery and information query).
    DeviceRecord recordOf(size_t index) const {
        return discoveredRecord(simulator_.device(index), lab_->workstationAddr(lab_->device(index).lan));
    }

private:
    SimDeviceConfig defaultConfig(size_t index) const {
        const LabDevice& host = lab_->device(index);
        SimDeviceConfig config;
        config.modelId = 0x3508;
        config.serialNo = static_cast<uint16_t>(100 + index);
        config.mac = host.mac;
        config.ip = host.addr;
        config.netmask = addr("255.255.255.0");
        config.firmwareVersion = 0x01020300;
        config.name = formatString("device-%zu", index);
        config.netns = host.netns;
        return config;
    }

    std::unique_ptr<Lab> lab_;
    Simulator simulator_;
    std::string error_;
};

}  // namespace ksw::lab
