#pragma once
// The device simulator: plays any number of devices, each with its own UDP socket on port
// 4000 (created inside the device's network namespace), all served by one thread.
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
#include "sim/device_config.h"

namespace ksw {

// What one device has seen and done, for tests. A request is counted after the answer that
// it earned has been sent (unless the answer is delayed), so a test that sees the count rise
// already has any undelayed answer in its socket.
struct SimCounters {
    uint64_t discoveryRequests = 0;  // 'I' and 'H' requests received
    uint64_t discoveryAnswers = 0;   // discovery answers sent, faulty ones included
    uint64_t infoRequests = 0;
    uint64_t infoAnswers = 0;
    std::vector<uint8_t> lastRequest;  // the last datagram received on UDP port 4000
};

class Simulator {
public:
    Simulator();
    ~Simulator();  // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A plant from a file, or from JSON text when the argument starts with '{'.
    static std::optional<std::vector<SimDeviceConfig>> loadPlant(const std::string& pathOrJson,
                                                                 std::string* error);

    // Creates the device's socket (in its namespace) and binds it; false with a message when
    // the namespace cannot be entered or the address cannot be bound. Only before start().
    bool addDevice(const SimDeviceConfig& config, std::string* error);
    bool addDevices(const std::vector<SimDeviceConfig>& configs, std::string* error);

    // Starts the serving thread; false when it cannot be started.
    bool start();
    // Wakes the serving thread and joins it; answers still waiting for their delay are
    // dropped. The devices and their counters stay.
    void stop();
    bool running() const { return thread_.joinable(); }

    size_t deviceCount() const { return devices_.size(); }
    const SimDeviceConfig& device(size_t index) const;
    SimCounters counters(size_t index) const;

private:
    struct Device;
    struct PendingSend;
    void serve();
    void receiveAll(size_t index, std::vector<PendingSend>& pending);
    void handle(size_t index, std::span<const uint8_t> datagram, uint32_t fromAddr,
                uint16_t fromPort, std::vector<PendingSend>& pending);

    std::vector<std::unique_ptr<Device>> devices_;
    Socket wake_;  // an eventfd: written by stop() to end the serving thread's poll
    std::thread thread_;
};

}  // namespace ksw
