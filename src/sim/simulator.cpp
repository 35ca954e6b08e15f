/*
 * Runs the UDP side of the simulated devices on one serving thread and hands TCP commands to a
 * separate command server. Devices are added before start, each with its sockets made inside its
 * network namespace and bound to its own address. start creates the wake eventfd, launches serve
 * and then the command server, which gets the same eventfd. serve polls the wake descriptor and
 * every device socket and answers discovery and information requests, either at once or through a
 * heap ordered by send time when a delay fault is set. Per-device counters are updated under each
 * device's mutex, which the accessors also take.
 */
#include "sim/simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/netns.h"
#include "sim/discovery_responder.h"
#include "sim/info_responder.h"
#include "sim/plant_file.h"

namespace ksw {

namespace {

// Room for a burst of requests from many searching workstations at once.
constexpr int kReceiveBuffer = 1 << 20;
// Datagrams taken from one socket per round, so that a flooded device cannot starve others.
constexpr int kReadsPerRound = 32;

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// Devices are held by unique_ptr so that shared keeps its address as devices_ grows; commands_
// keeps a reference to it.
struct Simulator::Device {
    SimSharedDevice shared;  // configuration, counters and switch state, under its lock
    Socket udp;
    InfoResponder info;  // touched by the serving thread only
};

// A delayed answer: when to send it, which device's socket sends it, the requester's address and
// port, and which answer counter it adds to once sent.
struct Simulator::PendingSend {
    int64_t dueMs = 0;
    size_t device = 0;
    uint32_t addr = 0;
    uint16_t port = 0;
    bool discovery = false;
    std::vector<uint8_t> bytes;
    // Orders the heap so that the earliest send is on top.
    bool operator<(const PendingSend& other) const { return dueMs > other.dueMs; }
};

Simulator::Simulator() = default;
Simulator::~Simulator() { stop(); }

std::optional<std::vector<SimDeviceConfig>> Simulator::loadPlant(const std::string& pathOrJson,
                                                                 std::string* error) {
    auto first = pathOrJson.find_first_not_of(" \t\r\n");
    // Text whose first non-blank character is { is parsed as JSON; anything else, including an
    // empty string, is taken as a path.
    bool isText = first != std::string::npos && pathOrJson[first] == '{';
    return isText ? parsePlant(pathOrJson, error) : loadPlantFile(pathOrJson, error);
}

bool Simulator::addDevice(const SimDeviceConfig& config, std::string* error) {
    std::string where = formatMac(config.mac);
    // serve builds its poll list from devices_ once, so devices can only be added while the
    // simulator is stopped.
    if (running()) return fail(error, where + ": devices are added before the simulator starts");
    auto device = std::make_unique<Device>();
    device->shared.config = config;
    initSwitchState(config, device->shared.state);
    // Under the Refuse fault no TCP listener is made, so command connections are refused.
    const bool listens = config.faults.command != CommandFault::Refuse;
    Socket listener;
    {
        // Sockets keep the namespace they were made in; the serving threads need none.
        ScopedNetns ns(config.netns);
        if (!ns.ok())
            return fail(error, where + ": cannot enter network namespace \"" + config.netns + "\"");
        device->udp = Socket::udp();
        // Sockets are only created inside the scope, which gives them the namespace; binding and
        // listening happen after it ends.
        if (listens) listener = Socket::tcp();
    }
    const std::string port = formatIp(config.bind) + ":" + std::to_string(kSimPort);
    Socket& s = device->udp;
    s.setReceiveBuffer(kReceiveBuffer);
    // Each device binds its own address on the shared port, so several devices can serve the same
    // port side by side.
    if (!s.valid() || !s.bind(config.bind, kSimPort))
        return fail(error, where + ": cannot bind UDP " + port + ": " + std::strerror(errno));
    if (::fcntl(s.fd(), F_SETFL, ::fcntl(s.fd(), F_GETFL, 0) | O_NONBLOCK) != 0)
        return fail(error, where + ": cannot make the socket non-blocking");
    if (listens && !CommandServer::listenOn(listener, config.bind))
        return fail(error, where + ": cannot listen on TCP " + port + ": " + std::strerror(errno));
    // A device that fails any earlier step is dropped with its sockets and never reaches
    // commands_.
    if (listens) commands_.addDevice(device->shared, std::move(listener));
    devices_.push_back(std::move(device));
    return true;
}

bool Simulator::addDevices(const std::vector<SimDeviceConfig>& configs, std::string* error) {
    for (const auto& config : configs) {
        // Stops at the first device that fails; devices added before it remain.
        if (!addDevice(config, error)) return false;
    }
    return true;
}

bool Simulator::start() {
    if (running()) return true;
    // The eventfd wakes the serving thread's poll on stop and is also passed to the command
    // server.
    wake_ = Socket(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.valid()) return false;
    try {
        thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
        return false;
    }
    // If the command server cannot start, stop wakes and joins the serving thread that is already
    // running.
    if (!commands_.start(wake_.fd())) {
        stop();
        return false;
    }
    return true;
}

void Simulator::stop() {
    if (!running()) return;
    uint64_t one = 1;
    // Writing 1 makes the eventfd readable, so poll in serve returns and the thread exits before
    // it is joined.
    [[maybe_unused]] ssize_t n = ::write(wake_.fd(), &one, sizeof one);
    thread_.join();
    commands_.stop();
    wake_.close();
}

// Returns a copy taken under the device's lock, so the caller gets a consistent snapshot while
// commands may be changing it.
SimDeviceConfig Simulator::device(size_t index) const {
    SimSharedDevice& d = devices_.at(index)->shared;
    std::lock_guard lock(d.mutex);
    return d.config;
}

SimCounters Simulator::counters(size_t index) const {
    SimSharedDevice& d = devices_.at(index)->shared;
    std::lock_guard lock(d.mutex);
    return d.counters;
}

SimSwitchState Simulator::switchState(size_t index) const {
    SimSharedDevice& d = devices_.at(index)->shared;
    std::lock_guard lock(d.mutex);
    return d.state;
}

void Simulator::serve() {
    // Index 0 is the wake eventfd; device i sits at index i + 1.
    std::vector<pollfd> fds{{wake_.fd(), POLLIN, 0}};
    for (const auto& d : devices_) fds.push_back({d->udp.fd(), POLLIN, 0});
    std::vector<PendingSend> pending;  // a heap, earliest first
    for (;;) {
        int timeout = -1;
        if (!pending.empty())
            timeout = static_cast<int>(std::max<int64_t>(0, pending.front().dueMs - steadyMs()));
        int rc = ::poll(fds.data(), fds.size(), timeout);
        // EINTR just loops again; any other poll error ends the thread.
        if (rc < 0 && errno != EINTR) return;
        // Any event on the wake descriptor ends serving at once, even with datagrams waiting;
        // pending delayed answers are dropped.
        if (rc > 0 && fds[0].revents) return;  // stop()
        for (size_t i = 1; rc > 0 && i < fds.size(); ++i) {
            if (fds[i].revents) receiveAll(i - 1, pending);
        }
        // Sends every answer that is due, earliest first. The counter rises only when sendTo
        // succeeds; a failed send is dropped, not retried.
        while (!pending.empty() && pending.front().dueMs <= steadyMs()) {
            std::pop_heap(pending.begin(), pending.end());
            PendingSend& p = pending.back();
            Device& d = *devices_[p.device];
            if (d.udp.sendTo(p.addr, p.port, p.bytes)) {
                std::lock_guard lock(d.shared.mutex);
                ++(p.discovery ? d.shared.counters.discoveryAnswers : d.shared.counters.infoAnswers);
            }
            pending.pop_back();
        }
    }
}

void Simulator::receiveAll(size_t index, std::vector<PendingSend>& pending) {
    // n is clamped to the buffer size so that a reported length cannot run past the end.
    std::vector<uint8_t> buffer(2048);
    // At most kReadsPerRound datagrams per call; the rest wait for the next round, where poll
    // reports the socket again.
    for (int i = 0; i < kReadsPerRound; ++i) {
        uint32_t fromAddr = 0;
        uint16_t fromPort = 0;
        long n = devices_[index]->udp.receiveFrom(buffer, &fromAddr, &fromPort);
        // A negative result, as when the non-blocking socket has nothing left, ends this device's
        // turn.
        if (n < 0) return;  // drained
        size_t length = std::min(static_cast<size_t>(n), buffer.size());
        handle(index, std::span(buffer).first(length), fromAddr, fromPort, pending);
    }
}

void Simulator::handle(size_t index, std::span<const uint8_t> datagram, uint32_t fromAddr,
                       uint16_t fromPort, std::vector<PendingSend>& pending) {
    Device& d = *devices_[index];
    // A datagram taken as discovery is never also checked as an information request.
    bool discovery = isDiscoveryRequest(datagram);
    bool info = !discovery && isInfoRequest(datagram);
    std::optional<std::vector<uint8_t>> answer;
    int delayMs = 0;
    {
        // Commands may be changing the configuration meanwhile.
        std::lock_guard lock(d.shared.mutex);
        if (discovery) answer = discoveryAnswer(d.shared.config, datagram, fromAddr);
        if (info) answer = d.info.answer(d.shared.config, datagram);
        // The delay is read under the same lock as the answer, so both come from one
        // configuration.
        delayMs = d.shared.config.faults.delayMs;
    }

    bool sent = false;
    // A delayed answer goes on the heap and is counted in serve when sent; otherwise it is sent
    // now and sent records whether that worked.
    if (answer && delayMs > 0) {
        pending.push_back({steadyMs() + delayMs, index, fromAddr, fromPort,
                           discovery, std::move(*answer)});
        std::push_heap(pending.begin(), pending.end());
    } else if (answer) {
        sent = d.udp.sendTo(fromAddr, fromPort, *answer);
    }
    // The lock is taken again only after sending, so sendTo never runs under it. lastRequest
    // records every datagram, even one that is neither request.
    std::lock_guard lock(d.shared.mutex);
    SimCounters& counters = d.shared.counters;
    counters.lastRequest.assign(datagram.begin(), datagram.end());
    if (discovery) {
        ++counters.discoveryRequests;
        // Requests always count, but answers count here only when sent now, so a silent device or
        // a delayed answer adds 0 at this point.
        counters.discoveryAnswers += sent;
    }
    if (info) {
        ++counters.infoRequests;
        counters.infoAnswers += sent;
    }
}

}  // namespace ksw
