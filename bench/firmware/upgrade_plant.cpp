// Firmware upgrade of many simulated switches at once, in the test network.
//
//   shaped    20 switches, each behind a link shaped to 100 Mbit/s (tc tbf on its bridge port),
//             receive a 4 MiB image at once through the upgrade session; the aggregate rate
//             against the links' sum (median of 5, taking turns with plain TCP on the same
//             links), with the client's peak threads and the process's peak memory.
//   unshaped  the same 20 switches at full veth speed: the upload workers alone against 20
//             plain TCP connections writing the same bytes with large writes to sinks on the
//             same hosts; aggregate rates, their ratio, and the client's CPU time per MiB sent
//             (thread CPU time of the senders).
//   scale     200 switches at once with a 256 KiB image against one switch alone (median of 3),
//             with switches that answer at once and with switches that write their flash for 1 s.
//
// Elsewhere the simulated switches answer at once (writeMs 0): the times are those of the
// transfer.
// Needs root. Exit status 1 when an upload failed.

#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/format.h"
#include "firmware/firmware_upload.h"
#include "firmware/upgrade_session.h"
#include "lab/command.h"
#include "lab/simulated_plant.h"
#include "platform/clock.h"
#include "platform/netns.h"
#include "platform/path_pinner.h"
#include "platform/socket.h"
#include "thread_census.h"

