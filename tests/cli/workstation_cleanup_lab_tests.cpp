// kswcfg run as a program in the test network: whatever it pins to reach the devices is gone
// from the workstation's tables once it has ended, normally or by a signal, and an entry the
// operator set is there again as it was.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/net_text.h"
#include "lab/command.h"
#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "protocol/frames.h"

namespace ksw {
namespace {

using namespace std::chrono_literals;

class WorkstationCleanupLab : public ::testing::Test {
protected:
    void build(const lab::SimulatedPlant::Configure& configure = {}) {
        plant_ = std::make_unique<lab::SimulatedPlant>(lab::Plan::standard(), configure);
        KSW_ASSERT_LAB_OK(*plant_);
    }
    void SetUp() override { KSW_REQUIRE_LAB(); }

    std::vector<std::string> argv(std::vector<std::string> args) const {
        args.insert(args.begin(), KSWCFG_PATH);
        args.insert(args.end(), {"--quiet-ms", "1000"});
        return args;
    }
    lab::CommandResult kswcfg(const std::vector<std::string>& args) {
        return lab::runCommand(lab::inNetns(plant_->workstation(), argv(args)), {}, 30000);
    }
    std::string mac(size_t device) const { return formatMac(plant_->lab().device(device).mac); }

    // The permanent neighbour entries and /32 routes of the devices' addresses, as text.
    std::vector<std::string> pinnedLeft() const {
        std::vector<std::string> left;
        const auto neighbours = lab::kernelNeighbours(plant_->workstation());
        const auto routes = lab::kernelRoutes(plant_->workstation());
        for (const lab::LabDevice& d : plant_->lab().devices()) {
            for (const auto& row : lab::neighboursOf(neighbours, d.addr))
                if (row.permanent()) left.push_back("neighbour " + formatIp(d.addr) + " on " + row.dev);
            for (const auto& row : lab::routesTo(routes, d.addr)) left.push_back("route " + formatIp(d.addr) + " via " + row.dev);
        }
        return left;
    }

    std::unique_ptr<lab::SimulatedPlant> plant_;
};

TEST_F(WorkstationCleanupLab, CommandsThatLeavePathsPinnedLeaveNothingOnceEnded) {
    build();
    struct Case {
        std::vector<std::string> args;
        std::vector<size_t> reached;
    };
    const Case cases[] = {
        {{"set-default", "--ip", "192.0.2.50"}, {lab::kTwinA, lab::kTwinB}},  // two devices, one address
        {{"clear-nova30", "--all"}, {lab::kOnLan0, lab::kOnLan1, lab::kOutside, lab::kTwinA, lab::kTwinB}},
        {{"set-eot-flag", "--mac", mac(lab::kOutside)}, {lab::kOutside}},  // outside every subnet: a /32 route too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const lab::CommandResult r = kswcfg(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(pinnedLeft(), std::vector<std::string>{});
    }
    for (size_t d : {lab::kTwinA, lab::kTwinB}) EXPECT_EQ(plant_->simulator().switchState(d).setDefaults, 1u) << d;
    EXPECT_EQ(plant_->simulator().switchState(lab::kOnLan1).clearNova30s, 1u);
    const auto commands = plant_->simulator().counters(lab::kOutside).commands;
    EXPECT_NE(std::find(commands.begin(), commands.end(), CMD_SET_FLAG), commands.end());
}

// The operator pinned the switch's address to another MAC (a spare kept ready): the search and
// the operations on that address take the entry over while they talk to the switch and put
// it back, permanent and with the operator's MAC, when they are done.
TEST_F(WorkstationCleanupLab, TheOperatorsPermanentEntrySurvivesSearchExportAndModifyIp) {
    build();
    const lab::LabDevice& d = plant_->lab().device(lab::kOnLan0);
    ASSERT_TRUE(lab::runIp(plant_->workstation(), {"neigh add " + formatIp(d.addr) + " lladdr 02:4b:53:00:00:99 dev lan0 nud permanent"}).ok());
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("kswcfg-cleanup-" + std::to_string(::getpid()) + ".ini");
    const std::vector<std::string> runs[] = {
        {"search"},
        {"export", file.string(), "--mac", mac(lab::kOnLan0)},
        {"modify-ip", "--mac", mac(lab::kOnLan0), "--gateway", "192.0.2.254", "--yes"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args.front());
        const lab::CommandResult r = kswcfg(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto entries = lab::neighboursOf(lab::kernelNeighbours(plant_->workstation()), d.addr);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(entries[0].permanent());
        EXPECT_EQ(entries[0].mac, parseMac("02:4B:53:00:00:99"));
    }
    EXPECT_GT(std::filesystem::file_size(file), 0u) << "the export reached the switch";
    EXPECT_EQ(plant_->simulator().device(lab::kOnLan0).gateway, lab::addr("192.0.2.254"));
    std::filesystem::remove(file);
}

// Ctrl-C while the switch keeps kswcfg waiting in the middle of an export: the program ends by the
// signal at once, and neither its neighbour entry nor its host route stays behind.
TEST_F(WorkstationCleanupLab, InterruptedExportLeavesNothingPinned) {
    build([](size_t i, SimDeviceConfig& c) {
        if (i != lab::kOutside) return;
        c.faults.command = CommandFault::StopAnswering;  // from its first request on
    });
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("kswcfg-sigint-" + std::to_string(::getpid()) + ".ini");
    lab::ChildProcess child =
        lab::ChildProcess::start(argv({"export", file.string(), "--mac", mac(lab::kOutside)}), plant_->workstation());
    ASSERT_TRUE(child.valid());
    // Interrupted once the conversation has begun and waits for an answer.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto exportAsked = [&] { return !plant_->simulator().counters(lab::kOutside).commands.empty(); };
    while (!exportAsked() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(exportAsked()) << child.output();
    ASSERT_EQ(pinnedLeft().size(), 2u) << "the neighbour entry and the route while it runs";
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.wait(3000), -1) << "ended by the signal: " << child.output();
    EXPECT_FALSE(child.running());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(pinnedLeft(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace ksw
