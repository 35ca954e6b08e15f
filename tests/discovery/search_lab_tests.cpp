// The broadcast search in a real test network: a workstation namespace on two LANs, one
// namespace per simulated device.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "common/format.h"
#include "common/net_text.h"
#include "discovery/search_session.h"
#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "lab/simulated_plant.h"
#include "platform/netns.h"

namespace ksw {
namespace {

using lab::addr;

// What the simulator plays on lab device i (defaults: a KSW-508 named after its index).
struct Role {
    // Indices missing from the roles map keep whatever the simulator sets, because build leaves
    // their config untouched.
    uint16_t modelId = 0x3508;
    int protocol = 0;
    // Faults applied to the device's discovery and information answers.
    SimFaults faults;
};

class SearchLab : public ::testing::Test {
protected:
    void SetUp() override { KSW_REQUIRE_LAB(); }

    // Builds the network with one simulated device per planned device.
    void build(const lab::Plan& plan, const std::map<size_t, Role>& roles = {}) {
        // The callback is called with each planned device index. It overrides model, protocol and
        // faults only where a role is given.
        plant_ = std::make_unique<lab::SimulatedPlant>(plan, [&](size_t i, SimDeviceConfig& config) {
            if (!roles.count(i)) return;
            config.modelId = roles.at(i).modelId;
            config.protocol = roles.at(i).protocol;
            config.faults = roles.at(i).faults;
        });
        KSW_ASSERT_LAB_OK(*plant_);
        // lab_ points into plant_, so it is valid only while plant_ lives.
        lab_ = &plant_->lab();
    }

    // Runs a whole search from inside the workstation namespace.
    DeviceTable search(SearchOptions options = {}, std::vector<SearchRow>* rows = nullptr) {
        // A quiet period left at its default becomes 1600 ms. Any other value is kept, such as the
        // 1000 ms in NoDeviceEndsAfterTheQuietPeriod.
        if (options.quietMs == SearchOptions{}.quietMs) options.quietMs = 1600;
        DeviceTable table;
        // The namespace stays entered until the function returns, so the session is built and run
        // entirely inside the workstation namespace.
        ScopedNetns inside(lab_->workstation());
        EXPECT_TRUE(inside.ok());
        // kernelPathPinner supplies the ARP entries and routes that
        // DeviceOutsideTheSubnetIsQueriedThroughAPinnedPath watches in the kernel tables.
        SearchSession session(table, options, kernelPathPinner());
        session.runToEnd();
        if (rows) *rows = session.rows();
        return table;
    }

    // A linear scan comparing the 6-byte MAC. It returns nullptr when no record matches.
    const DeviceRecord* byMac(const DeviceTable& table, const MacAddress& mac) {
        for (const auto& r : table.records())
            if (memcmp(r.mac, mac.data(), 6) == 0) return &r;
        return nullptr;
    }

