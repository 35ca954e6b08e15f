/*
 * Builds and removes the namespaced test network: a hub namespace holding one bridge per LAN, a
 * workstation namespace with one veth per LAN, and one namespace per device, all wired by ip
 * commands run through runIp. Lab::build sweeps namespaces of dead processes, picks a per-lab name
 * prefix, wires hub and workstation, then adds the planned devices through addDevice and attach.
 * Every namespace that comes to exist is recorded in made_, and teardown deletes those in reverse
 * order, from the destructor or from fail, so a failed setup leaves nothing behind. Free helpers
 * check for root and iproute2, detect CI and parse the addresses tests write.
 */
#include "lab/lab.h"

#include "common/format.h"
#include "lab/command.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace ksw::lab {

namespace {

// A new veth carries traffic only once the kernel has seen both of its ends up, which can take
// a moment on a busy machine: a broadcast sent before then is lost. Waits until the link in
// netns reports state UP (at most three seconds).
bool waitUntilUp(const std::string& netns, const std::string& link) {
    // Polls every 20 ms, so at most 150 probes before giving up.
    for (int waited = 0; waited < 3000; waited += 20) {
        const CommandResult shown = runCommand(inNetns(netns, {"ip", "-o", "link", "show", "dev", link}), {}, 5000);
        if (shown.ok() && shown.out.find("state UP") != std::string::npos) return true;
        ::usleep(20 * 1000);
    }
    // A false here makes attach drop the device's namespace and report that its links did not come
    // up.
    return false;
}

constexpr const char* kNamePrefix = "kswlab-";
constexpr const char* kNetnsDir = "/var/run/netns";

// Per-process tag: with the PID it keeps names unique even when a PID is reused while an
// earlier process's namespaces are still waiting to be swept.
unsigned processTag() {
    // Drawn once per process; the mask keeps 16 bits, which %04x prints as four hex digits, e.g.
    // 0x3a7 as "03a7".
    static const unsigned tag = std::random_device{}() & 0xFFFF;
    return tag;
}

std::string nextPrefix() {
    static std::atomic<int> sequence{0};
    // E.g. PID 4242, tag 0x03a7, third lab of the process: "kswlab-4242-03a7-2", to which build
    // adds "-hub", "-ws" or "-d<n>". ownerOf reads the PID back from this shape; the atomic
    // counter keeps labs built on different threads apart.
    return formatString("%s%d-%04x-%d", kNamePrefix, static_cast<int>(::getpid()), processTag(), sequence++);
}

bool netnsExists(const std::string& name) {
    std::error_code ec;
    // The error_code overload turns a missing directory into false instead of an exception.
    return std::filesystem::exists(std::filesystem::path(kNetnsDir) / name, ec);
}

std::string cidr(uint32_t address, int prefixLength) {
    return formatString("%s/%d", formatIp(address).c_str(), prefixLength);
}

std::string firstLine(std::string text) {
    size_t end = text.find('\n');
    // Keeps error() to one line even when ip prints several.
    return end == std::string::npos ? text : text.substr(0, end);
}

// The process id in "kswlab-<pid>-...", or 0.
pid_t ownerOf(const std::string& name) {
    // rfind at position 0 is a prefix test; any other name, such as a test's bystander namespace,
    // gives 0 and is never swept.
    if (name.rfind(kNamePrefix, 0) != 0) return 0;
    // strtol stops at the first non-digit, so "kswlab-4242-03a7-0-hub" gives 4242; no digits after
    // the prefix gives 0.
    return static_cast<pid_t>(std::strtol(name.c_str() + std::char_traits<char>::length(kNamePrefix), nullptr, 10));
}

}  // namespace

uint32_t addr(const char* dotted) {
    std::optional<uint32_t> value = parseIp(dotted);
    if (!value) {
        std::fprintf(stderr, "lab: bad address in test code: %s\n", dotted);
        // Aborting rather than returning 0 matters because 0 means "no address" in DevicePlan and
        // HostLink.
        std::abort();
    }
    return *value;
}

Plan Plan::twoLans() {
    Plan plan;
    // Both workstation addresses are /24, so the LANs' subnets do not overlap.
    plan.lans = {{addr("192.0.2.1"), 24}, {addr("198.51.100.1"), 24}};
    return plan;
}

Plan Plan::standard() {
    Plan plan = twoLans();
    // Devices are added in the order of the StandardDevice enum, whose values are these indexes.
    plan.addDevice(0, addr("192.0.2.10"), {0x02, 0x4B, 0x53, 0x00, 0x00, 0x10});
    plan.addDevice(1, addr("198.51.100.20"), {0x02, 0x4B, 0x53, 0x00, 0x00, 0x20});
    plan.addDevice(0, addr("203.0.113.7"), {0x02, 0x4B, 0x53, 0x00, 0x00, 0x07});
    // This and the next device share one address and differ only in MAC.
    plan.addDevice(0, addr("192.0.2.50"), {0x02, 0x4B, 0x53, 0x00, 0x00, 0x3A});
    plan.addDevice(0, addr("192.0.2.50"), {0x02, 0x4B, 0x53, 0x00, 0x00, 0x3B});
    return plan;
}

