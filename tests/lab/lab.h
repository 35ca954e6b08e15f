#pragma once
// The test network: a workstation on one or more LANs and simulated devices on them, each in
// its own network namespace made by the test itself, so that broadcast search, ARP pinning,
// host routes and the command channel run against the real kernel without touching the host.
//
//   hub namespace:          one bridge per LAN (br0, br1, ...)
//   workstation namespace:  lan0, lan1, ... one veth per LAN, with the workstation's address
//   device namespaces:      eth0, a veth carrying the device's own MAC and address, with a
//                           default route out of eth0 so it can answer any workstation address
//
// Namespace names are unique per process and per lab ("kswlab-<pid>-<tag>-<n>-<role>");
// the destructor deletes exactly the namespaces this lab made, also after a failed setup.
// Namespaces left by a crashed test (its process is gone) are deleted by the next lab.
//
// Code runs "on" a host by entering its namespace: ksw::ScopedNetns in(lab.workstation()).
// Sockets keep the namespace they were made in. Addresses are IPv4 in network order, from the
// documentation and benchmarking ranges (RFC 5737, RFC 2544), never routed anywhere.

#include "common/net_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ksw::lab {

// Network-order address of dotted text that the test itself wrote; aborts on a typo.
uint32_t addr(const char* dotted);

struct LanPlan {
    uint32_t workstationAddr = 0;
    int prefixLength = 24;
};

struct DevicePlan {
    size_t lan = 0;
    uint32_t addr = 0;  // 0: the device's interface gets no address
    int prefixLength = 24;
    MacAddress mac{};
};

struct Plan {
    std::vector<LanPlan> lans;
    std::vector<DevicePlan> devices;

    // LAN 0: workstation 192.0.2.1/24; LAN 1: workstation 198.51.100.1/24; no devices.
    static Plan twoLans();
    // twoLans() with the cases discovery and pinning care about, at the indexes below.
    static Plan standard();

    // Adds a device and returns its index.
    size_t addDevice(size_t lan, uint32_t addr, const MacAddress& mac, int prefixLength = 24);
};

// Device indexes of Plan::standard().
enum StandardDevice : size_t {
    kOnLan0 = 0,    // 192.0.2.10 on LAN 0, 02:4B:53:00:00:10
    kOnLan1 = 1,    // 198.51.100.20 on LAN 1, 02:4B:53:00:00:20
    kOutside = 2,   // 203.0.113.7/24 on LAN 0: outside every workstation subnet
    kTwinA = 3,     // 192.0.2.50 on LAN 0, 02:4B:53:00:00:3A
    kTwinB = 4,     // 192.0.2.50 on LAN 0 as well, 02:4B:53:00:00:3B
};

// One interface of a host: the LAN it is plugged into and its address there.
struct HostLink {
    size_t lan = 0;
    uint32_t addr = 0;  // 0: no address
    int prefixLength = 24;
};

struct LabDevice {
    std::string netns;
    std::string interfaceName = "eth0";  // of the first link; further links are eth1, eth2, ...
    size_t lan = 0;                      // lan, addr and prefixLength: the first link
    uint32_t addr = 0;
    int prefixLength = 24;
    MacAddress mac{};                    // carried by every link of the host
    std::vector<HostLink> links;
};

class Lab {
public:
    // Builds the network; check ok() (error() says what failed; nothing is left behind).
    explicit Lab(const Plan& plan);
    ~Lab();
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    // True when the network was built. error() holds the last failure, also of addDevice().
    bool ok() const { return built_; }
    const std::string& error() const { return error_; }

    const std::string& workstation() const { return workstation_; }
    // The workstation's interface on a LAN ("lan0", ...) and its address there.
    std::string workstationInterface(size_t lan) const;
    uint32_t workstationAddr(size_t lan) const { return lans_.at(lan).workstationAddr; }
    size_t lanCount() const { return lans_.size(); }

    const std::vector<LabDevice>& devices() const { return devices_; }
    const LabDevice& device(size_t index) const { return devices_.at(index); }

    // Adds a host to the built network: its own namespace with one interface per link (a
    // device on both LANs has two), all carrying mac, and a default route out of the first.
    // Returns its device index, or nothing (error() says why; nothing of it is left behind).
    std::optional<size_t> addDevice(const MacAddress& mac, const std::vector<HostLink>& links);

    // Every namespace this lab made, in the order it made them.
    const std::vector<std::string>& namespaces() const { return made_; }

    // Gives a device's first link a new address (as a device does after a network change).
    bool setDeviceAddress(size_t index, uint32_t addr, int prefixLength = 24);
    // Plugs a device's first cable in or out (its bridge port up or down).
    bool setDeviceLink(size_t index, bool up);

private:
    bool build(const Plan& plan);
    bool makeNamespace(const std::string& name);
    bool attach(LabDevice& device, size_t index);
    void dropNamespace(const std::string& name);
    bool fail(const std::string& what, const std::string& detail);
    void teardown();

    std::string prefix_;
    std::string hub_;
    std::string workstation_;
    std::vector<LanPlan> lans_;
    std::vector<LabDevice> devices_;
    std::vector<std::string> made_;
    std::string error_;
    bool built_ = false;
};

// Why the lab cannot be built here (not root, no iproute2), or "" when it can.
std::string unavailableReason();
// True under CI (CI=true), where a lab test that cannot run is a failure, not a skip.
bool underCi();

// Deletes namespaces left by lab processes that no longer exist; returns how many.
int removeStaleNamespaces();

}  // namespace ksw::lab

// Test guards; they expand where they are used, in a GoogleTest body or SetUp().
// Outside CI a test that cannot build the network skips with a clear line (not root); under
// CI (CI=true) that is a failure, never a skip.
#define KSW_REQUIRE_LAB()                                                   \
    do {                                                                    \
        const std::string kswLabWhy_ = ::ksw::lab::unavailableReason();     \
        if (!kswLabWhy_.empty()) {                                          \
            if (::ksw::lab::underCi()) FAIL() << "lab: " << kswLabWhy_;     \
            GTEST_SKIP() << "lab: skipped: " << kswLabWhy_;                 \
        }                                                                   \
    } while (0)

// Stops the test when the network could not be built, with the reason.
#define KSW_ASSERT_LAB_OK(lab) ASSERT_TRUE((lab).ok()) << "lab: " << (lab).error()
