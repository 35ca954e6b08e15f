// Change password and unlock in the test network: both pin the path to the device themselves
// (the first device lies outside the workstation's subnet and is reachable only through the
// host route they add) and remove it afterwards.

#include <gtest/gtest.h>

#include <memory>

#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "platform/netns.h"
#include "protocol/operations.h"
#include "sim/simulator.h"

namespace ksw {
namespace {

using lab::addr;

class PasswordLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        plan.addDevice(0, addr("203.0.113.7"), *parseMac("02:4B:53:00:20:07"));  // outside LAN 0's subnet
        plan.addDevice(0, addr("192.0.2.10"), *parseMac("02:4B:53:00:20:10"));
        lab_ = std::make_unique<lab::Lab>(plan);
        KSW_ASSERT_LAB_OK(*lab_);
        for (const lab::LabDevice& device : lab_->devices()) {
            SimDeviceConfig d;
            d.modelId = 0x3508;
            d.serialNo = 0x0203;
            d.mac = device.mac;
            d.ip = device.addr;
            d.netmask = addr("255.255.255.0");
            d.firmwareVersion = 0x01020000;
            d.adminPassword = "secret";
            d.flags = kFlagPasswordProtected;
            d.netns = device.netns;
            std::string error;
            ASSERT_TRUE(sim_.addDevice(d, &error)) << error;
        }
        ASSERT_TRUE(sim_.start());
    }

    // The record a search from the workstation would have made; not yet unlocked.
    DeviceRecord recordOf(size_t index) const {
        const lab::LabDevice& device = lab_->device(index);
        DeviceRecord r;
        r.modelId = 0x3508;
        r.serialNo = 0x0203;
        r.interfaceAddr = lab_->workstationAddr(0);
        std::copy(device.mac.begin(), device.mac.end(), r.mac);
        r.ipAddr = device.addr;
        r.flags = kFlagPasswordProtected;
        return r;
    }

    void expectNoPathLeft(uint32_t device) {
        for (const auto& row : lab::neighboursOf(lab::kernelNeighbours(lab_->workstation()), device))
            EXPECT_FALSE(row.permanent());
        EXPECT_TRUE(lab::routesTo(lab::kernelRoutes(lab_->workstation()), device).empty());
    }

    std::unique_ptr<lab::Lab> lab_;
    Simulator sim_;
};

TEST_F(PasswordLab, ChangeToAnEmptyPasswordClearsTheLockFlag) {
    DeviceRecord record = recordOf(0);
    setFieldText(record.password, "secret");
    {
        ScopedNetns inside(lab_->workstation());
        ASSERT_TRUE(inside.ok());
        ChannelTimeouts quick;
        quick.connectMs = 300;
        CommandChannel unpinned(quick);
        ASSERT_EQ(OpenConnection(unpinned, record.ipAddr), -1) << "reachable without the host route";
        EXPECT_EQ(ChangePassword(record, "wrong", "other", kernelDeviceContext()), -1);
        EXPECT_EQ(fieldText(record.password), "secret");
        EXPECT_EQ(ChangePassword(record, "secret", "", kernelDeviceContext()), 0);
    }
    EXPECT_EQ(fieldText(record.password), "");
    EXPECT_EQ(record.flags & kFlagPasswordProtected, 0);
    SimDeviceConfig device = sim_.device(0);
    EXPECT_EQ(device.adminPassword, "");
    EXPECT_EQ(device.flags & kFlagPasswordProtected, 0);
    EXPECT_EQ(sim_.switchState(0).saves, 1u);
    expectNoPathLeft(record.ipAddr);
}

TEST_F(PasswordLab, UnlockWithAWrongPasswordLeavesTheRecordLocked) {
    for (size_t i : {size_t{0}, size_t{1}}) {
        DeviceRecord record = recordOf(i);
        {
            ScopedNetns inside(lab_->workstation());
            ASSERT_TRUE(inside.ok());
            EXPECT_EQ(UnlockDevice(record, "guess", kernelDeviceContext()), -1);
            EXPECT_EQ(fieldText(record.password), "");
            EXPECT_EQ(UnlockDevice(record, "secret", kernelDeviceContext()), 0);
        }
        EXPECT_EQ(fieldText(record.password), "secret");
        expectNoPathLeft(record.ipAddr);
    }
}

}  // namespace
}  // namespace ksw
