// Path pinning against the kernel of the workstation namespace: the entries are read back from
// the kernel's own tables (through iproute2) and proved by traffic that reaches the device.

#include "platform/pinning.h"

#include "lab/command.h"
#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "lab/udp.h"
#include "platform/netns.h"
#include "platform/notifier.h"
#include "platform/path_pinner.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace ksw {
namespace {

using namespace ksw::lab;

constexpr uint16_t kPort = 4100;
const uint8_t kPing[] = {'p', 'i', 'n', 'g'};

class PinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        KSW_REQUIRE_LAB();
        lab_ = std::make_unique<Lab>(Plan::standard());
        KSW_ASSERT_LAB_OK(*lab_);
    }

    const LabDevice& dev(size_t i) const { return lab_->device(i); }
    uint32_t lanAddr(size_t lan) const { return lab_->workstationAddr(lan); }
    std::vector<NeighbourRow> arp(uint32_t a) const { return neighboursOf(kernelNeighbours(lab_->workstation()), a); }
    std::vector<RouteRow> hostRoutes(uint32_t a) const { return routesTo(kernelRoutes(lab_->workstation()), a); }

    // A datagram from the workstation reaches the device and its answer comes back.
    bool roundTrip(size_t i) const {
        Socket device = udpIn(dev(i).netns, 0, kPort);
        Socket ws = udpIn(lab_->workstation());
        if (!ws.sendTo(dev(i).addr, kPort, kPing)) return false;
        auto request = receiveWithin(device, 1500);
        return request && device.sendTo(request->from, request->port, kPing) && receiveWithin(ws, 1500);
    }

    std::unique_ptr<Lab> lab_;
    RecordingNotifier said_;
    ScopedNotifier notifierGuard_{said_};
};

TEST_F(PinningTest, DeviceOnTheInterfaceSubnetGetsAPermanentEntryAndNoRoute) {
    const LabDevice& d = dev(kOnLan0);
    ScopedNetns ws(lab_->workstation());
    ASSERT_TRUE(ws.ok());
    AddArpEntry(lanAddr(0), d.mac.data(), d.addr);
    AddHostRoute(lanAddr(0), d.addr);
    auto entries = arp(d.addr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].permanent());
    EXPECT_EQ(entries[0].mac, d.mac);
    EXPECT_EQ(entries[0].dev, "lan0");
    EXPECT_TRUE(hostRoutes(d.addr).empty());
    EXPECT_TRUE(roundTrip(kOnLan0));

    RemoveArpEntries(d.addr);
    RemoveHostRoutes(d.addr);
    EXPECT_TRUE(arp(d.addr).empty());
    EXPECT_TRUE(said_.messages().empty());
}

TEST_F(PinningTest, OutsideDeviceIsReachableExactlyWhileItsPathIsPinned) {
    const LabDevice& d = dev(kOutside);
    ScopedNetns ws(lab_->workstation());
    EXPECT_FALSE(roundTrip(kOutside));
    {
        ScopedPin path(kernelPathPinner(), lanAddr(0), d.mac.data(), d.addr);
        auto entries = arp(d.addr);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(entries[0].permanent());
        EXPECT_EQ(entries[0].mac, d.mac);
        auto routes = hostRoutes(d.addr);
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_EQ(routes[0].dev, "lan0");
        EXPECT_EQ(routes[0].scope, "link");
        EXPECT_EQ(routes[0].metric, 20);
        EXPECT_EQ(routes[0].prefsrc, lanAddr(0));
        EXPECT_TRUE(roundTrip(kOutside));
    }
    EXPECT_TRUE(arp(d.addr).empty());
    EXPECT_TRUE(hostRoutes(d.addr).empty());
    EXPECT_FALSE(roundTrip(kOutside));
    EXPECT_TRUE(said_.messages().empty());
}

