#include <gtest/gtest.h>

#include <thread>

#include "discovery/search_session.h"
#include "sim/sim_plant.h"
#include "support/sim_devices.h"

namespace ksw {
namespace {

TEST(SearchSession, StartsFromAnEmptyTable) {
    DeviceTable table;
    table.append(DeviceRecord{});
    NoPathPinner pinner;
    SearchSession session(table, {}, pinner);
    EXPECT_TRUE(table.empty());  // a new search forgets the previous results at once
    EXPECT_EQ(session.statusText(), "Total Count = 0, timeout = 0sec\n");
    EXPECT_FALSE(session.running());
    EXPECT_FALSE(session.tick());
}

}  // namespace
}  // namespace ksw

namespace ksw {
namespace {

// A search whose worker "finds" simulated devices on loopback, as the broadcast would, and
// then waits for the stop flag: the information queries are real, the pins recorded.
TEST(SearchSession, EachDevicesQueryRunsWithItsPathPinned) {
    SimDeviceConfig answering = test::simSwitch("127.79.50.2");
    SimDeviceConfig silent = test::simSwitch("127.79.50.3");
    silent.mac[5] = 0x02;
    silent.faults.info = InfoFault::Silent;
    SimPlant plant({answering, silent});
    std::vector<DeviceRecord> found;
    for (const SimDeviceConfig& d : {answering, silent}) {
        found.push_back(discoveredRecord(d, 0));
        found.back().infoFetched = 0;
    }
    SearchOptions options;
    options.tickMs = 20;
    options.quietMs = 400;
    options.infoTries = 2;
    options.infoRetryPauseMs = 10;
    options.query = {1, 50};
    options.worker = [found](SearchContext& context, const SearchTiming&) {
        {
            std::lock_guard guard(context.lock);
            context.found = found;
        }
        for (;;) {
            {
                std::lock_guard guard(context.lock);
                if (context.stop) return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    DeviceTable table;
    RecordingPathPinner pinner;
    SearchSession session(table, options, pinner);
    session.runToEnd();

    ASSERT_EQ(session.rows().size(), 2u);
    EXPECT_EQ(session.rows()[0].progress, "Finish");
    EXPECT_EQ(session.rows()[1].progress, "Timeout");
    // One pinned path per device around all its tries, whether it answered or not.
    EXPECT_EQ(pinner.lines(), (std::vector<std::string>{
                                  "add-arp 127.79.50.2 02:4B:53:00:10:01 via 0.0.0.0", "add-route 127.79.50.2 via 0.0.0.0",
                                  "remove-arp 127.79.50.2", "remove-route 127.79.50.2",
                                  "add-arp 127.79.50.3 02:4B:53:00:10:02 via 0.0.0.0", "add-route 127.79.50.3 via 0.0.0.0",
                                  "remove-arp 127.79.50.3", "remove-route 127.79.50.3"}));
}

}  // namespace
}  // namespace ksw