size_t Plan::addDevice(size_t lan, uint32_t address, const MacAddress& mac, int prefixLength) {
    // The returned index is the device's position, which the StandardDevice values depend on.
    devices.push_back({lan, address, prefixLength, mac});
    return devices.size() - 1;
}

// built_ stays false on any failure, and by then fail has already torn everything down.
Lab::Lab(const Plan& plan) { built_ = build(plan); }

Lab::~Lab() { teardown(); }

std::string Lab::workstationInterface(size_t lan) const { return formatString("lan%zu", lan); }

// Every link is created inside the hub namespace with its peer sent straight into its host's
// namespace, so nothing ever appears in the caller's namespace.
bool Lab::build(const Plan& plan) {
    // Sweeping first keeps namespaces of crashed runs from piling up; names of live processes are
    // kept.
    removeStaleNamespaces();
    prefix_ = nextPrefix();
    hub_ = prefix_ + "-hub";
    workstation_ = prefix_ + "-ws";
    lans_ = plan.lans;
    // Short-circuit: if the hub cannot be made the workstation is not tried; makeNamespace has set
    // error_.
    if (!makeNamespace(hub_) || !makeNamespace(workstation_)) return fail("creating namespaces", error_);
    std::vector<std::string> hub, ws = {"link set lo up"};
    for (size_t i = 0; i < lans_.size(); ++i) {
        std::string lan = workstationInterface(i);
        hub.push_back(formatString("link add br%zu type bridge", i));
        hub.push_back(formatString("link set br%zu up", i));
        // The peer is created straight inside the workstation as lanN, while wN stays in the hub
        // and is enslaved to brN.
        hub.push_back(formatString("link add w%zu type veth peer name %s netns %s", i, lan.c_str(), workstation_.c_str()));
        hub.push_back(formatString("link set w%zu master br%zu up", i, i));
        ws.push_back("addr add " + cidr(lans_[i].workstationAddr, lans_[i].prefixLength) + " dev " + lan);
        ws.push_back("link set " + lan + " up");
    }
    // The workstation is configured only after the hub lines, because its lanN interfaces exist
    // only once the veths are made.
    CommandResult result = runIp(hub_, hub);
    if (!result.ok()) return fail("wiring the LANs", result.err);
    result = runIp(workstation_, ws);
    if (!result.ok()) return fail("configuring the workstation", result.err);
    for (size_t i = 0; i < plan.devices.size(); ++i) {
        const DevicePlan& d = plan.devices[i];
        // The first failing device tears down the whole lab, devices already added included.
        if (!addDevice(d.mac, {{d.lan, d.addr, d.prefixLength}})) return fail(formatString("device %zu", i), error_);
    }
    return true;
}

std::optional<size_t> Lab::addDevice(const MacAddress& mac, const std::vector<HostLink>& links) {
    // made_ is empty when build failed (fail cleared it) or never ran.
    if (made_.empty()) {
        error_ = "the network was not built";
        return std::nullopt;
    }
    // The index is taken before attach so the namespace "-d<index>" and hub port "d<index>" match
    // the device's final position; a refused device is not pushed, so its index is reused.
    const size_t index = devices_.size();
    LabDevice device;
    device.netns = formatString("%s-d%zu", prefix_.c_str(), index);
    device.mac = mac;
    device.links = links;
    // Checked before any namespace is made, so a refused host leaves nothing.
    if (links.empty()) {
        error_ = "a host needs at least one link";
        return std::nullopt;
    }
    device.lan = links[0].lan;
    device.addr = links[0].addr;
    device.prefixLength = links[0].prefixLength;
    if (!attach(device, index)) return std::nullopt;
    devices_.push_back(std::move(device));
    return index;
}