// Two devices with one address: the pinned MAC decides which one is spoken to, and re-pinning
// (the batch dialogs' remove-then-add) switches between them.
TEST_F(PinningTest, TwinsSharingAnAddressAreReachedThroughTheirOwnMac) {
    const uint32_t shared = dev(kTwinA).addr;
    ScopedNetns ws(lab_->workstation());
    Socket twinA = udpIn(dev(kTwinA).netns, 0, kPort);
    Socket twinB = udpIn(dev(kTwinB).netns, 0, kPort);
    Socket sender = udpIn(lab_->workstation());
    for (size_t target : {kTwinA, kTwinB, kTwinA}) {
        RemoveArpEntries(shared);
        RemoveHostRoutes(shared);
        AddArpEntry(lanAddr(0), dev(target).mac.data(), shared);
        AddHostRoute(lanAddr(0), shared);
        ASSERT_EQ(arp(shared).size(), 1u);
        ASSERT_TRUE(sender.sendTo(shared, kPort, kPing));
        Socket& hit = target == kTwinA ? twinA : twinB;
        Socket& miss = target == kTwinA ? twinB : twinA;
        EXPECT_TRUE(receiveWithin(hit, 1500)) << "twin " << target;
        EXPECT_FALSE(receiveWithin(miss, 200)) << "twin " << target;
    }
    RemoveArpEntries(shared);
    EXPECT_TRUE(said_.messages().empty());
}

TEST_F(PinningTest, NothingIsPinnedForAddressZeroOrAnInterfaceThatWentAway) {
    struct Case { const char* name; uint32_t interfaceAddr; size_t device; uint32_t deviceAddr; };
    const Case cases[] = {
        {"device address 0", lanAddr(0), kOnLan0, 0},
        {"unknown interface, device on a LAN", addr("192.0.2.99"), kOnLan0, dev(kOnLan0).addr},
        {"unknown interface, device outside", addr("203.0.113.1"), kOutside, dev(kOutside).addr},
    };
    ScopedNetns ws(lab_->workstation());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddArpEntry(c.interfaceAddr, dev(c.device).mac.data(), c.deviceAddr);
        AddHostRoute(c.interfaceAddr, c.deviceAddr);
        EXPECT_TRUE(arp(c.deviceAddr).empty());
        EXPECT_TRUE(hostRoutes(c.deviceAddr).empty());
    }
    EXPECT_TRUE(said_.messages().empty());
}

// Removal takes only what the program added: an entry the kernel learned, or the operator's
// own, stays where it is.
TEST_F(PinningTest, RemovingAnAddressNeverPinnedLeavesItsEntries) {
    const uint32_t onLan0 = dev(kOnLan0).addr;
    ASSERT_TRUE(runIp(lab_->workstation(), {"neigh add 192.0.2.10 lladdr 02:4b:53:00:00:99 dev lan0 nud permanent"}).ok());
    ScopedNetns ws(lab_->workstation());
    ASSERT_TRUE(roundTrip(kOnLan1));
    ASSERT_EQ(arp(dev(kOnLan1).addr).size(), 1u);

    RemoveArpEntries(onLan0);
    RemoveArpEntries(dev(kOnLan1).addr);
    ASSERT_EQ(arp(onLan0).size(), 1u);
    EXPECT_TRUE(arp(onLan0)[0].permanent());
    EXPECT_EQ(arp(dev(kOnLan1).addr).size(), 1u) << "learned entry";
    EXPECT_EQ(pinnedEntryCount(), 0u);
}

// The operator's permanent entry gives way while the program talks to the device, and is put
// back exactly as it was; an entry the operator changes meanwhile is theirs and stays.
TEST_F(PinningTest, TheOperatorsPermanentEntryIsPutBackAfterBeingReplaced) {
    const LabDevice& d = dev(kOnLan0);
    const MacAddress operatorMac = *parseMac("02:4B:53:00:00:99");
    ASSERT_TRUE(runIp(lab_->workstation(), {"neigh add 192.0.2.10 lladdr 02:4b:53:00:00:99 dev lan0 nud permanent"}).ok());
    ScopedNetns ws(lab_->workstation());
    {
        ScopedPin path(kernelPathPinner(), lanAddr(0), d.mac.data(), d.addr);
        auto entries = arp(d.addr);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].mac, d.mac);
        EXPECT_TRUE(roundTrip(kOnLan0));
    }
    auto entries = arp(d.addr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].permanent());
    EXPECT_EQ(entries[0].mac, operatorMac);

    // Pinned again (twice, as the batch dialogs re-pin), then changed by the operator.
    AddArpEntry(lanAddr(0), d.mac.data(), d.addr);
    AddArpEntry(lanAddr(0), dev(kTwinA).mac.data(), d.addr);
    ASSERT_TRUE(runIp(lab_->workstation(), {"neigh replace 192.0.2.10 lladdr 02:4b:53:00:00:77 dev lan0 nud permanent"}).ok());
    RemoveArpEntries(d.addr);
    entries = arp(d.addr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mac, *parseMac("02:4B:53:00:00:77"));

    // Set by the operator while pinned, then pinned over again: that entry is the one put back.
    AddArpEntry(lanAddr(0), d.mac.data(), d.addr);
    ASSERT_TRUE(runIp(lab_->workstation(), {"neigh replace 192.0.2.10 lladdr 02:4b:53:00:00:66 dev lan0 nud permanent"}).ok());
    AddArpEntry(lanAddr(0), d.mac.data(), d.addr);
    EXPECT_EQ(arp(d.addr).at(0).mac, d.mac);
    RemoveArpEntries(d.addr);
    entries = arp(d.addr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mac, *parseMac("02:4B:53:00:00:66"));
    EXPECT_EQ(pinnedEntryCount(), 0u);
    EXPECT_TRUE(said_.messages().empty());
}

