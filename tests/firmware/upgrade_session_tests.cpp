// The upgrade session without a display: start rules, pinning, row texts, the saving
// estimate, the one message for an image that cannot be sent, and Cancel.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "firmware/upgrade_session.h"
#include "firmware_test_support.h"
#include "platform/path_pinner.h"
#include "platform/prompter.h"

namespace ksw {
namespace {

using namespace fwtest;

class RecordingPrompter : public Prompter {
public:
    // Each notification's text is appended in order, so a test can compare the whole sequence of
    // messages a session showed.
    void notify(const Message& m) override { messages.push_back(m.text); }
    // Every question is answered with no.
    bool ask(const Message&) override { return false; }
    std::vector<std::string> messages;
};

// The upload code GatedPass claims through usesCode and handles; only entries added with this code
// are driven by that pass.
constexpr int32_t kGatedCode = 99;

// A pass whose workers move on only when the test says so: entry i (its serial number)
// transmits until released, saves until released again, then is done. It makes the order
// of starts deterministic without a network.
class GatedPass : public UpgradePass {
public:
    bool usesCode(int32_t code) const override { return code == kGatedCode; }
    bool handles(const UpgradeEntry& entry) const override { return entry.uploadCode == kGatedCode; }
    // The gate id is the device's serial number, which the device() helper below sets to the
    // entry's index, so release(i) moves entry i. The first release ends Transmitting and the
    // second ends Saving. If a wait fails, the worker returns with the Failed state waitStep
    // already set.
    void work(UpgradeEntry& entry, const DeviceContext&) const override {
        const int id = entry.device.serialNo;
        if (!waitStep(entry, id, 1)) return;
        entry.state = static_cast<int32_t>(UpgradeState::Saving);
        if (!waitStep(entry, id, 2)) return;
        entry.state = static_cast<int32_t>(UpgradeState::Done);
    }
    std::optional<std::string> render(UpgradeEntry& entry) const override {
        // The row text is just the numeric state; no test here asserts on it.
        return std::to_string(entry.state.load());
    }
    bool complete(const std::vector<const UpgradeEntry*>& entries) const override {
        // Entries of other passes are skipped, so the pass counts as complete once every entry it
        // handles is final.
        for (const UpgradeEntry* e : entries)
            if (handles(*e) && !e->final()) return false;
        return true;
    }
    void release(int id) {
        // Counts add up across calls: one call lets work() past step 1 and a second past step 2.
        // The test thread calls this while workers read the map under the same mutex.
        std::lock_guard lock(mutex_);
        ++steps_[id];
    }

private:
    bool waitStep(UpgradeEntry& entry, int id, int step) const {
        // Polls every 2 ms. If cancel.sleepFor returns false, the entry gets result -3 and state
        // Failed, the same pair the Cancel test below expects of a cancelled entry.
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (steps_[id] >= step) return true;
            }
            if (!entry.cancel.sleepFor(2)) {
                entry.result = -3;
                entry.state = static_cast<int32_t>(UpgradeState::Failed);
                return false;
            }
        }
    }
    // Both members are mutable because work and waitStep are const overrides that still have to
    // lock the mutex and use operator[] on the map.
    mutable std::mutex mutex_;
    // operator[] inserts a missing id as 0, so an entry that was never released keeps waiting.
    mutable std::map<int, int> steps_;
};

// Pinning takes time on a real system; meanwhile workers move on. This pinner lets a test
// run something in the middle of a tick, at each pin.
class SteppingPinner : public RecordingPathPinner {
public:
    void addArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) override {
        // The pin is recorded before the callback runs, so anything stepped from onPin happens
        // after this line is already logged.
        RecordingPathPinner::addArpEntry(interfaceAddr, mac, deviceAddr);
        if (onPin) onPin();
    }
    std::function<void()> onPin;
};

