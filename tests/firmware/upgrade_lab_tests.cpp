// The upgrade in the test network: two switches sharing one address, and kswcfg upgrade end to
// end (search, selection, pinning, uploads, texts, exit status), read back from the simulated
// switches and the kernel's own tables.

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <sstream>

#include "cli/entry_points.h"
#include "firmware/upgrade_session.h"
#include "firmware_test_support.h"
#include "lab/command.h"
#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"
#include "platform/path_pinner.h"
#include "platform/prompter.h"

namespace ksw {
namespace {

using namespace fwtest;

// SetUp runs KSW_REQUIRE_LAB before each test. build makes the simulated test network from the
// standard plan, with configure applied to each device by index. The helpers read the workstation
// namespace's kernel tables and run kswcfg in-process inside that namespace.
class UpgradeLab : public ::testing::Test {
protected:
    void SetUp() override { KSW_REQUIRE_LAB(); }
    void build(const lab::SimulatedPlant::Configure& configure) {
        plant_ = std::make_unique<lab::SimulatedPlant>(lab::Plan::standard(), configure);
        KSW_ASSERT_LAB_OK(*plant_);
    }
    // Only permanent neighbour entries are kept, since those are the ones a pinned path adds.
    std::vector<lab::NeighbourRow> permanentArp(uint32_t addr) const {
        std::vector<lab::NeighbourRow> rows;
        for (const auto& row : lab::neighboursOf(lab::kernelNeighbours(plant_->workstation()), addr))
            if (row.permanent()) rows.push_back(row);
        return rows;
    }
    // --quiet-ms 1000 goes on every run to shorten the search; only stderr is kept, in err_, for
    // hasLine.
    int kswcfg(std::vector<std::string> args) {
        args.insert(args.end(), {"--quiet-ms", "1000"});
        std::ostringstream o, e;
        ScopedNetns inside(plant_->workstation());
        const int status = cli::runKswcfg(args, o, e);
        err_ = e.str();
        return status;
    }
    std::string mac(size_t device) const { return formatMac(plant_->lab().device(device).mac); }
    // The added leading newline lets the first line match, and the required trailing newline makes
    // the match cover a whole line.
    bool hasLine(const std::string& line) const { return ("\n" + err_).find("\n" + line + "\n") != std::string::npos; }

