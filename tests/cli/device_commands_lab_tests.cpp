// The device commands of kswcfg end to end in the test network: search, selection, pinning,
// the command channel and the simulated switches.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>

#include "cli/cli_context.h"
#include "cli/entry_points.h"
#include "common/net_text.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"

namespace ksw::cli {
namespace {

// Fixture that builds the standard simulated plant before each test, with every device locked
// behind the same admin password. It runs kswcfg in-process inside the workstation's network
// namespace and keeps the last run's stdout and stderr for the assertions.
class DeviceCommandsLab : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        // The callback gets each device's index and config. Routing it through the virtual
        // configure lets a derived fixture, such as CommandRulesLab, change single devices while
        // keeping these defaults.
        plant_ = std::make_unique<lab::SimulatedPlant>(
            lab::Plan::standard(), [this](size_t i, SimDeviceConfig& config) { configure(i, config); });
        KSW_ASSERT_LAB_OK(*plant_);
    }
    // Defaults for every device: password "secret" plus the password-protected flag, so each
    // command here needs --password to get past the lock. Only kOnLan1 also gets its own model id
    // and firmware version.
    virtual void configure(size_t i, SimDeviceConfig& config) {
        config.adminPassword = "secret";
        config.flags = kFlagPasswordProtected;
        if (i == lab::kOnLan1) {
            config.modelId = 0x6018;  // LX6008
            config.firmwareVersion = 0x01020000;
        }
    }

    // Takes args by value, so appending --quiet-ms 1000 leaves the caller's vector unchanged. The
    // ScopedNetns guard holds the workstation namespace only for this call. out_ and err_ are
    // overwritten on every run, so each check reads the most recent run's output.
    int run(std::vector<std::string> args) {
        args.insert(args.end(), {"--quiet-ms", "1000"});
        std::ostringstream o, e;
        ScopedNetns inside(plant_->workstation());
        const int status = runKswcfg(args, o, e);
        out_ = o.str();
        err_ = e.str();
        return status;
    }
    // The device's MAC in the text form that kswcfg accepts after --mac.
    std::string mac(size_t device) const { return formatMac(plant_->lab().device(device).mac); }
    // The simulator's current config of a device, which shows what a command actually changed on
    // the switch.
    SimDeviceConfig device(size_t index) { return plant_->simulator().device(index); }

    std::unique_ptr<lab::SimulatedPlant> plant_;
    std::string out_, err_;
};

// In these runs, status 1 means the device was refused or the confirmation was missing, 2 means
// invalid arguments and 0 means success.
TEST_F(DeviceCommandsLab, ModifyIpNeedsYesAndValidatesLikeTheDialog) {
    const std::string lx = mac(lab::kOnLan1);
    // A locked switch is refused until its password is given.
    EXPECT_EQ(run({"modify-ip", "--mac", lx, "--gateway", "198.51.100.254"}), 1);
    EXPECT_NE(err_.find("is password protected."), std::string::npos) << err_;

    // An all-ones netmask and an unknown --mode value are both rejected with status 2.
    EXPECT_EQ(run({"modify-ip", "--mac", lx, "--password", "secret", "--netmask", "255.255.255.255"}), 2);
    EXPECT_NE(err_.find("Netmask cannot be broadcast or multicast address"), std::string::npos) << err_;
    EXPECT_EQ(run({"modify-ip", "--mac", lx, "--password", "secret", "--mode", "bootp"}), 2);

    // Without --yes the command stops at the confirmation question with status 1, and the switch's
    // gateway is still 0.
    EXPECT_EQ(run({"modify-ip", "--mac", lx, "--password", "secret", "--gateway", "198.51.100.254"}), 1);
    EXPECT_NE(err_.find("Would you like to update network setting now ?"), std::string::npos) << err_;
    EXPECT_EQ(device(lab::kOnLan1).gateway, 0u);

    // With --yes the change is sent; mode "enable" sets bit 0 of ipConfigMode, as checked two
    // lines below.
    ASSERT_EQ(run({"modify-ip", "--mac", lx, "--password", "secret", "--gateway", "198.51.100.254", "--mode",
                   "enable", "--yes"}),
              0)
        << err_;
    EXPECT_NE(err_.find("Modify IP OK."), std::string::npos) << err_;
    EXPECT_EQ(device(lab::kOnLan1).gateway, *parseIp("198.51.100.254"));
    EXPECT_EQ(device(lab::kOnLan1).ipConfigMode & 1, 1u);

    // Nothing to change: nothing is sent and nothing is asked.
    const size_t commands = plant_->simulator().counters(lab::kOnLan1).commands.size();
    ASSERT_EQ(run({"modify-ip", "--mac", lx, "--password", "secret", "--gateway", "198.51.100.254"}), 0) << err_;
    const auto after = plant_->simulator().counters(lab::kOnLan1).commands;
    // Only commands recorded after the count taken before this run are searched, so block writes
    // from the earlier successful run are not counted.
    EXPECT_EQ(std::count(after.begin() + long(commands), after.end(), uint8_t(0x09)), 0);  // no CMD_PUT_BLOCK
}