// An operator who pinned the device's own MAC already: nothing is added, nothing removed.
TEST_F(PinningTest, AnEntryTheOperatorPinnedToTheSameMacIsLeftAlone) {
    const LabDevice& d = dev(kOnLan0);
    ASSERT_TRUE(runIp(lab_->workstation(), {"neigh add 192.0.2.10 lladdr 02:4b:53:00:00:10 dev lan0 nud permanent"}).ok());
    ScopedNetns ws(lab_->workstation());
    kernelPathPinner().pin(lanAddr(0), d.mac.data(), d.addr);
    EXPECT_EQ(pinnedEntryCount(), 0u);
    kernelPathPinner().unpin(d.addr);
    auto entries = arp(d.addr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].permanent());
}

// The operator's route with the key of a host route (same destination and metric) is replaced
// while pinned and comes back; so does the operator's neighbour entry, when everything is
// removed at the end from a thread in another namespace.
TEST_F(PinningTest, EverythingPinnedIsRemovedAtTheEndAndReplacedEntriesComeBack) {
    const LabDevice& out = dev(kOutside);
    ASSERT_TRUE(runIp(lab_->workstation(), {"route add 203.0.113.7/32 dev lan1 metric 20",
                                            "neigh add 203.0.113.7 lladdr 02:4b:53:00:00:99 dev lan0 nud permanent"})
                    .ok());
    {
        ScopedNetns ws(lab_->workstation());
        kernelPathPinner().pin(lanAddr(0), out.mac.data(), out.addr);  // left pinned, as a batch job does
        kernelPathPinner().pin(lanAddr(0), dev(kOnLan0).mac.data(), dev(kOnLan0).addr);
        auto routes = hostRoutes(out.addr);
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_EQ(routes[0].dev, "lan0");
        EXPECT_TRUE(roundTrip(kOutside));
    }
    EXPECT_EQ(pinnedEntryCount(), 3u);  // two neighbour entries, one route
    removeEverythingPinned();
    EXPECT_EQ(pinnedEntryCount(), 0u);
    auto routes = hostRoutes(out.addr);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].dev, "lan1");
    EXPECT_EQ(routes[0].protocol, "boot");
    auto entries = arp(out.addr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mac, *parseMac("02:4B:53:00:00:99"));
    for (const auto& row : arp(dev(kOnLan0).addr)) EXPECT_FALSE(row.permanent());
}

// A device found again on the other interface: the old entry and route give way to the new.
TEST_F(PinningTest, PathFollowsTheDeviceToTheOtherInterface) {
    const LabDevice& d = dev(kOutside);
    ScopedNetns ws(lab_->workstation());
    for (size_t lan : {0, 1}) {
        AddArpEntry(lanAddr(lan), d.mac.data(), d.addr);
        AddHostRoute(lanAddr(lan), d.addr);
    }
    auto entries = arp(d.addr);
    ASSERT_EQ(entries.size(), 1u) << "removed from every interface before adding";
    EXPECT_EQ(entries[0].dev, "lan1");
    auto routes = hostRoutes(d.addr);
    ASSERT_EQ(routes.size(), 1u) << "replaced, not added beside";
    EXPECT_EQ(routes[0].dev, "lan1");
    EXPECT_EQ(routes[0].prefsrc, lanAddr(1));
    RemoveArpEntries(d.addr);
    RemoveHostRoutes(d.addr);
    EXPECT_TRUE(arp(d.addr).empty());
    EXPECT_TRUE(hostRoutes(d.addr).empty());
    EXPECT_TRUE(said_.messages().empty());
}

