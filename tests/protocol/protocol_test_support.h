#pragma once
// Helpers of the command-channel tests: a scripted switch that answers with exactly the bytes
// (and TCP segments) a test gives it, and a count of open descriptors; the simulated switches
// and short time-outs come from the shared test support. Each test uses its own 127.79.x.y addresses, so that test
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
#include "support/sim_devices.h"

namespace ksw::prototest {

using B = std::vector<uint8_t>;

inline uint32_t ip(const char* text) { return *parseIp(text); }

using test::quickTimeouts;
using test::recordOf;
using test::simSwitch;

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

}  // namespace ksw::prototest