    std::unique_ptr<lab::SimulatedPlant> plant_;
    std::string err_;
};

TEST_F(UpgradeLab, SecondSwitchAtOneAddressStartsWhenTheFirstSavesWithItsOwnArpEntry) {
    // Twin A's 1500 ms write is long enough that twin B's start can be seen while A is still
    // saving.
    build([](size_t i, SimDeviceConfig& c) { c.flash.writeMs = i == lab::kTwinA ? 1500 : 100; });
    ImageFolder folder;
    const auto bytes = imageBytes(300 * 1024);
    const auto image = folder.write("twin.rom", bytes);
    const uint32_t twinAddr = plant_->lab().device(lab::kTwinA).addr;
    KernelPathPinner pinner;
    // Notifications are ignored and every question is answered no.
    class : public Prompter {
        void notify(const Message&) override {}
        bool ask(const Message&) override { return false; }
    } prompter;
    {
        ScopedNetns inside(plant_->workstation());
        ASSERT_TRUE(inside.ok());
        UpgradeSession session({ChannelTimeouts{}, pinner, prompter});
        session.addEntry(plant_->recordOf(lab::kTwinA), kUploadFirmware, image);
        session.addEntry(plant_->recordOf(lab::kTwinB), kUploadFirmware, image);
        bool secondStarted = false;
        while (session.tick()) {
            // The first tick on which entry 1 is no longer Waiting must find entry 0 saving, and
            // exactly one permanent ARP entry for the shared address, now pointing at twin B.
            if (!secondStarted && session.entry(1).currentState() != UpgradeState::Waiting) {
                secondStarted = true;
                EXPECT_EQ(session.rowText(0).rfind("Save Firmware - ", 0), 0u) << session.rowText(0);
                // The address now leads to the second unit.
                const auto arp = permanentArp(twinAddr);
                ASSERT_EQ(arp.size(), 1u);
                EXPECT_EQ(arp[0].mac, plant_->lab().device(lab::kTwinB).mac);
            }
            if (!secondStarted) {
                EXPECT_EQ(session.rowText(1), "Wait..");
                // Until then, row 1 stays "Wait..", and while A is transmitting the one ARP entry
                // points at A.
                if (session.entry(0).currentState() == UpgradeState::Transmitting) {
                    const auto arp = permanentArp(twinAddr);
                    ASSERT_EQ(arp.size(), 1u);
                    EXPECT_EQ(arp[0].mac, plant_->lab().device(lab::kTwinA).mac);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(secondStarted);
        EXPECT_EQ(session.rowText(0), "Done");
        EXPECT_EQ(session.rowText(1), "Done");
        EXPECT_FALSE(permanentArp(twinAddr).empty());  // left in place while the session lives
    }
    for (size_t twin : {lab::kTwinA, lab::kTwinB}) {
        EXPECT_EQ(plant_->simulator().switchState(twin).flash.images, 1u) << twin;
        EXPECT_EQ(plant_->simulator().switchState(twin).flash.sha256, sha256(bytes)) << twin;
    }
    // Only once the session has been destroyed is the shared address's permanent entry gone.
    EXPECT_TRUE(permanentArp(twinAddr).empty());
}

TEST_F(UpgradeLab, KswcfgUpgradesThreeSwitchesOneRefusingADowngradeAndAnFbBinImage) {
    build([](size_t i, SimDeviceConfig& c) {
        c.flash.writeMs = 300;
        if (i == lab::kOnLan1) c.flash.finalStatus = 0xF9;
    });
    ImageFolder folder;
    // An image that cannot be opened is reported once, before any search.
    EXPECT_EQ(kswcfg({"upgrade", (folder.path() / "missing.rom").string(), "--all"}), 1);
    EXPECT_NE(err_.find("Can not open firmware file, error code: 2"), std::string::npos) << err_;
    EXPECT_EQ(plant_->simulator().counters(lab::kOnLan0).discoveryRequests, 0u);

    const auto bytes = imageBytes(1 << 20);
    const auto image = folder.write("fw.rom", bytes);
    // The downgrade refused by kOnLan1's final answer makes the exit status 1, although the other
    // two switches, including the one outside the LAN, are done.
    EXPECT_EQ(kswcfg({"upgrade", image.string(), "--mac", mac(lab::kOnLan0), "--mac", mac(lab::kOnLan1), "--mac",
                      mac(lab::kOutside)}),
              1)
        << err_;
    EXPECT_TRUE(hasLine(mac(lab::kOnLan0) + "  Done")) << err_;
    EXPECT_TRUE(hasLine(mac(lab::kOnLan1) + "  Not admit downgrade firmware v1.0")) << err_;
    EXPECT_TRUE(hasLine(mac(lab::kOutside) + "  Done")) << err_;
    for (size_t d : {lab::kOnLan0, lab::kOnLan1, lab::kOutside}) {
        const SimFlashState flash = plant_->simulator().switchState(d).flash;
        EXPECT_EQ(flash.lastCode, kUploadFirmware) << d;
        EXPECT_EQ(flash.sha256, sha256(bytes)) << d;
    }

    const auto fbBytes = imageBytes(4099, 7);  // ends in a partial word
    const auto fb = folder.write("FB.bin", fbBytes);
    // --kind fbbin selects kUploadFbBin, so the image is sent with its word checksum, and the
    // switch must find it correct.
    ASSERT_EQ(kswcfg({"upgrade", fb.string(), "--kind", "fbbin", "--mac", mac(lab::kOutside)}), 0) << err_;
    EXPECT_TRUE(hasLine(mac(lab::kOutside) + "  Done")) << err_;
    const SimFlashState flash = plant_->simulator().switchState(lab::kOutside).flash;
    EXPECT_EQ(flash.lastCode, kUploadFbBin);
    EXPECT_TRUE(flash.checksumOk);
    EXPECT_EQ(flash.sha256, sha256(fbBytes));

    // Nothing pinned for the uploads outlives the program's run.
    for (size_t d : {lab::kOnLan0, lab::kOnLan1, lab::kOutside}) {
        const uint32_t a = plant_->lab().device(d).addr;
        EXPECT_TRUE(permanentArp(a).empty()) << d;
        EXPECT_TRUE(lab::routesTo(lab::kernelRoutes(plant_->workstation()), a).empty()) << d;
    }
}

TEST_F(UpgradeLab, InterruptedKswcfgStopsTheUploadAndRemovesWhatItPinned) {
    // The 120-second write keeps the child in its final wait when the interrupt arrives.
    build([](size_t, SimDeviceConfig& c) { c.flash.writeMs = 120000; });  // a long final wait
    ImageFolder folder;
    const auto image = folder.write("fw.rom", imageBytes(200 * 1024));
    const uint32_t target = plant_->lab().device(lab::kOutside).addr;
    lab::ChildProcess child = lab::ChildProcess::start(
        {KSWCFG_PATH, "upgrade", image.string(), "--mac", mac(lab::kOutside), "--quiet-ms", "1000"},
        plant_->workstation());
    ASSERT_TRUE(child.valid());
    const int64_t deadline = steadyMs() + 20000;
    while (plant_->simulator().switchState(lab::kOutside).flash.images == 0 && steadyMs() < deadline) sleepMs(20);
    ASSERT_EQ(plant_->simulator().switchState(lab::kOutside).flash.images, 1u) << child.output();
    EXPECT_EQ(permanentArp(target).size(), 1u);
    ASSERT_EQ(::kill(child.pid(), SIGINT), 0);
    const int64_t start = steadyMs();
    // After SIGINT the child must exit with status 1 within 1500 ms, print "interrupted" and leave
    // neither the ARP entry nor the route behind.
    EXPECT_EQ(child.wait(3000), 1) << child.output();
    EXPECT_LT(steadyMs() - start, 1500);
    EXPECT_NE(child.output().find("interrupted"), std::string::npos) << child.output();
    EXPECT_TRUE(permanentArp(target).empty());
    EXPECT_TRUE(lab::routesTo(lab::kernelRoutes(plant_->workstation()), target).empty());
}

}  // namespace
}  // namespace ksw