DeviceRecord device(const char* addr, int id) {
    // The id becomes both the serial number and the last MAC byte, so each entry's gate and MAC
    // differ. All devices share one interface address.
    DeviceRecord d;
    d.ipAddr = ip(addr);
    d.interfaceAddr = ip("192.0.2.1");
    d.serialNo = static_cast<uint16_t>(id);
    d.mac[5] = static_cast<uint8_t>(id);
    return d;
}

// Member order matters: pinner and prompter are built before context takes them.
struct Fixture {
    RecordingPathPinner pinner;
    RecordingPrompter prompter;
    DeviceContext context{uploadTimeouts(), pinner, prompter};
    static ChannelTimeouts uploadTimeouts() {
        // quickTimeouts(500) with the final firmware wait raised to 3000 ms.
        ChannelTimeouts t = quickTimeouts(500);
        t.firmwareFinalMs = 3000;
        return t;
    }
};

TEST(UpgradeSession, SameAddressEntriesRunOneAtATimeInOrderWhateverEndsFirst) {
    // X, Y and Z are three addresses; nine entries interleaved.
    const char* addrs[] = {"10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.2", "10.0.0.1",
                           "10.0.0.3", "10.0.0.1", "10.0.0.2", "10.0.0.1"};
    const size_t n = std::size(addrs);
    // Forty seeds give forty different but repeatable orders of releases. Each round checks that
    // at most one entry per address transmits, that same-address entries start in list order, and
    // finally the pin log.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        SteppingPinner pinner;
        RecordingPrompter prompter;
        DeviceContext context{ChannelTimeouts{}, pinner, prompter};
        auto gatedPass = std::make_unique<GatedPass>();
        // The session takes ownership of the pass, so a reference is kept to release gates. It
        // stays valid while the session lives inside the block below.
        GatedPass& gate = *gatedPass;
        std::vector<std::string> expectedPins;
        {
            UpgradeSession session(context);
            session.addPass(std::move(gatedPass));
            for (size_t i = 0; i < n; ++i) session.addEntry(device(addrs[i], int(i)), kGatedCode, "unused");
            std::mt19937 random(seed);
            // Let a random running entry move on, and wait until it has.
            auto stepOne = [&] {
                // Any of the nine may be picked. One that is not running is left alone, so many
                // steps do nothing.
                const size_t pick = random() % n;
                const UpgradeState s = session.entry(pick).currentState();
                if (s != UpgradeState::Transmitting && s != UpgradeState::Saving) return;
                gate.release(int(pick));
                // Waits up to about 100 ms (1000 × 100 µs) for the worker to change state. A later
                // pick of the same entry then sees the new state instead of releasing the same
                // gate twice.
                for (int spin = 0; spin < 1000 && session.entry(pick).currentState() == s; ++spin)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            };
            // In the middle of a tick as well as between ticks.
            pinner.onPin = [&] {
                // Half of all pins step an entry while tick() is still pinning.
                if (random() % 2) stepOne();
            };
            std::vector<bool> seenStarted(n, false);
            // tick() returns false once the session has nothing left to do; 2000 rounds bound a
            // stuck run.
            for (int round = 0; session.tick(); ++round) {
                ASSERT_LT(round, 2000);
                std::map<uint32_t, int> transmitting;
                for (size_t i = 0; i < n; ++i) {
                    const UpgradeState s = session.entry(i).currentState();
                    if (s == UpgradeState::Transmitting) ++transmitting[session.entry(i).device.ipAddr];
                    // The first round in which an entry is seen out of Waiting fixes its place in
                    // start order. expectedPins gets its first pin line in that same order.
                    if (s != UpgradeState::Waiting && !seenStarted[i]) {
                        seenStarted[i] = true;
                        expectedPins.push_back("remove-arp " + std::string(addrs[i]));
                        // Every earlier entry for the address started before this one.
                        for (size_t j = 0; j < i; ++j) {
                            const bool sameAddress = std::string(addrs[j]) == addrs[i];
                            EXPECT_TRUE(!sameAddress || seenStarted[j]) << j << " after " << i;
                        }
                    }
                }
                // A key exists only for a count of at least one, so this asserts exactly one
                // transmitting entry per address.
                for (const auto& [addr, count] : transmitting) EXPECT_EQ(count, 1) << formatIp(addr);
                stepOne();
            }
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(session.entry(i).currentState(), UpgradeState::Done);
            EXPECT_EQ(session.buttonText(), "Close");

            // Each start pinned its address afresh: removed, then the device's own entry.
            pinner.onPin = nullptr;
            const auto lines = pinner.lines();
            ASSERT_EQ(lines.size(), 4 * n);
            for (size_t k = 0; k < n; ++k) {
                EXPECT_EQ(lines[4 * k], expectedPins[k]);
                EXPECT_EQ(lines[4 * k + 1].substr(0, 12), "remove-route");
                EXPECT_EQ(lines[4 * k + 2].substr(0, 7), "add-arp");
                EXPECT_EQ(lines[4 * k + 3].substr(0, 9), "add-route");
            }
            // Emptied so the lines read after the block are only those the session wrote while
            // being destroyed.
            pinner.clear();
        }
        // Nothing the session pinned outlives it: each address once.
        const auto rest = pinner.lines();
        const std::set<std::string> removed(rest.begin(), rest.end());
        // Three addresses × one remove-arp and one remove-route each = 6 lines. The set then
        // confirms each pair is present.
        EXPECT_EQ(rest.size(), 6u);
        for (const char* a : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
            EXPECT_TRUE(removed.count("remove-arp " + std::string(a)));
            EXPECT_TRUE(removed.count("remove-route " + std::string(a)));
        }
    }
}