using namespace ksw;

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kSinkPort = 4001;
int failures = 0;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// n switches alternating between the two LANs, every address distinct.
lab::Plan plan(int n) {
    lab::Plan p = lab::Plan::twoLans();
    for (int i = 0; i < n; ++i) {
        const size_t lan = static_cast<size_t>(i & 1);
        const std::string addr = formatString(lan ? "198.51.100.%d" : "192.0.2.%d", 10 + i / 2);
        MacAddress mac{0x02, 0x4B, 0x53, 0x0F, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
        p.addDevice(lan, lab::addr(addr.c_str()), mac);
    }
    return p;
}

std::string writeImage(size_t size) {
    std::string path = formatString("/tmp/kswcfg-bench-image-%d.rom", static_cast<int>(::getpid()));
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 24);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

class Quiet : public Prompter {
    void notify(const Message& m) override { std::fprintf(stderr, "message: %s\n", m.text.c_str()); }
    bool ask(const Message&) override { return false; }
};

// The upgrade session over the records, polled every millisecond so that the wall time until
// all are final measures the uploads, not the polling.
double runSession(const std::vector<DeviceRecord>& records, const std::string& image) {
    KernelPathPinner pinner;
    Quiet prompter;
    UpgradeSession session({ChannelTimeouts{}, pinner, prompter});
    for (const DeviceRecord& r : records) session.addEntry(r, kUploadFirmware, image);
    const auto start = Clock::now();
    while (session.tick()) sleepMs(1);
    const double ms = msSince(start);
    for (size_t i = 0; i < session.entryCount(); ++i)
        if (session.rowText(i) != "Done") {
            std::fprintf(stderr, "%s: %s\n", session.macText(i).c_str(), session.rowText(i).c_str());
            ++failures;
        }
    return ms;
}

struct Sent {
    double wallMs = 0;
    double cpuMs = 0;  // of the sending threads
};

// The upload workers alone, one thread each, as the session starts them.
Sent runUploads(const std::vector<DeviceRecord>& records, const std::string& image) {
    std::vector<std::unique_ptr<UpgradeEntry>> entries;
    std::vector<double> cpu(records.size());
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (size_t i = 0; i < records.size(); ++i) {
        entries.push_back(std::make_unique<UpgradeEntry>());
        entries[i]->device = records[i];
        entries[i]->imagePath = image;
        threads.emplace_back([&, i] {
            runSwitchUpload(*entries[i], ChannelTimeouts{});
            cpu[i] = threadCpuMs();
        });
    }
    for (auto& t : threads) t.join();
    Sent s{msSince(start), 0};
    for (size_t i = 0; i < records.size(); ++i) {
        s.cpuMs += cpu[i];
        if (entries[i]->currentState() != UpgradeState::Done) ++failures;
    }
    return s;
}

// Plain TCP: each sink (in its device's namespace) reads everything; each writer sends the
// same number of bytes with 256 KiB writes.
Sent runPlainTcp(lab::SimulatedPlant& plant, size_t count, size_t bytes) {
    std::vector<Socket> listeners(count);
    for (size_t i = 0; i < count; ++i) {
        ScopedNetns in(plant.lab().device(i).netns);
        listeners[i] = Socket::tcp();
        listeners[i].setReuseAddress();
        listeners[i].bind(plant.lab().device(i).addr, kSinkPort);
        ::listen(listeners[i].fd(), 1);
    }
    std::vector<std::thread> sinks;
    for (size_t i = 0; i < count; ++i)
        sinks.emplace_back([&, i] {
            Socket s(::accept(listeners[i].fd(), nullptr, nullptr));
            std::vector<uint8_t> buffer(256 * 1024);
            while (s.receive(buffer) > 0) {
            }
        });
    std::vector<double> cpu(count);
    std::vector<std::thread> writers;
    const auto start = Clock::now();
    {
        ScopedNetns in(plant.workstation());
        for (size_t i = 0; i < count; ++i)
            writers.emplace_back([&, i] {
                Socket s = Socket::tcp();
                if (!s.connectWithin(plant.lab().device(i).addr, kSinkPort, 2000)) {
                    ++failures;
                    return;
                }
                std::vector<uint8_t> chunk(256 * 1024, 0x5A);
                for (size_t sent = 0; sent < bytes; sent += chunk.size())
                    s.sendAll(std::span(chunk).first(std::min(chunk.size(), bytes - sent)));
                ::shutdown(s.fd(), SHUT_WR);
                uint8_t b;
                s.receive({&b, 1});  // the sink has read everything once it closes
                cpu[i] = threadCpuMs();
            });
    }
    for (auto& t : writers) t.join();
    Sent result{msSince(start), 0};
    for (auto& t : sinks) t.join();
    for (double c : cpu) result.cpuMs += c;
    return result;
}

std::unique_ptr<lab::SimulatedPlant> makePlant(int n, int writeMs = 0) {
    auto p = std::make_unique<lab::SimulatedPlant>(plan(n), [writeMs](size_t, SimDeviceConfig& c) { c.flash.writeMs = writeMs; });
    if (!p->ok()) {
        std::fprintf(stderr, "plant: %s\n", p->error().c_str());
        std::exit(1);
    }
    return p;
}

std::vector<DeviceRecord> records(lab::SimulatedPlant& p, size_t from, size_t to) {
    std::vector<DeviceRecord> r;
    for (size_t i = from; i < to; ++i) r.push_back(p.recordOf(i));
    return r;
}

double mbit(size_t bytes, double ms) { return bytes * 8.0 / (ms * 1000.0); }

void shaped() {
    const int n = 20;
    const size_t size = 4u << 20;
    auto plant = makePlant(n);
    const std::string hub = plant->lab().namespaces().front();
    // Egress of each device's bridge port: the direction the image travels.
    for (int i = 0; i < n; ++i) {
        auto r = lab::runCommand(lab::inNetns(hub, {"tc", "qdisc", "add", "dev", formatString("d%d", i), "root", "tbf",
                                                    "rate", "100mbit", "burst", "64kb", "latency", "50ms"}));
        if (!r.ok()) std::fprintf(stderr, "tc: %s\n", r.err.c_str());
    }
    const std::string image = writeImage(size);
    const long rssBefore = peakRssKb();
    // The session and plain TCP take turns; the medians count, so that one run disturbed by
    // the rest of the machine does not decide the figure.
    std::vector<double> sessions, plains;
    bench::ThreadPeaks peaks;
    for (int round = 0; round < 5; ++round) {
        {
            ScopedNetns inside(plant->workstation());
            bench::ThreadWatcher watcher(bench::currentNetns(), 1);
            sessions.push_back(runSession(records(*plant, 0, n), image));
            peaks.client = std::max(peaks.client, watcher.stop().client);
        }
        plains.push_back(runPlainTcp(*plant, n, size).wallMs);
    }
    std::sort(sessions.begin(), sessions.end());
    std::sort(plains.begin(), plains.end());
    const double ms = sessions[2], plainMs = plains[2];
    const double rate = mbit(n * size, ms);
    std::printf("shaped: %d switches x 4 MiB behind 100 Mbit/s links: %.0f ms, aggregate %.0f Mbit/s = %.1f%% of %d Mbit/s"
                " (median of 5, runs %.0f-%.0f ms); client peak threads %d; process peak RSS %ld -> %ld KiB"
                " (simulator included)\n",
                n, ms, rate, rate / (n * 100.0) * 100, n * 100, sessions.front(), sessions.back(), peaks.client, rssBefore,
                peakRssKb());
    std::printf("shaped: plain TCP on the same links (20 connections, 256 KiB writes): %.0f ms, %.0f Mbit/s (median of 5)\n",
                plainMs, mbit(n * size, plainMs));
    std::remove(image.c_str());
}

void unshaped() {
    const int n = 20;
    const size_t size = 4u << 20;
    auto plant = makePlant(n);
    const std::string image = writeImage(size);
    std::vector<Sent> uploads, plain;
    for (int r = 0; r < 3; ++r) {
        {
            ScopedNetns inside(plant->workstation());
            uploads.push_back(runUploads(records(*plant, 0, n), image));
        }
        plain.push_back(runPlainTcp(*plant, n, size));
    }
    auto med = [](std::vector<Sent> v) {
        std::sort(v.begin(), v.end(), [](const Sent& a, const Sent& b) { return a.wallMs < b.wallMs; });
        return v[v.size() / 2];
    };
    const Sent u = med(uploads), p = med(plain);
    const double mib = n * size / double(1 << 20);
    std::printf("unshaped: %d x 4 MiB: upload workers %.0f ms (%.0f Mbit/s, %.2f ms CPU/MiB); plain TCP %.0f ms "
                "(%.0f Mbit/s, %.2f ms CPU/MiB); upload/plain rate %.2f (median of 3)\n",
                n, u.wallMs, mbit(n * size, u.wallMs), u.cpuMs / mib, p.wallMs, mbit(n * size, p.wallMs), p.cpuMs / mib,
                p.wallMs / u.wallMs);
    std::remove(image.c_str());
}

void scale(int writeMs) {
    const int n = 200;
    auto plant = makePlant(n + 1, writeMs);
    const std::string image = writeImage(256 * 1024);
    ScopedNetns inside(plant->workstation());
    std::vector<double> one;
    for (int r = 0; r < 3; ++r) one.push_back(runSession(records(*plant, n, n + 1), image));
    std::sort(one.begin(), one.end());
    bench::ThreadWatcher watcher(bench::currentNetns(), 1);
    const double all = runSession(records(*plant, 0, n), image);
    const bench::ThreadPeaks peaks = watcher.stop();
    std::printf("scale: flash written in %d ms; 256 KiB to 1 switch %.0f ms (median of 3), to %d at once %.0f ms: "
                "%.2fx (target <= 2); client peak threads %d\n",
                writeMs, one[1], n, all, all / one[1], peaks.client);
    std::remove(image.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 && !std::strcmp(argv[1], "--mode") ? argv[2] : argc == 1 ? "all" : "";
    if (mode != "all" && mode != "shaped" && mode != "unshaped" && mode != "scale") {
        std::fprintf(stderr, "usage: %s [--mode shaped|unshaped|scale|all]\n", argv[0]);
        return 2;
    }
    if (mode == "all" || mode == "shaped") shaped();
    if (mode == "all" || mode == "unshaped") unshaped();
    // As fast as the machine moves the bytes, and with switches that take a second to write
    // their flash (a real one takes longer).
    if (mode == "all" || mode == "scale") {
        scale(0);
        scale(1000);
    }
    if (failures) std::printf("FAILED: %d upload(s)\n", failures);
    return failures ? 1 : 0;
}
