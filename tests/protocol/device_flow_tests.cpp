// The device flows that pin the path themselves, against simulated switches on loopback: each
// one's pin and unpin calls, in order, through a recording pinner (no root needed).

#include <gtest/gtest.h>

#include "protocol/batch_runner.h"
#include "protocol/frames.h"
#include "protocol/modify_ip_command.h"
#include "protocol/modify_ip_form.h"
#include "config/generations.h"
#include "protocol/operations.h"
#include "protocol/password_jobs.h"
#include "protocol_test_support.h"
#include "support/scripted_prompter.h"

namespace ksw {
namespace {

using namespace prototest;
using Lines = std::vector<std::string>;

// The lines of one pinned conversation with the device at address (the search on loopback
// learnt it on interface 0.0.0.0).
Lines pinnedAround(const std::string& address, const std::string& mac = "02:4B:53:00:10:01") {
    return {"add-arp " + address + " " + mac + " via 0.0.0.0", "add-route " + address + " via 0.0.0.0",
            "remove-arp " + address, "remove-route " + address};
}

class DeviceFlows : public ::testing::Test {
protected:
    DeviceContext context() { return {quickTimeouts(), pinner_, prompter_}; }

    RecordingPathPinner pinner_;
    test::ScriptedPrompter prompter_;
};

TEST_F(DeviceFlows, ModifyIpUnpinsTheOldAddressThenTheNewOne) {
    SimPlant plant({simSwitch("127.79.40.2")});
    DeviceRecord record = recordOf(plant.sim.device(0));
    prompter_.answerNext(true);
    const auto outcome = runModifyIp(record, context(), [](DeviceRecord& copy) {
        copy.ipAddr = ip("127.79.40.9");
        return true;
    });
    ASSERT_EQ(outcome, ModifyIpOutcome::Applied);
    EXPECT_EQ(pinner_.lines(), (Lines{"add-arp 127.79.40.2 02:4B:53:00:10:01 via 0.0.0.0",
                                      "add-route 127.79.40.2 via 0.0.0.0", "remove-arp 127.79.40.2",
                                      "remove-route 127.79.40.2", "remove-arp 127.79.40.9",
                                      "remove-route 127.79.40.9"}));
    EXPECT_EQ(plant.sim.device(0).ip, ip("127.79.40.9"));
    // The record learnt the DNS servers a short answer does not carry from the block, and the
    // switch kept them.
    EXPECT_EQ(record.dns1, ip("10.0.0.53"));
    EXPECT_EQ(plant.sim.device(0).dns1, ip("10.0.0.53"));
}

// A switch listed from a short information answer, running DHCP: changing only its gateway
// leaves its address mode, its name servers and its SMTP password as they were. The form is
// filled the way both front ends fill it, so the mode button shown is the switch's own.
TEST_F(DeviceFlows, ModifyIpOfTheGatewayKeepsWhatTheOperatorDidNotChange) {
    struct Case {
        const char* bind;
        uint16_t model;
        uint32_t firmware;
    };
    for (const Case& c : {Case{"127.79.43.2", 0x3508, 0x01020000}, Case{"127.79.43.3", 0x3508, 0x01000000},
                          Case{"127.79.43.4", 0x6008, 0x01050000}}) {
        SCOPED_TRACE(c.bind);
        SimDeviceConfig d = simSwitch(c.bind, c.model, c.firmware);
        d.ipConfigMode = 1;  // DHCP
        d.blockItems[item::SmtpPassword] = "stale copy";  // the block's item, not the switch's password
        SimPlant plant({d});
        DeviceRecord record = recordOf(plant.sim.device(0));
        ASSERT_EQ(record.ipConfigMode, 0u);  // a short answer carries no mode
        prompter_.answerNext(true);
        int modeShown = -1;
        const auto outcome = runModifyIp(record, context(), [&](DeviceRecord& copy) {
            ModifyIpForm form(copy, 0);
            modeShown = form.modeButton();
            form.setTicked(ModifyIpItem::Gateway, true);
            form.setAddress(ModifyIpItem::Gateway, ip("127.0.0.9"));
            return !form.accept();
        });
        ASSERT_EQ(outcome, ModifyIpOutcome::Applied);
        EXPECT_EQ(modeShown, 1);
        const SimDeviceConfig now = plant.sim.device(0);
        EXPECT_EQ(now.gateway, ip("127.0.0.9"));
        EXPECT_EQ(now.ipConfigMode & 1, 1u);
        EXPECT_EQ(now.dns1, d.dns1);
        EXPECT_EQ(now.dns2, d.dns2);
        EXPECT_EQ(plant.sim.switchState(0).smtpPassword, "smtp pw");
        EXPECT_EQ(record.ipConfigMode & 1, 1u);  // the list follows what the switch has
    }
}

TEST_F(DeviceFlows, ModifyIpOnASilentDeviceUnpinsOnce) {
    DeviceRecord record = recordOf(simSwitch("127.79.41.2"));  // nothing answers there
    EXPECT_EQ(runModifyIp(record, context(), [](DeviceRecord&) { return true; }), ModifyIpOutcome::NotReachable);
    EXPECT_EQ(pinner_.lines(), pinnedAround("127.79.41.2"));
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, kNotAccessibleText);
}

TEST_F(DeviceFlows, PasswordJobsPinAroundTheirOneConversation) {
    SimPlant plant({simSwitch("127.79.42.2")});
    DeviceRecord record = recordOf(plant.sim.device(0));
    record.password[0] = '\0';  // locked, as the search lists it
    const std::pair<const char*, std::function<std::unique_ptr<PasswordJob>()>> jobs[] = {
        {"OK..", [&] { return PasswordJob::unlock(record, "secret", context()); }},
        {"Fail..", [&] { return PasswordJob::unlock(record, "wrong", context()); }},
        {"OK..", [&] { return PasswordJob::changePassword(record, "secret", "n3w", context()); }},
    };
    for (const auto& [result, make] : jobs) {
        pinner_.clear();
        auto job = make();
        job->begin();
        job->end();
        EXPECT_EQ(job->rowProgressText(0), result);
        EXPECT_EQ(pinner_.lines(), pinnedAround("127.79.42.2")) << result;
    }
    EXPECT_EQ(plant.sim.device(0).adminPassword, "n3w");
}

TEST_F(DeviceFlows, InformationTextFetchPinsOnlyForExtendedSwitches) {
    SimPlant plant({simSwitch("127.79.43.2", 0x3508, 0x01020000, 1), simSwitch("127.79.43.3")});
    DeviceRecord extended = recordOf(plant.sim.device(0));
    EXPECT_EQ(fetchInfoOnSelection(extended, context()), std::nullopt);
    EXPECT_NE(fieldText(extended.infoText).find("Model Name : KSW-508"), std::string::npos);
    EXPECT_EQ(pinner_.lines(), pinnedAround("127.79.43.2"));

    pinner_.clear();
    DeviceRecord shortAnswer = recordOf(plant.sim.device(1));
    EXPECT_EQ(fetchInfoOnSelection(shortAnswer, context()), std::nullopt);
    EXPECT_TRUE(pinner_.lines().empty());

    DeviceRecord gone = recordOf(simSwitch("127.79.43.9", 0x3508, 0x01020000, 1));
    EXPECT_EQ(fetchInfoOnSelection(gone, context()),
              "Can not connect to the device !\n Model : KSW-508\n Mac : 02:4B:53:00:10:01");
    EXPECT_EQ(pinner_.lines(), pinnedAround("127.79.43.9"));
}

TEST_F(DeviceFlows, BatchPreparesEachPathAfreshAndLeavesIt) {
    SimPlant plant({simSwitch("127.79.44.2")});
    auto runner = BatchRunner::plainCommand(CMD_SET_DEFAULT, context());
    runner->addJob(recordOf(plant.sim.device(0)));
    while (runner->tick()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(runner->progressText(0), "Done");
    EXPECT_EQ(plant.sim.switchState(0).setDefaults, 1u);
    // Removed, then added, right before the job; nothing removed after it.
    EXPECT_EQ(pinner_.lines(), (Lines{"remove-arp 127.79.44.2", "remove-route 127.79.44.2",
                                      "add-arp 127.79.44.2 02:4B:53:00:10:01 via 0.0.0.0",
                                      "add-route 127.79.44.2 via 0.0.0.0"}));
}

}  // namespace
}  // namespace ksw