TEST(UpgradeSession, SavingEstimateStepsAndStopsAt99Percent) {
    // The saving step is 35 for an empty image, 28 for 2 MiB and 50 for 512000 bytes.
    EXPECT_EQ(SwitchUpgradePass::savingStep(0), 35);
    EXPECT_EQ(SwitchUpgradePass::savingStep(2 << 20), 28);  // 2 MiB: about 35 s to the cap
    EXPECT_EQ(SwitchUpgradePass::savingStep(50 * 10240), 50);

    ImageFolder folder;
    SimDeviceConfig d = flashSwitch("127.81.20.2");
    // A 60 s simulated flash write, with the final wait also 60 s, keeps the entry in Saving
    // through all 300 ticks.
    d.flash.writeMs = 60000;  // the switch takes its time
    SimPlant plant({d});
    Fixture f;
    f.context.timeouts.firmwareFinalMs = 60000;
    UpgradeSession session(f.context);
    session.addEntry(recordOf(d), kUploadFirmware, folder.write("empty.rom", {}));
    EXPECT_EQ(session.rowText(0), "Wait..");
    // Ticks every 5 ms until the worker reports Saving. The estimate is then read once per tick,
    // in hundredths of a percent.
    while (session.entry(0).currentState() != UpgradeState::Saving) {
        session.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> texts;
    for (int tick = 0; tick < 300; ++tick) {
        session.tick();
        texts.push_back(session.rowText(0));
    }
    EXPECT_EQ(texts.front(), "Save Firmware - 0%");  // 35 hundredths
    EXPECT_EQ(texts[2], "Save Firmware - 1%");       // 105
    EXPECT_EQ(texts[282], "Save Firmware - 99%");    // 283 x 35 = 9905, capped at 9900
    EXPECT_EQ(texts.back(), "Save Firmware - 99%");
    // The cap holds: progress does not grow past 9900 on later ticks.
    EXPECT_EQ(session.entry(0).progress.load(), 9900);
    // Still Cancel, because the entry has not finished saving.
    EXPECT_EQ(session.buttonText(), "Cancel");
}

TEST(UpgradeSession, Nova30RunLeavesAVideoServerWaiting) {
    ImageFolder folder;
    SimDeviceConfig sw = flashSwitch("127.81.21.2");
    sw.flash.writeMs = 10;
    SimDeviceConfig video = videoServer("127.81.21.3");
    SimPlant plant({sw, video});
    Fixture f;
    UpgradeSession session(f.context);
    // Both entries get the Nova30 code and the same file; the second uses the path written for the
    // first.
    session.addEntry(recordOf(sw), kUploadNova30, folder.write("a.n30", imageBytes(5000)));
    session.addEntry(recordOf(plant.sim.device(1)), kUploadNova30, folder.path() / "a.n30");
    while (session.tick()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(session.rowText(0), "Done");
    EXPECT_EQ(session.rowText(1), "Wait..");
    // The video server entry is never started: it stays Waiting, and its simulator saw no
    // connections. The session still finishes and offers Close, while the switch recorded the
    // Nova30 upload.
    EXPECT_EQ(session.entry(1).currentState(), UpgradeState::Waiting);
    EXPECT_EQ(session.buttonText(), "Close");
    EXPECT_EQ(plant.sim.counters(1).connections, 0u);
    EXPECT_EQ(plant.sim.switchState(0).flash.lastCode, kUploadNova30);
}

TEST(UpgradeSession, ImageThatCannotBeOpenedIsReportedOncePerRun) {
    SimPlant plant({flashSwitch("127.81.22.2"), flashSwitch("127.81.22.3"), flashSwitch("127.81.22.4")});
    Fixture f;
    {
        UpgradeSession session(f.context);
        // All three entries point at a path that does not exist.
        for (size_t i = 0; i < 3; ++i)
            session.addEntry(recordOf(plant.sim.device(i)), kUploadFirmware, "/nonexistent/kswcfg/image.rom");
        while (session.tick()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(session.rowText(i), "Firmware format error");
    }
    // Checked after the session is destroyed: three failed entries produced exactly one message.
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Can not open firmware file, error code: 2"});
}

TEST(UpgradeSession, CancelDuringDataOrFinalWaitEndsWithinASecondAndLeavesNothingOpen) {
    ImageFolder folder;
    // The 24 MiB image is large enough that the stall after 64 KiB comes long before the end.
    const auto big = folder.write("big.rom", imageBytes(24 << 20));
    const auto small = folder.write("small.rom", imageBytes(4000));
    // Two runs. One cancels while the simulator stalls the data, the other during a 120 s flash
    // write. With the real time-outs, neither run would end by itself within the asserted second.
    for (bool duringData : {true, false}) {
        SCOPED_TRACE(duringData ? "during the data" : "during the final wait");
        // Counted before the plant and session exist, and compared after both are destroyed at the
        // end of the block.
        const size_t before = openDescriptors();
        {
            SimDeviceConfig d = flashSwitch("127.81.23.2");
            if (duringData) {
                d.flash.fault = FlashFault::StallData;
                d.flash.stallAfter = 64 * 1024;
            } else {
                d.flash.writeMs = 120000;
            }
            SimPlant plant({d});
            Fixture f;
            f.context.timeouts = ChannelTimeouts{};  // the real time-outs: 5 s stall, 300 s final wait
            UpgradeSession session(f.context);
            session.addEntry(recordOf(d), kUploadFirmware, duringData ? big : small);
            const UpgradeState awaited = duringData ? UpgradeState::Transmitting : UpgradeState::Saving;
            // For the data case it also waits until the simulator has 64 KiB, so the stall has
            // been reached.
            while (session.entry(0).currentState() != awaited ||
                   (duringData && plant.sim.switchState(0).flash.bytesReceived < 64 * 1024)) {
                session.tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const int64_t start = steadyMs();
            session.cancel();
            EXPECT_LT(elapsedMs(start), 1000);
            EXPECT_TRUE(session.finished());
            EXPECT_EQ(session.entry(0).currentState(), UpgradeState::Failed);  // never "Done"
            EXPECT_EQ(session.entry(0).result.load(), -3);
            // After cancel, tick() reports nothing left to do.
            EXPECT_FALSE(session.tick());
        }
        EXPECT_EQ(openDescriptors(), before);
    }
}

}  // namespace
}  // namespace ksw
