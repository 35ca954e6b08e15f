// The test network itself: LANs kept apart, devices on the wire with their own MAC, programs
// run inside namespaces, and teardown that removes exactly what setup made.

#include "lab/command.h"
#include "lab/kernel_tables.h"
#include "lab/require.h"
#include "lab/udp.h"
#include "platform/clock.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace ksw::lab {
namespace {

// Port every listener binds and every ping is sent to.
constexpr uint16_t kPort = 4000;
const uint8_t kPing[] = {'p', 'i', 'n', 'g'};

std::set<std::string> netnsNames() {
    std::set<std::string> names;
    std::error_code ec;
    // Read straight from the directory so tests can check presence independently of any Lab's own
    // record.
    for (const auto& e : std::filesystem::directory_iterator("/var/run/netns", ec)) names.insert(e.path().filename());
    return names;
}

// Names of the links of the caller's (root) namespace: read only, to prove they stay as they were.
std::string rootLinks() { return runCommand({"ip", "-o", "link", "show"}).out; }

// Returns 0 when the path cannot be stat'ed.
ino_t netnsInode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(LabTest, LimitedBroadcastFromALanAddressReachesOnlyThatLan) {
    KSW_REQUIRE_LAB();
    Lab lab(Plan::standard());
    KSW_ASSERT_LAB_OK(lab);
    std::vector<Socket> listeners;
    // Every listener is bound before any send, and listeners[i] lines up with device(i).
    for (const LabDevice& d : lab.devices()) listeners.push_back(udpIn(d.netns, 0, kPort));
    for (size_t lan = 0; lan < lab.lanCount(); ++lan) {
        SCOPED_TRACE(lab.workstationInterface(lan));
        Socket sender = udpIn(lab.workstation(), lab.workstationAddr(lan));
        // Sent to the limited broadcast address from a socket bound to this LAN's workstation
        // address.
        ASSERT_TRUE(sender.sendTo(addr("255.255.255.255"), kPort, kPing));
        for (size_t i = 0; i < listeners.size(); ++i) {
            bool onLan = lab.device(i).lan == lan;
            // Devices on the LAN get 2 s; the others only 200 ms, since silence is what is
            // expected there.
            auto got = receiveWithin(listeners[i], onLan ? 2000 : 200);
            EXPECT_EQ(got.has_value(), onLan) << "device " << i;
            if (got) {
                EXPECT_EQ(got->from, lab.workstationAddr(lan));
            }
        }
    }
}

TEST(LabTest, DeviceAddedOnBothLansHearsEachOfThem) {
    KSW_REQUIRE_LAB();
    Lab lab(Plan::twoLans());
    KSW_ASSERT_LAB_OK(lab);
    const MacAddress mac = {0x02, 0x4B, 0x53, 0x00, 0x00, 0xD0};
    // Two links; the first one supplies the device's addr, lan and prefixLength.
    auto index = lab.addDevice(mac, {{0, addr("192.0.2.60"), 24}, {1, addr("198.51.100.60"), 24}});
    ASSERT_TRUE(index) << lab.error();
    EXPECT_EQ(lab.device(*index).addr, addr("192.0.2.60"));
    Socket device = udpIn(lab.device(*index).netns, 0, kPort);
    // One socket bound to any address hears both broadcasts, through eth0 and eth1.
    for (size_t lan = 0; lan < 2; ++lan) {
        Socket sender = udpIn(lab.workstation(), lab.workstationAddr(lan));
        ASSERT_TRUE(sender.sendTo(addr("255.255.255.255"), kPort, kPing));
        auto got = receiveWithin(device, 2000);
        ASSERT_TRUE(got) << "LAN " << lan;
        EXPECT_EQ(got->from, lab.workstationAddr(lan));
    }
    // A two-LAN plan has LANs 0 and 1 only; attach refuses before making a namespace.
    EXPECT_FALSE(lab.addDevice(mac, {{2, addr("192.0.2.61"), 24}})) << "there is no LAN 2";
    // Hub, workstation and the one accepted device make three.
    EXPECT_EQ(lab.namespaces().size(), 3u) << "the refused host left nothing";
}

TEST(LabTest, DevicesAnswerWithTheirOwnMacAndOutsideDeviceNeedsARoute) {
    KSW_REQUIRE_LAB();
    Lab lab(Plan::standard());
    KSW_ASSERT_LAB_OK(lab);
    Socket ws = udpIn(lab.workstation());
    // Only devices in a workstation subnet; each answers to the source address and port of the
    // request.
    for (size_t i : {kOnLan0, kOnLan1}) {
        const LabDevice& d = lab.device(i);
        Socket device = udpIn(d.netns, d.addr, kPort);
        ASSERT_TRUE(ws.sendTo(d.addr, kPort, kPing));
        auto request = receiveWithin(device, 2000);
        ASSERT_TRUE(request) << "device " << i;
        ASSERT_TRUE(device.sendTo(request->from, request->port, kPing));
        ASSERT_TRUE(receiveWithin(ws, 2000)) << "answer of device " << i;
        // After the exchange the workstation's neighbour table must hold exactly one entry for the
        // device, with its MAC, on that LAN's interface.
        auto learned = neighboursOf(kernelNeighbours(lab.workstation()), d.addr);
        ASSERT_EQ(learned.size(), 1u);
        EXPECT_EQ(learned[0].mac, d.mac);
        EXPECT_EQ(learned[0].dev, lab.workstationInterface(d.lan));
    }
    EXPECT_FALSE(ws.sendTo(lab.device(kOutside).addr, kPort, kPing)) << "no route to the outside device";
}

TEST(LabTest, DeviceCanBeUnpluggedAndReaddressed) {
    KSW_REQUIRE_LAB();
    Lab lab(Plan::standard());
    KSW_ASSERT_LAB_OK(lab);
    Socket ws = udpIn(lab.workstation());
    const LabDevice& d = lab.device(kOnLan1);
    Socket device = udpIn(d.netns, 0, kPort);
    // True when a ping to the given address reaches the device within 1.5 s.
    auto delivered = [&](uint32_t to) {
        return ws.sendTo(to, kPort, kPing) && receiveWithin(device, 1500).has_value();
    };
    // Takes the device's hub port d1 down.
    ASSERT_TRUE(lab.setDeviceLink(kOnLan1, false));
    EXPECT_FALSE(delivered(d.addr));
    ASSERT_TRUE(lab.setDeviceLink(kOnLan1, true));
    EXPECT_TRUE(delivered(d.addr));
    // The default prefix of 24 applies.
    ASSERT_TRUE(lab.setDeviceAddress(kOnLan1, addr("198.51.100.77")));
    EXPECT_EQ(lab.device(kOnLan1).addr, addr("198.51.100.77"));
    // The listener is bound to any address, so it still hears pings after the change.
    EXPECT_TRUE(delivered(addr("198.51.100.77")));
}

// Other tests build and drop labs at the same time, so "the rest stays" is shown with a
// bystander namespace of this test's own, not with a snapshot of the machine.
TEST(LabTest, TeardownRemovesExactlyWhatSetupMadeAndRootStaysUntouched) {
    KSW_REQUIRE_LAB();
    // This name lacks the "kswlab-" prefix, so removeStaleNamespaces never touches it.
    const std::string bystander = "ksw-bystander-" + std::to_string(::getpid());
    ASSERT_TRUE(runIp("", {"netns add " + bystander}).ok());
    const std::string linksBefore = rootLinks();
    std::vector<std::string> made;
    {
        Lab a(Plan::standard());
        Lab b(Plan::twoLans());
        KSW_ASSERT_LAB_OK(a);
        KSW_ASSERT_LAB_OK(b);
        made = a.namespaces();
        made.insert(made.end(), b.namespaces().begin(), b.namespaces().end());
        // Standard plan: hub, workstation and five devices; twoLans: hub and workstation.
        EXPECT_EQ(made.size(), 2 + 5 + 2u);
        // Two labs in one process differ by their sequence number in the prefix.
        EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), made.size()) << "names are unique";
        std::set<std::string> now = netnsNames();
        for (const std::string& name : made) EXPECT_TRUE(now.count(name)) << name;
    }
    // Both destructors ran at the end of the block above.
    std::set<std::string> after = netnsNames();
    for (const std::string& name : made) EXPECT_FALSE(after.count(name)) << name;
    EXPECT_TRUE(after.count(bystander));
    // Links are made inside the hub namespace, so the root namespace's list must be unchanged.
    EXPECT_EQ(rootLinks(), linksBefore);
    runIp("", {"netns del " + bystander}, true);
}