// Unlock prints "<mac>  OK.." or "<mac>  Fail..". After the password change, the old "secret" no
// longer passes as --old. A password command without --old and --new is a usage error.
TEST_F(DeviceCommandsLab, PasswordAndUnlock) {
    const std::string sw = mac(lab::kOnLan0);
    EXPECT_EQ(run({"unlock", "--mac", sw, "--password", "wrong"}), 1);
    EXPECT_EQ(out_, sw + "  Fail..\n");
    EXPECT_EQ(run({"unlock", "--mac", sw, "--password", "secret"}), 0);
    EXPECT_EQ(out_, sw + "  OK..\n");
    EXPECT_EQ(run({"password", "--mac", sw, "--old", "secret", "--new", "changed"}), 0) << err_;
    EXPECT_EQ(device(lab::kOnLan0).adminPassword, "changed");
    EXPECT_EQ(run({"password", "--mac", sw, "--old", "secret", "--new", "again"}), 1);
    EXPECT_EQ(run({"password", "--mac", sw}), 2);
}

TEST_F(DeviceCommandsLab, SetDefaultOnTwoDevicesSharingAnAddress) {
    ASSERT_EQ(run({"set-default", "--ip", "192.0.2.50", "--password", "secret", "--json"}), 0) << err_;
    auto rows = nlohmann::json::parse(out_);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) EXPECT_EQ(row.at("result"), "Done");
    EXPECT_EQ(plant_->simulator().switchState(lab::kTwinA).setDefaults, 1u);
    EXPECT_EQ(plant_->simulator().switchState(lab::kTwinB).setDefaults, 1u);
}

// "--eot off" stores 7 in flagFirst and --hours goes unchanged into flagSecond. 256 is one past
// the accepted range, so it returns 2 with the range message.
TEST_F(DeviceCommandsLab, SetEotFlagValuesAndRange) {
    const std::string sw = mac(lab::kOnLan0);
    ASSERT_EQ(run({"set-eot-flag", "--mac", sw, "--password", "secret", "--eot", "off", "--hours", "12"}), 0) << err_;
    EXPECT_EQ(out_, sw + "  Done\n");
    EXPECT_EQ(plant_->simulator().switchState(lab::kOnLan0).flagFirst, 7u);
    EXPECT_EQ(plant_->simulator().switchState(lab::kOnLan0).flagSecond, 12u);
    EXPECT_EQ(run({"set-eot-flag", "--mac", sw, "--password", "secret", "--hours", "256"}), 2);
    EXPECT_NE(err_.find("Please enter an integer between 1 and 255."), std::string::npos) << err_;
}

// The --json output is an array with one entry per selected device; the text form shows a firmware
// line. The web command prints the device's address as an http URL.
TEST_F(DeviceCommandsLab, InfoAndWebConsole) {
    ASSERT_EQ(run({"info", "--mac", mac(lab::kOnLan0), "--json"}), 0) << err_;
    auto devices = nlohmann::json::parse(out_);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].at("name"), "device-0");
    ASSERT_EQ(run({"info", "--mac", mac(lab::kOnLan0)}), 0) << err_;
    EXPECT_NE(out_.find("Firmware Ver.   1.2.3"), std::string::npos) << out_;
    ASSERT_EQ(run({"web", "--mac", mac(lab::kOnLan0)}), 0) << err_;
    EXPECT_EQ(out_, "http://192.0.2.10\n");
    EXPECT_EQ(run({"web", "--all"}), 1);  // one device only
}