    std::unique_ptr<lab::SimulatedPlant> plant_;
    lab::Lab* lab_ = nullptr;
};

TEST_F(SearchLab, FindsEveryDeviceOnBothLansOnce) {
    lab::Plan plan = lab::Plan::standard();
    const MacAddress dual = *parseMac("02:4B:53:00:00:D0");
    // One device attached to both LANs: it answers on both of the workstation's interfaces.
    size_t dualLan0 = plan.addDevice(0, addr("192.0.2.40"), dual);
    // The same MAC on both LANs is one device seen twice. The table must hold it once, hence the
    // size minus one below.
    size_t dualLan1 = plan.addDevice(1, addr("198.51.100.40"), dual);
    Role lx;
    lx.modelId = 0x6018;
    Role video;
    video.modelId = 0x1280;
    video.protocol = 1;
    // Both indices name devices of the standard plan. The LAN 1 device plays model 0x6018, and
    // kTwinB plays a video server speaking protocol 1.
    build(plan, {{lab::kOnLan1, lx}, {lab::kTwinB, video}});

    std::vector<SearchRow> rows;
    DeviceTable table = search({}, &rows);
    ASSERT_EQ(table.size(), plan.devices.size() - 1);  // the dual device once
    // Every row must reach Finish, unlike the Timeout row of the silent-device test.
    for (const auto& row : rows) EXPECT_EQ(row.progress, "Finish") << row.macAddress;

    const DeviceRecord* lan1 = byMac(table, lab_->device(lab::kOnLan1).mac);
    ASSERT_TRUE(lan1);
    // The record keeps the workstation address of the LAN its answer arrived on.
    EXPECT_EQ(lan1->interfaceAddr, lab_->workstationAddr(1));
    EXPECT_EQ(lan1->ipAddr, lab_->device(lab::kOnLan1).addr);
    EXPECT_EQ(fieldText(lan1->modelName), "LX6008-M-SC");
    EXPECT_EQ(fieldText(lan1->serverName), "device-1");
    EXPECT_EQ(lan1->firmwareVersion, 0x01020300u);

    const DeviceRecord* both = byMac(table, dual);
    ASSERT_TRUE(both);
    // Listed with the interface and source address of whichever answer came first.
    const bool viaLan0 = both->interfaceAddr == lab_->workstationAddr(0) && both->ipAddr == lab_->device(dualLan0).addr;
    const bool viaLan1 = both->interfaceAddr == lab_->workstationAddr(1) && both->ipAddr == lab_->device(dualLan1).addr;
    EXPECT_TRUE(viaLan0 || viaLan1) << formatIp(both->interfaceAddr) << " " << formatIp(both->ipAddr);

    const DeviceRecord* videoServer = byMac(table, lab_->device(lab::kTwinB).mac);
    ASSERT_TRUE(videoServer);
    EXPECT_EQ(videoServer->protocol, 1);

    // Devices sharing one address are two records, each queried at its own MAC through the
    // pinned ARP entry.
    const DeviceRecord* twinA = byMac(table, lab_->device(lab::kTwinA).mac);
    ASSERT_TRUE(twinA);
    EXPECT_EQ(twinA->ipAddr, videoServer->ipAddr);
    // The different names show that each twin's information query reached its own device despite
    // the shared address.
    EXPECT_EQ(fieldText(twinA->serverName), formatString("device-%d", int(lab::kTwinA)));
    EXPECT_EQ(fieldText(videoServer->serverName), formatString("device-%d", int(lab::kTwinB)));
}

TEST_F(SearchLab, DeviceOutsideTheSubnetIsQueriedThroughAPinnedPath) {
    lab::Plan plan = lab::Plan::twoLans();
    // This address lies outside both LAN subnets, so reaching it on LAN 0 needs a pinned neighbour
    // entry and route.
    plan.addDevice(0, addr("203.0.113.7"), *parseMac("02:4B:53:00:00:77"));
    Role slow;
    slow.faults.delayMs = 250;  // keeps the path pinned long enough to be seen
    build(plan, {{0, slow}});
    const uint32_t device = addr("203.0.113.7");
    const std::string ws = lab_->workstation();

    // Every 20 ms during the search, the watcher reads the workstation's kernel tables. It records
    // whether a permanent ARP entry with the device's MAC, and a metric-20 route, ever appeared on
    // LAN 0's interface.
    std::atomic<bool> done{false}, sawArp{false}, sawRoute{false};
    std::thread watcher([&] {
        while (!done) {
            for (const auto& row : lab::neighboursOf(lab::kernelNeighbours(ws), device))
                if (row.permanent() && row.mac == lab_->device(0).mac && row.dev == lab_->workstationInterface(0))
                    sawArp = true;
            for (const auto& row : lab::routesTo(lab::kernelRoutes(ws), device))
                if (row.dev == lab_->workstationInterface(0) && row.metric == 20) sawRoute = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<SearchRow> rows;
    DeviceTable table = search({}, &rows);
    // done is set only after search returns, so the watcher covers the whole search.
    done = true;
    watcher.join();

    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(rows[0].progress, "Finish");
    EXPECT_EQ(fieldText(table.at(0).serverName), "device-0");
    EXPECT_TRUE(sawArp);
    EXPECT_TRUE(sawRoute);
    // Once the search ends the pinning must be undone, with no permanent neighbour entry and no
    // route to the device left behind.
    for (const auto& row : lab::neighboursOf(lab::kernelNeighbours(ws), device)) EXPECT_FALSE(row.permanent());
    EXPECT_TRUE(lab::routesTo(lab::kernelRoutes(ws), device).empty());
}

TEST_F(SearchLab, AddressSearchFindsOnlyItsDevice) {
    build(lab::Plan::standard());
    SearchOptions options;
    // With filter set to an address, only the device at that address is listed.
    options.filter = lab_->device(lab::kOnLan1).addr;
    DeviceTable table = search(options);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(0, memcmp(table.at(0).mac, lab_->device(lab::kOnLan1).mac.data(), 6));

    options.filter = 0;  // the address field left empty
    // A zero filter lists nothing rather than every device.
    EXPECT_EQ(search(options).size(), 0u);
}

TEST_F(SearchLab, NoDeviceEndsAfterTheQuietPeriod) {
    build(lab::Plan::twoLans());
    SearchOptions options;
    // With no devices, the search lasts about the quiet period: at least 1000 ms and under 2500
    // ms.
    options.quietMs = 1000;
    auto start = std::chrono::steady_clock::now();
    DeviceTable table = search(options);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 2500);
}

TEST_F(SearchLab, MalformedAnswersAreDropped) {
    lab::Plan plan = lab::Plan::twoLans();
    const DiscoveryFault faults[] = {DiscoveryFault::WrongLength, DiscoveryFault::WrongType,
                                     DiscoveryFault::WrongSequence, DiscoveryFault::WrongInterface,
                                     DiscoveryFault::UnknownModel};
    std::map<size_t, Role> roles;
    for (int n = 0; n < 5; ++n) {
        // The five faulty devices alternate between LAN 0 and LAN 1. Adding htonl(n) to the base
        // address gives each one its own address.
        size_t index = plan.addDevice(n % 2, addr(n % 2 ? "198.51.100.60" : "192.0.2.60") + htonl(n),
                                      *parseMac(formatString("02:4B:53:00:0F:%02X", n)));
        // roles[index] default-constructs a Role, so these devices differ only in their discovery
        // fault.
        roles[index].faults.discovery = faults[n];
    }
    // This is the only device without a fault, so it must be the single record, named
    // device-<index>.
    size_t good = plan.addDevice(0, addr("192.0.2.70"), *parseMac("02:4B:53:00:0F:70"));
    build(plan, roles);
    DeviceTable table = search();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(fieldText(table.at(0).serverName), formatString("device-%zu", good));
}

TEST_F(SearchLab, DeviceWithoutInformationAnswerIsListedAsTimeout) {
    lab::Plan plan = lab::Plan::twoLans();
    plan.addDevice(0, addr("192.0.2.80"), *parseMac("02:4B:53:00:00:80"));
    Role mute;
    // The device answers discovery but never the information request.
    mute.faults.info = InfoFault::Silent;
    build(plan, {{0, mute}});
    SearchOptions options;
    // Two information attempts are allowed before the row ends as Timeout.
    options.infoTries = 2;
    std::vector<SearchRow> rows;
    DeviceTable table = search(options, &rows);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(rows[0].progress, "Timeout");
    // infoFetched is 1 even though the query failed, while the fields an information answer fills
    // stay empty.
    EXPECT_EQ(table.at(0).infoFetched, 1);
    EXPECT_EQ(table.at(0).firmwareVersion, 0u);
    EXPECT_EQ(fieldText(table.at(0).serverName), "");
}

TEST_F(SearchLab, StopEndsPromptly) {
    build(lab::Plan::standard());
    DeviceTable table;
    ScopedNetns inside(lab_->workstation());
    // The session is built here, not through search(), so it can be stopped partway. Its options
    // are all defaults, including the full quiet period.
    SearchSession session(table, {}, kernelPathPinner());
    session.start();
    // After 300 ms of searching, stop must return within 400 ms and leave the session not running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto start = std::chrono::steady_clock::now();
    session.stop();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 400);
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(table.empty());  // nothing moved without a tick
}

}  // namespace
}  // namespace ksw
