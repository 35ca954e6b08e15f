#pragma once
// The device simulator: plays any number of devices, each with its own UDP socket on port
// 4000 (created inside the device's network namespace), all served by one thread, and its
// own TCP listener on port 4000 for the switches' command channel (command_server.h).
//
//   ksw::Simulator sim;
//   auto plant = ksw::Simulator::loadPlant("plant.json", &error);
//   for (const auto& d : *plant) sim.addDevice(d, &error);
//   sim.start();  ...  sim.stop();

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "sim/command_server.h"
#include "sim/device_config.h"
#include "sim/device_state.h"

namespace ksw {

class Simulator {
public:
    Simulator();
    ~Simulator();  // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A plant from a file, or from JSON text when the argument starts with '{'.
    static std::optional<std::vector<SimDeviceConfig>> loadPlant(const std::string& pathOrJson,
                                                                 std::string* error);

    // Creates the device's sockets (in its namespace) and binds them; false with a message when
    // the namespace cannot be entered or the address cannot be bound. Only before start().
    bool addDevice(const SimDeviceConfig& config, std::string* error);
    bool addDevices(const std::vector<SimDeviceConfig>& configs, std::string* error);

    // Starts the serving threads; false when they cannot be started.
    bool start();
    // Wakes the serving threads and every command connection and joins them; answers still
    // waiting for their delay are dropped. The devices and their counters stay.
    void stop();
    bool running() const { return thread_.joinable(); }

    size_t deviceCount() const { return devices_.size(); }
    // The device's configuration as it is now: commands change its address, password and
    // lock flag as a switch would.
    SimDeviceConfig device(size_t index) const;
    SimCounters counters(size_t index) const;
    SimSwitchState switchState(size_t index) const;

private:
    struct Device;
    struct PendingSend;
    void serve();
    void receiveAll(size_t index, std::vector<PendingSend>& pending);
    void handle(size_t index, std::span<const uint8_t> datagram, uint32_t fromAddr,
                uint16_t fromPort, std::vector<PendingSend>& pending);

    std::vector<std::unique_ptr<Device>> devices_;
    Socket wake_;  // an eventfd: written by stop() to end every serving thread's wait
    std::thread thread_;
    CommandServer commands_;
};

}  // namespace ksw