// A video server of type 0x80 and a switch without a password beside the locked switches.
class CommandRulesLab : public DeviceCommandsLab {
protected:
    // Calling the base first means only the fields set here are overridden: kTwinB becomes an
    // unlocked protocol-1 device with its own model, and kOutside just loses the password flag.
    void configure(size_t i, SimDeviceConfig& config) override {
        DeviceCommandsLab::configure(i, config);
        if (i == lab::kTwinB) {
            config.modelId = 0x1280;
            config.protocol = 1;
            config.modelName = "Vexon-2100";
            config.flags = 0;
        }
        if (i == lab::kOutside) config.flags = 0;
    }
    // Connections the simulator counted to a device; comparing before and after shows whether a
    // refused command reached the device at all.
    uint64_t connections(size_t device) { return plant_->simulator().counters(device).connections; }
};

TEST_F(CommandRulesLab, CommandsTheDesktopProgramDisablesAreRefusedWithItsReasons) {
    const std::string video = mac(lab::kTwinB), open = mac(lab::kOutside);
    const uint64_t videoBefore = connections(lab::kTwinB), openBefore = connections(lab::kOutside);

    // Even with --yes the video server is refused with status 1. The reason goes to stderr and the
    // gateway stays unchanged.
    EXPECT_EQ(run({"modify-ip", "--mac", video, "--gateway", "192.0.2.254", "--yes"}), 1);
    EXPECT_EQ(err_.find("Modify IP OK."), std::string::npos) << err_;
    EXPECT_NE(err_.find(video + ": Modify IP Address is not available for this video server; it takes its network "
                                "settings through its own web pages."),
              std::string::npos)
        << err_;
    EXPECT_EQ(device(lab::kTwinB).gateway, 0u);

    // Unlocking a device without a password is refused. The reason is printed on stdout after the
    // MAC and repeated on stderr.
    const std::string nothingToUnlock =
        open + " is not password protected, or its password has been entered: there is nothing to unlock.";
    EXPECT_EQ(run({"unlock", "--mac", open, "--password", "secret"}), 1);
    EXPECT_EQ(out_, open + "  " + nothingToUnlock + "\n");
    EXPECT_NE(err_.find(nothingToUnlock), std::string::npos) << err_;
    // Refused devices are counted per device: the locked switch beside them is still unlocked.
    // Through a recording pinner: the refused switch gets only the search's pinned query, the
    // other one also its unlock conversation.
    {
        // For this block, ScopedCliDevices routes path pinning through the recording pinner, which
        // keeps each pinning step as a text line naming the device address.
        RecordingPathPinner pinner;
        ScopedCliDevices recorded(pinner);
        EXPECT_EQ(run({"unlock", "--mac", open, "--mac", mac(lab::kOnLan0), "--password", "secret"}), 1);
        EXPECT_NE(out_.find(mac(lab::kOnLan0) + "  OK.."), std::string::npos) << out_;
        // Keeps the first word (the operation) of each recorded line that names the device's
        // address as a whole word, in recording order.
        auto linesFor = [&](size_t device) {
            const std::string address = formatIp(plant_->lab().device(device).addr);
            std::vector<std::string> lines;
            for (const std::string& line : pinner.lines())
                if (line.find(" " + address + " ") != std::string::npos || line.ends_with(" " + address))
                    lines.push_back(line.substr(0, line.find(' ')));
            return lines;
        };
        // One conversation pins and unpins a neighbour entry and a route. The unlocked switch has
        // two conversations, the search query and the unlock, so its list is these four repeated.
        const std::vector<std::string> once = {"add-arp", "add-route", "remove-arp", "remove-route"};
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(linesFor(lab::kOutside), once);
        EXPECT_EQ(linesFor(lab::kOnLan0), twice);
    }

    // The password command on the video server is refused too, with its reason on stdout.
    EXPECT_EQ(run({"password", "--mac", video, "--old", "a", "--new", "b"}), 1);
    EXPECT_NE(out_.find(video + ": Change password is not available for a video server."), std::string::npos) << out_;

    EXPECT_EQ(connections(lab::kTwinB), videoBefore);  // nothing was sent to either
    EXPECT_EQ(connections(lab::kOutside), openBefore);
}

}  // namespace
}  // namespace ksw::cli
