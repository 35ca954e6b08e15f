// kswcfg search end to end in the test network.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/entry_points.h"
#include "common/net_text.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"

namespace ksw::cli {
namespace {

class SearchCommandLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        plan.addDevice(0, lab::addr("192.0.2.20"), *parseMac("02:00:00:00:01:20"));
        plan.addDevice(1, lab::addr("198.51.100.30"), *parseMac("02:00:00:00:02:30"));
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, [](size_t i, SimDeviceConfig& config) {
            config.modelId = i == 0 ? 0x3508 : 0x0726;
            config.serialNo = 42;
            config.gateway = *parseIp("192.0.2.254");
            config.firmwareVersion = 0x02010400;
            // The password flag on device 1 alone is why its status reads "Locked" while "press"
            // has an empty status.
            config.flags = i == 0 ? 0 : kFlagPasswordProtected;
            config.name = i == 0 ? "press" : "core";
            config.webPort = 8080;
        });
        KSW_ASSERT_LAB_OK(*plant_);
    }

    // Runs kswcfg inside the workstation's namespace and keeps only stdout. Unlike the device
    // fixture it appends no --quiet-ms, so each test passes its own.
    int run(std::vector<std::string> args, std::string& out) {
        std::ostringstream o, e;
        ScopedNetns inside(plant_->workstation());
        int status = runKswcfg(args, o, e);
        out = o.str();
        return status;
    }

    std::unique_ptr<lab::SimulatedPlant> plant_;
};

TEST_F(SearchCommandLab, JsonListsEveryDeviceWithItsDetails) {
    std::string out;
    ASSERT_EQ(run({"search", "--json", "--quiet-ms", "1200"}, out), 0);
    auto devices = nlohmann::json::parse(out);
    ASSERT_EQ(devices.size(), 2u);
    std::map<std::string, nlohmann::json> byName;
    // Indexed by name so the assertions do not depend on the order in which the devices answered.
    for (const auto& d : devices) byName[d.at("name").get<std::string>()] = d;
    const auto& press = byName.at("press");
    EXPECT_EQ(press.at("model"), "KSW-508");
    EXPECT_EQ(press.at("modelId"), "0x3508");
    // Serial 42 comes back zero-padded to five digits, and firmware 0x02010400 reads as "2.1.4".
    EXPECT_EQ(press.at("serialNo"), "00042");
    EXPECT_EQ(press.at("protocol"), 0);
    EXPECT_EQ(press.at("ip"), "192.0.2.20");
    EXPECT_EQ(press.at("mac"), "02:00:00:00:01:20");
    // The interface is the workstation's address on the LAN where the device answered, so "core"
    // reports the second LAN's address.
    EXPECT_EQ(press.at("interface"), "192.0.2.1");
    EXPECT_EQ(press.at("netmask"), "255.255.255.0");
    EXPECT_EQ(press.at("gateway"), "192.0.2.254");
    EXPECT_EQ(press.at("webPort"), 8080);
    EXPECT_EQ(press.at("firmware"), "2.1.4");
    EXPECT_EQ(press.at("status"), "");
    for (const char* key : {"dns1", "dns2", "flags", "location"}) EXPECT_TRUE(press.contains(key)) << key;
    EXPECT_EQ(byName.at("core").at("status"), "Locked");
    EXPECT_EQ(byName.at("core").at("interface"), "198.51.100.1");
}

TEST_F(SearchCommandLab, TableAndAddressSearch) {
    std::string out;
    // --ip selects only the locked device, so the output is exactly one header line and one row.
    ASSERT_EQ(run({"search", "--ip", "198.51.100.30", "--quiet-ms", "1000"}, out), 0);
    std::istringstream lines(out);
    std::string header, row, extra;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_FALSE(std::getline(lines, extra)) << extra;
    // rfind starting at position 0 checks that the header begins with "Model".
    EXPECT_EQ(header.rfind("Model", 0), 0u);
    for (const char* column : {"IP Address", "MAC Address", "Status", "Name", "Location"})
        EXPECT_NE(header.find(column), std::string::npos) << column;
    for (const char* cell : {"KSW-726", "198.51.100.30", "02:00:00:00:02:30", "Locked", "core"})
        EXPECT_NE(row.find(cell), std::string::npos) << cell;
}

}  // namespace
}  // namespace ksw::cli