TEST(LabTest, FailedSetupLeavesNothingBehind) {
    KSW_REQUIRE_LAB();
    Plan badMac = Plan::twoLans();
    // The group bit of the first byte is set; the test expects ip to refuse it, so build fails
    // after hub and workstation exist.
    badMac.addDevice(0, addr("192.0.2.9"), {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01});  // multicast MAC
    Plan badLan = Plan::twoLans();
    // LAN 2 does not exist; attach refuses it before making the device namespace.
    badLan.addDevice(2, addr("192.0.2.9"), {0x02, 0, 0, 0, 0, 9});
    for (const Plan& plan : {badMac, badLan}) {
        Lab lab(plan);
        EXPECT_FALSE(lab.ok());
        EXPECT_FALSE(lab.error().empty());
        // fail tore everything down and emptied made_.
        EXPECT_TRUE(lab.namespaces().empty());
        std::set<std::string> now = netnsNames();
        // workstation() still holds the name after failure, so its absence can be checked.
        EXPECT_FALSE(now.count(lab.workstation())) << lab.error();
    }
}

TEST(LabTest, NamespacesOfDeadLabProcessesAreSwept) {
    KSW_REQUIRE_LAB();
    // A process that has exited and been reaped, giving a PID with no live owner.
    ChildProcess gone = ChildProcess::start({"true"});
    ASSERT_EQ(gone.wait(5000), 0);
    // Both names follow the "kswlab-<pid>-<tag>-<n>-<role>" shape that ownerOf parses.
    const std::string stale = "kswlab-" + std::to_string(gone.pid()) + "-0000-0-hub";
    const std::string live = "kswlab-" + std::to_string(::getpid()) + "-ffff-99-hub";
    ASSERT_TRUE(runIp("", {"netns add " + stale, "netns add " + live}).ok());
    // At least one, since other dead runs' namespaces may be swept as well.
    EXPECT_GE(removeStaleNamespaces(), 1);
    std::set<std::string> now = netnsNames();
    EXPECT_FALSE(now.count(stale));
    EXPECT_TRUE(now.count(live)) << "a live process's namespace is kept";
    runIp("", {"netns del " + live}, true);
}