bool Lab::attach(LabDevice& d, size_t index) {
    for (const HostLink& link : d.links) {
        // Every LAN is validated before the namespace is made, so a bad LAN costs no cleanup.
        if (link.lan >= lans_.size()) {
            error_ = formatString("LAN %zu of %zu", link.lan, lans_.size());
            return false;
        }
    }
    if (!makeNamespace(d.netns)) return false;
    std::vector<std::string> hub, host = {"link set lo up"};
    for (size_t k = 0; k < d.links.size(); ++k) {
        // The first link's hub port is "d<index>", the name setDeviceLink toggles; further links
        // are e.g. "d3x1" for device 3's second link.
        std::string port = k == 0 ? formatString("d%zu", index) : formatString("d%zux%zu", index, k);
        hub.push_back(formatString("link add %s type veth peer name eth%zu netns %s address %s", port.c_str(), k,
                                   d.netns.c_str(), formatMac(d.mac).c_str()));
        hub.push_back(formatString("link set %s master br%zu up", port.c_str(), d.links[k].lan));
        // An address of 0 leaves the interface without an address, though it is still brought up.
        if (d.links[k].addr != 0)
            host.push_back(formatString("addr add %s dev eth%zu", cidr(d.links[k].addr, d.links[k].prefixLength).c_str(), k));
        host.push_back(formatString("link set eth%zu up", k));
    }
    host.push_back("route add default dev eth0");  // answers reach any workstation address
    CommandResult result = runIp(hub_, hub);
    if (result.ok()) result = runIp(d.netns, host);
    if (result.ok()) {
        bool up = true;
        // Links are waited for in order; the first that stays down ends the wait.
        for (size_t k = 0; k < d.links.size() && up; ++k) up = waitUntilUp(d.netns, formatString("eth%zu", k));
        if (up) return true;
        result.err = "its links did not come up";
    }
    error_ = d.netns + ": " + firstLine(result.err);
    // dropNamespace also takes the name out of made_, so teardown will not try it again.
    dropNamespace(d.netns);  // its veths go with it
    return false;
}

bool Lab::makeNamespace(const std::string& name) {
    // Refusing an existing name keeps teardown from ever deleting a namespace this lab did not
    // make.
    if (netnsExists(name)) {
        error_ = "namespace already exists: " + name;
        return false;
    }
    CommandResult result = runIp("", {"netns add " + name});
    if (netnsExists(name)) made_.push_back(name);  // recorded even if ip failed half-way
    if (!result.ok()) error_ = firstLine(result.err);
    return result.ok();
}

void Lab::dropNamespace(const std::string& name) {
    runIp("", {"netns del " + name}, true);
    made_.erase(std::remove(made_.begin(), made_.end(), name), made_.end());
}

bool Lab::fail(const std::string& what, const std::string& detail) {
    error_ = what + ": " + firstLine(detail);
    teardown();
    return false;
}

void Lab::teardown() {
    // Also makes a second call, such as the destructor after fail, do nothing.
    if (made_.empty()) return;
    std::vector<std::string> lines;
    // Reverse order deletes devices before the workstation and the hub that were made first.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) lines.push_back("netns del " + *it);
    runIp("", lines, true);
    made_.clear();
}

bool Lab::setDeviceAddress(size_t index, uint32_t address, int prefixLength) {
    LabDevice& d = devices_.at(index);
    // Flushing first leaves exactly one address, or none when address is 0.
    std::vector<std::string> lines = {"addr flush dev eth0"};
    if (address != 0) lines.push_back("addr add " + cidr(address, prefixLength) + " dev eth0");
    // replace rather than add, so the step succeeds whether or not the default route is still
    // present.
    lines.push_back("route replace default dev eth0");
    // The record changes only after ip succeeded, so devices() keeps matching the kernel.
    if (!runIp(d.netns, lines).ok()) return false;
    d.addr = address;
    d.prefixLength = prefixLength;
    return true;
}

bool Lab::setDeviceLink(size_t index, bool up) {
    // at() throws std::out_of_range for an unknown index before any ip command runs; only the
    // first link's port is switched.
    devices_.at(index);  // range check
    return runIp(hub_, {formatString("link set d%zu %s", index, up ? "up" : "down")}).ok();
}

std::string unavailableReason() {
    if (::geteuid() != 0) return "the test network needs root (network namespaces); run as root or under CI";
    // Root is checked first, then that ip runs at all.
    if (!runCommand({"ip", "-V"}, {}, 10000).ok()) return "the test network needs iproute2 (`ip`); run scripts/setup";
    return {};
}

bool underCi() {
    const char* ci = std::getenv("CI");
    // Only "true" or "1" count; any other value, or no variable, means not under CI.
    return ci && (std::string(ci) == "true" || std::string(ci) == "1");
}

int removeStaleNamespaces() {
    std::vector<std::string> lines;
    std::error_code ec;
    // With the error_code form a missing directory yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(kNetnsDir, ec)) {
        std::string name = entry.path().filename().string();
        pid_t owner = ownerOf(name);
        // Signal 0 only probes; only ESRCH counts as dead, so a process that exists but cannot be
        // signalled keeps its namespaces.
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) lines.push_back("netns del " + name);
    }
    // All deletions go in one runIp call; the returned count is of deletions attempted, not
    // confirmed.
    if (!lines.empty()) runIp("", lines, true);
    return static_cast<int>(lines.size());
}

}  // namespace ksw::lab
