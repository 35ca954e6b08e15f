#pragma once
// Helpers of the command-channel tests: shortened time-outs, a scripted switch that answers
// with exactly the bytes (and TCP segments) a test gives it, simulated switches on loopback,
// and a count of open descriptors. Each test uses its own 127.79.x.y addresses, so that test
// cases run in parallel never share a port.

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/net_text.h"
#include "discovery/device_record.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "protocol/channel.h"
#include "sim/simulator.h"
#include "sim/sim_plant.h"

namespace ksw::prototest {

using B = std::vector<uint8_t>;

inline uint32_t ip(const char* text) { return *parseIp(text); }

// Every wait short, so that a test of a silent or hostile device takes a fraction of a second.
inline ChannelTimeouts quickTimeouts(int ms = 300) {
    ChannelTimeouts t;
    t.connectMs = t.loginMs = t.readWaitMs = t.putBlockMs = t.saveMs = t.passwordMs = ms;
    t.moduleWordsMs = t.importStartMs = t.importFinalMs = t.setNetworkMs = t.serviceMs = ms;
    t.firmwareStartMs = t.firmwareFinalMs = t.uploadStallMs = ms;
    t.networkResetPauseMs = ms;
    t.answerTotalMs = 3 * ms;
    return t;
}

inline size_t openDescriptors() {
    size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

inline int64_t elapsedMs(int64_t since) { return steadyMs() - since; }

// One step of a scripted switch: read `expect` request bytes, then send each segment on its
// own (TCP_NODELAY and a pause between segments keep them apart).
struct Step {
    size_t expect = 1;
    std::vector<B> segments;
    int gapMs = 30;
};

// A switch on addr:4000 that accepts one connection and plays its script, recording what the
// client sent. After the script it waits for the client to close.
class ScriptedPeer {
public:
    ScriptedPeer(const char* addr, std::vector<Step> script) : listener_(Socket::tcp()) {
        listener_.setReuseAddress();
        EXPECT_TRUE(listener_.bind(ip(addr), kCommandPort) && ::listen(listener_.fd(), 4) == 0) << addr;
        thread_ = std::thread([this, script = std::move(script)] { play(script); });
    }
    ~ScriptedPeer() { join(); }
    // What the client sent in each step (wait for the peer to end first: join()).
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    const std::vector<B>& received() const { return received_; }

private:
    bool readExactly(Socket& s, B& out) {
        for (size_t got = 0; got < out.size();) {
            if (waitReadable(s, 3000) != 1) return false;
            long n = s.receive(std::span(out).subspan(got));
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    void play(const std::vector<Step>& script) {
        if (waitReadable(listener_, 5000) != 1) return;
        Socket s(::accept(listener_.fd(), nullptr, nullptr));
        int one = 1;
        ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (const Step& step : script) {
            B request(step.expect);
            if (!readExactly(s, request)) return;
            received_.push_back(request);
            for (size_t i = 0; i < step.segments.size(); ++i) {
                if (i > 0) sleepMs(step.gapMs);
                s.sendAll(step.segments[i]);
            }
        }
        B rest(1);
        while (waitReadable(s, 3000) == 1 && s.receive(rest) > 0) {
        }
    }

    Socket listener_;
    std::vector<B> received_;
    std::thread thread_;
};

// A simulated switch bound to its own loopback address.
inline SimDeviceConfig simSwitch(const char* bind, uint16_t modelId = 0x3508, uint32_t firmware = 0x01020000,
                                 int protocol = 0) {
    SimDeviceConfig d;
    d.modelId = modelId;
    d.serialNo = 0x1234;
    d.mac = *parseMac("02:4B:53:00:10:01");
    d.bind = ip(bind);
    d.ip = ip(bind);
    d.netmask = ip("255.0.0.0");
    d.gateway = ip("127.0.0.1");
    d.dns1 = ip("10.0.0.53");
    d.dns2 = ip("10.0.0.54");
    d.firmwareVersion = firmware;
    d.protocol = protocol;
    d.adminPassword = "secret";
    d.flags = 0x01;
    return d;
}

// The record the program holds for that switch, unlocked with its password.
inline DeviceRecord recordOf(const SimDeviceConfig& d) {
    DeviceRecord r = discoveredRecord(d, 0);
    r.ipAddr = d.bind;
    setFieldText(r.password, d.adminPassword);
    return r;
}

}  // namespace ksw::prototest
