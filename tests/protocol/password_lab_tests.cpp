// Change password and unlock in the test network: both pin the path to the device themselves
// (the first device lies outside the workstation's subnet and is reachable only through the
// host route they add) and remove it afterwards.

#include <gtest/gtest.h>

#include <memory>

#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "platform/netns.h"
#include "protocol/operations.h"
#include "lab/simulated_plant.h"

namespace ksw {
namespace {

using lab::addr;

// Builds a two-LAN lab with two password-protected switches on LAN 0, one of them outside the
// workstation's subnet. Every device gets serial 0x0203, firmware 0x01020000, password "secret"
// and the lock flag.
class PasswordLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab::Plan plan = lab::Plan::twoLans();
        plan.addDevice(0, addr("203.0.113.7"), *parseMac("02:4B:53:00:20:07"));  // outside LAN 0's subnet
        plan.addDevice(0, addr("192.0.2.10"), *parseMac("02:4B:53:00:20:10"));
        // The callback runs for each device of the plan and sets the fields they all share.
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, [](size_t, SimDeviceConfig& d) {
            d.serialNo = 0x0203;
            d.firmwareVersion = 0x01020000;
            d.adminPassword = "secret";
            d.flags = kFlagPasswordProtected;
        });
        KSW_ASSERT_LAB_OK(*plant_);
        // A plain pointer into the plant, valid for as long as plant_ lives.
        lab_ = &plant_->lab();
    }

    // The record a search from the workstation would have made; not yet unlocked.
    DeviceRecord recordOf(size_t index) const { return plant_->recordOf(index); }

    // After an operation, the workstation's kernel tables must hold no permanent neighbour entry
    // and no route for the device.
    void expectNoPathLeft(uint32_t device) {
        for (const auto& row : lab::neighboursOf(lab::kernelNeighbours(lab_->workstation()), device))
            EXPECT_FALSE(row.permanent());
        EXPECT_TRUE(lab::routesTo(lab::kernelRoutes(lab_->workstation()), device).empty());
    }

    std::unique_ptr<lab::SimulatedPlant> plant_;
    lab::Lab* lab_ = nullptr;
};

TEST_F(PasswordLab, ChangeToAnEmptyPasswordClearsTheLockFlag) {
    DeviceRecord record = recordOf(0);
    setFieldText(record.password, "secret");
    {
        // The operations run inside the workstation's namespace, and leaving the block returns to
        // the test's own namespace.
        ScopedNetns inside(lab_->workstation());
        ASSERT_TRUE(inside.ok());
        ChannelTimeouts quick;
        // A short connect time-out, so the unpinned attempt fails quickly.
        quick.connectMs = 300;
        CommandChannel unpinned(quick);
        // Without the host route the device outside the subnet cannot be reached, so
        // ChangePassword's success below depends on the path it pins itself.
        ASSERT_EQ(OpenConnection(unpinned, record.ipAddr), -1) << "reachable without the host route";
        // A wrong old password fails and leaves the record's password as it was.
        EXPECT_EQ(ChangePassword(record, "wrong", "other", kernelDeviceContext()), -1);
        EXPECT_EQ(fieldText(record.password), "secret");
        EXPECT_EQ(ChangePassword(record, "secret", "", kernelDeviceContext()), 0);
    }
    EXPECT_EQ(fieldText(record.password), "");
    // The empty password clears the lock flag in both the record and the device, and the device
    // saves exactly once.
    EXPECT_EQ(record.flags & kFlagPasswordProtected, 0);
    SimDeviceConfig device = plant_->simulator().device(0);
    EXPECT_EQ(device.adminPassword, "");
    EXPECT_EQ(device.flags & kFlagPasswordProtected, 0);
    EXPECT_EQ(plant_->simulator().switchState(0).saves, 1u);
    expectNoPathLeft(record.ipAddr);
}

TEST_F(PasswordLab, UnlockWithAWrongPasswordLeavesTheRecordLocked) {
    // Both devices: the one reachable only through the host route and the one inside the subnet.
    for (size_t i : {size_t{0}, size_t{1}}) {
        DeviceRecord record = recordOf(i);
        {
            ScopedNetns inside(lab_->workstation());
            ASSERT_TRUE(inside.ok());
            EXPECT_EQ(UnlockDevice(record, "guess", kernelDeviceContext()), -1);
            // A failed unlock leaves the password field empty.
            EXPECT_EQ(fieldText(record.password), "");
            EXPECT_EQ(UnlockDevice(record, "secret", kernelDeviceContext()), 0);
        }
        EXPECT_EQ(fieldText(record.password), "secret");
        expectNoPathLeft(record.ipAddr);
    }
}

}  // namespace
}  // namespace ksw
