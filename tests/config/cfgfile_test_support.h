#pragma once
// Helpers of the export/import tests over the command channel: simulated switches on their
// own loopback addresses (127.86.x.y), the record the program holds for them, short time-outs
// and a scratch directory per test.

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

namespace ksw::cfgtest {

namespace fs = std::filesystem;

inline uint32_t addr(const char* text) { return parseIp(text).value(); }

inline ChannelTimeouts quickTimeouts(int ms = 400) {
    ChannelTimeouts t;
    t.connectMs = t.loginMs = t.readWaitMs = t.putBlockMs = t.saveMs = t.passwordMs = ms;
    t.moduleWordsMs = t.importStartMs = t.importFinalMs = t.setNetworkMs = t.serviceMs = ms;
    t.answerTotalMs = 3 * ms;
    return t;
}

inline SimDeviceConfig simSwitch(const char* bind, uint16_t modelId, uint32_t firmware, int protocol = 0) {
    SimDeviceConfig d;
    d.modelId = modelId;
    d.serialNo = 0x2345;
    d.mac = *parseMac("02:4B:53:00:86:01");
    d.bind = d.ip = addr(bind);
    d.netmask = addr("255.0.0.0");
    d.gateway = addr("127.0.0.1");
    d.dns1 = addr("10.0.0.53");
    d.firmwareVersion = firmware;
    d.protocol = protocol;
    d.adminPassword = "secret";
    d.flags = 0x01;
    d.name = "line-5";
    d.smtpPassword = "smtp pw";
    return d;
}

// The record a search would have made for the switch, unlocked with its password.
inline DeviceRecord recordOf(const SimDeviceConfig& d) {
    DeviceRecord r = discoveredRecord(d, 0);
    setFieldText(r.password, d.adminPassword);
    return r;
}

class ScratchDir {
public:
    ScratchDir() {
        path_ = fs::path(::testing::TempDir()) /
                ("kswcfg-cfgfile-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }
    size_t fileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
    }

private:
    fs::path path_;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace ksw::cfgtest
