// The batch runner's start rule: jobs for one address run one at a time and in list order,
// whatever order the jobs of other addresses end in, also when a job ends while another is
// being pinned in the middle of a tick.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "common/net_text.h"
#include "protocol/batch_runner.h"

namespace ksw {
namespace {

// Jobs wait at their gate until the test opens it; the work notes which jobs talk to one
// address at the same time and the order in which each address's jobs began.
class GatedWork {
public:
    int run(const DeviceRecord& device) {
        const int job = device.serialNo;
        std::unique_lock lock(mutex_);
        if (++users_[device.ipAddr] > 1) ++overlaps_;
        started_[device.ipAddr].push_back(job);
        running_.insert(job);
        changed_.notify_all();
        changed_.wait(lock, [&] { return openAll_ || open_.count(job) != 0; });
        --users_[device.ipAddr];
        running_.erase(job);
        changed_.notify_all();
        return 0;
    }
    // Opens the gate of one running job and waits until its work is over; false when no job
    // is at its gate.
    bool endOneRunning(std::mt19937& random) {
        std::unique_lock lock(mutex_);
        if (running_.empty()) return false;
        auto it = running_.begin();
        std::advance(it, static_cast<long>(random() % running_.size()));
        const int job = *it;
        open_.insert(job);
        changed_.notify_all();
        changed_.wait(lock, [&] { return running_.count(job) == 0; });
        return true;
    }
    // Lets every job end (a failed test must not hang in the runner's stop).
    void openAll() {
        std::lock_guard lock(mutex_);
        openAll_ = true;
        changed_.notify_all();
    }
    int overlaps() {
        std::lock_guard lock(mutex_);
        return overlaps_;
    }
    std::map<uint32_t, std::vector<int>> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, int> users_;
    std::map<uint32_t, std::vector<int>> started_;
    std::set<int> running_;
    std::set<int> open_;
    int overlaps_ = 0;
    bool openAll_ = false;
};

// Each pin may let a running job end, as a worker may end while the timer pins another.
class SteppingPinner : public PathPinner {
public:
    std::function<void()> onPin;
    void addArpEntry(uint32_t, const uint8_t*, uint32_t) override {
        if (onPin) onPin();
    }
    void removeArpEntries(uint32_t) override {}
    void addHostRoute(uint32_t, uint32_t) override {}
    void removeHostRoutes(uint32_t) override {}
};

TEST(BatchRunner, SameAddressJobsRunOneAtATimeInListOrderWhateverEndsFirst) {
    // X, Y and Z are three addresses; the first five jobs are X1, Y1, X2, Y2, X3.
    const char* addrs[] = {"10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.3",
                           "10.0.0.1", "10.0.0.2", "10.0.0.1", "10.0.0.3", "10.0.0.1"};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        GatedWork work;
        SteppingPinner pinner;
        pinner.onPin = [&] {
            if (random() % 2) work.endOneRunning(random);
        };
        BatchRunner runner([&](const DeviceRecord& d, CancelToken&) { return work.run(d); }, pinner);
        struct OpenAll {
            GatedWork& work;
            ~OpenAll() { work.openAll(); }
        } openAll{work};
        std::map<uint32_t, std::vector<int>> expected;
        for (size_t i = 0; i < std::size(addrs); ++i) {
            DeviceRecord d;
            d.ipAddr = *parseIp(addrs[i]);
            d.serialNo = static_cast<uint16_t>(i);
            runner.addJob(d);
            expected[d.ipAddr].push_back(static_cast<int>(i));
        }
        for (int round = 0; runner.tick(); ++round) {
            ASSERT_LT(round, 20000);
            // A worker that has not reached its gate yet is given a moment.
            if (!work.endOneRunning(random)) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(work.overlaps(), 0);
        EXPECT_EQ(work.started(), expected);
        for (size_t i = 0; i < std::size(addrs); ++i) EXPECT_EQ(runner.progressText(i), "Done");
    }
}

}  // namespace
}  // namespace ksw