TEST(LabTest, ProgramsRunInsideTheirNamespaceAndStopByPid) {
    KSW_REQUIRE_LAB();
    Lab lab(Plan::standard());
    KSW_ASSERT_LAB_OK(lab);
    const LabDevice& d = lab.device(kOutside);
    // Checks inside kOutside's own namespace that it carries its planned address and prefix.
    CommandResult shown = runCommand(inNetns(d.netns, {"ip", "-4", "-o", "addr", "show", "dev", "eth0"}));
    ASSERT_TRUE(shown.ok()) << shown.err;
    EXPECT_NE(shown.out.find("203.0.113.7/24"), std::string::npos) << shown.out;

    ChildProcess child = ChildProcess::start({"sleep", "30"}, lab.workstation());
    ASSERT_TRUE(child.valid());
    sleepMs(200);  // `ip netns exec` has entered the namespace and exec'd by now
    ASSERT_TRUE(child.running());
    // Equal inodes of /proc/<pid>/ns/net and the named namespace file mean the child is in the
    // workstation namespace.
    EXPECT_EQ(netnsInode("/proc/" + std::to_string(child.pid()) + "/ns/net"),
              netnsInode("/var/run/netns/" + lab.workstation()));
    child.stop(2000);
    EXPECT_FALSE(child.running());
}

#ifdef KSWLAB_PATH
// The demo's tool: a plant file's devices plugged into the LAN its "lan" key names, the command
// run on the workstation with its exit status passed on, and nothing left behind.
TEST(LabTest, KswlabRunsACommandOnTheWorkstationOfAPlant) {
    KSW_REQUIRE_LAB();
    // mkstemp fills in the XXXXXX, so the template has to be a writable array.
    char path[] = "/tmp/kswlab-plant-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string plant = R"({"devices": [
        {"modelId": "0x3508", "mac": "02:4B:53:00:0A:01", "ip": "192.0.2.30", "netmask": "255.255.255.0"},
        {"modelId": "0x3508", "mac": "02:4B:53:00:0A:02", "ip": "198.51.100.30", "netmask": "255.255.255.0", "lan": 1}]})";
    ASSERT_EQ(::write(fd, plant.data(), plant.size()), static_cast<ssize_t>(plant.size()));
    ::close(fd);

    // The command's output is kswlab's stdout, while kswlab's own listing goes to stderr.
    CommandResult shown = runCommand({KSWLAB_PATH, "--plant", path, "--", "ip", "-4", "-o", "addr", "show"}, {}, 30000);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("inet 198.51.100.1/24"), std::string::npos) << shown.out;
    // The line describe prints per device: MAC, address, lanN and namespace, two spaces apart.
    EXPECT_NE(shown.err.find("02:4B:53:00:0A:02  198.51.100.30  lan1"), std::string::npos) << shown.err;
    CommandResult failing = runCommand({KSWLAB_PATH, "--plant", path, "--", "false"}, {}, 30000);
    // false exits with 1, which kswlab passes on as its own status.
    EXPECT_EQ(failing.exitCode, 1);
    ::unlink(path);
    const std::string marker = "workstation namespace ";
    size_t at = shown.err.find(marker);
    ASSERT_NE(at, std::string::npos) << shown.err;
    // The namespace name is the word after the marker; it must be gone once kswlab has exited.
    std::string ws = shown.err.substr(at + marker.size());
    ws = ws.substr(0, ws.find(' '));
    EXPECT_FALSE(netnsNames().count(ws)) << ws;
}
#endif

}  // namespace
}  // namespace ksw::lab
