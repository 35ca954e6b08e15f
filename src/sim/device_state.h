#pragma once
// What a simulated device has seen and holds while it runs: the counters tests read, the
// switch's command-side state, and the lock that the UDP responders and the command
// connections share.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/frames.h"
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
    // Command channel: connections accepted, logins, and the code of every request received
    // (in order, over all connections, before it is answered).
    uint64_t connections = 0;
    uint64_t logins = 0;
    uint64_t failedLogins = 0;
    std::vector<uint8_t> commands;
};

// The switch's state behind its command channel.
struct SimSwitchState {
    int generationRow = -1;      // the generation whose settings block the device holds; -1: none
    std::vector<uint8_t> block;  // that block, built and read through the generation's items
    std::string smtpPassword;    // as the last CMD_PUT_SMTP_PASSWORD (or the plant) set it
    uint32_t flagFirst = 0;      // the values of the last CMD_SET_FLAG
    uint32_t flagSecond = 0;
    uint64_t saves = 0;
    uint64_t setDefaults = 0;
    uint64_t clearNova30s = 0;
    std::vector<uint8_t> importedFile;  // the file of the last accepted CMD_IMPORT_FILE
    NetworkSettings importedSettings;   // and the settings its header carried
    SimFlashState flash;                // firmware uploads (flash_receiver.h)
};

// One device as its responders share it. The configuration changes as commands take effect
// (address, password, lock flag), so everything here is read and written under the lock.
struct SimSharedDevice {
    std::mutex mutex;
    SimDeviceConfig config;
    SimCounters counters;
    SimSwitchState state;
};

// The settings block a freshly started device holds: its generation's block with the
// configured network settings, name, location and SMTP password written through the items.
void initSwitchState(const SimDeviceConfig& config, SimSwitchState& state);

}  // namespace ksw