// Removal takes only the routes pinning made: never the default route (a device address of 0
// must not remove it), a network route, or another /32 route to the same address.
TEST_F(PinningTest, RemovingHostRoutesLeavesRoutesPinningDidNotMake) {
    const uint32_t outside = dev(kOutside).addr;
    ASSERT_TRUE(runIp(lab_->workstation(), {"route add default dev lan0", "route add 203.0.113.0/24 dev lan1",
                                            "route add 203.0.113.7/32 dev lan1 metric 50"}).ok());
    ScopedNetns ws(lab_->workstation());
    AddHostRoute(lanAddr(0), outside);
    ASSERT_EQ(hostRoutes(outside).size(), 2u);

    RemoveHostRoutes(outside);
    RemoveHostRoutes(0);
    auto routes = kernelRoutes(lab_->workstation());
    auto own = hostRoutes(outside);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].metric, 50);
    EXPECT_EQ(routesTo(routes, 0, 0).size(), 1u) << "default route";
    EXPECT_EQ(routesTo(routes, addr("203.0.113.0"), 24).size(), 1u) << "network route";
}

// Capabilities belong to a thread, so one thread without CAP_NET_ADMIN plays a program that
// was started without it.
TEST_F(PinningTest, WithoutNetAdminNothingChangesAndNothingIsSaid) {
    ASSERT_TRUE(pinningAvailable());
    EXPECT_STREQ(pinningUnavailableNotice(), "");
    {
        ScopedNetns ws(lab_->workstation());
        ASSERT_TRUE(roundTrip(kOnLan0));  // a learned entry that must survive
    }
    bool available = true;
    std::string notice;
    std::thread([&] {
        ScopedNetns ws(lab_->workstation());
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
        ::syscall(SYS_capget, &header, caps);
        caps[CAP_TO_INDEX(CAP_NET_ADMIN)].effective &= ~CAP_TO_MASK(CAP_NET_ADMIN);
        if (::syscall(SYS_capset, &header, caps) != 0) return;
        available = pinningAvailable();
        notice = pinningUnavailableNotice();
        const LabDevice& d = dev(kOutside);
        AddArpEntry(lanAddr(0), d.mac.data(), d.addr);
        AddHostRoute(lanAddr(0), d.addr);
        RemoveArpEntries(dev(kOnLan0).addr);
    }).join();
    EXPECT_FALSE(available);
    EXPECT_NE(notice.find("CAP_NET_ADMIN"), std::string::npos);
    EXPECT_TRUE(arp(dev(kOutside).addr).empty());
    EXPECT_TRUE(hostRoutes(dev(kOutside).addr).empty());
    EXPECT_EQ(arp(dev(kOnLan0).addr).size(), 1u);
    EXPECT_TRUE(said_.messages().empty()) << "the front end says it once, not each operation";
}

// A workstation with no interface up has empty tables: the operator is told, nothing changes.
TEST_F(PinningTest, EmptyTablesAreReportedWithTheErrorIcon) {
    Lab bare(Plan{});
    KSW_ASSERT_LAB_OK(bare);
    ASSERT_TRUE(runIp(bare.workstation(), {"link set lo down", "addr flush dev lo"}).ok());
    const LabDevice& d = dev(kOutside);
    {
        ScopedNetns ws(bare.workstation());
        AddArpEntry(lanAddr(0), d.mac.data(), d.addr);
        AddHostRoute(lanAddr(0), d.addr);
        RemoveArpEntries(d.addr);
        RemoveHostRoutes(d.addr);
    }
    auto said = said_.messages();
    const char* expected[] = {"SetIpNetEntry table not found.", "DoSetIpForwardEntry table not found.",
                              "DoDeleteIpForwardEntry table not found."};
    ASSERT_EQ(said.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(said[i].text, expected[i]);
        EXPECT_EQ(said[i].icon, MessageIcon::Error);
    }
}

}  // namespace
}  // namespace ksw
