// Set Default on N simulated switches at once (default 50), all on distinct addresses spread
// over the two LANs of the test network, run end to end through the batch runner until every
// job shows "Done"; against the same command on one switch alone. Jobs for different addresses
// run in parallel, so N switches should take less than twice the time of one.
//
// Each scenario builds its own plant of N + 1 switches: the extra one is the lone switch, so
// every switch of the N-switch run must have counted exactly one Set Default. Two scenarios by
// default: answers as fast as the loopback allows, and every answer of every switch 200 ms late
// (a realistic switch), which makes the figures about parallelism rather than kernel speed.
//
// The dialog polls the runner every 100 ms; here tick() is polled every 10 ms (--poll-ms), so
// the end of a run is seen within 10 ms rather than 100 ms. Times are thus rounded up to the
// poll interval, which dominates the figures without answer delay.
//
// The simulator runs in this process and serves each command connection with a thread of its
// own; its idle threads are counted before the runs, and thread_census.h tells its threads
// from the client's during the N-switch run.
//
// Needs root. Exit status 1 when a job failed or a switch did not count its Set Default.
//   bench_set_default_plant [--count N] [--delay-ms D] [--poll-ms P] [--repeat R]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/net_text.h"
#include "lab/simulated_plant.h"
#include "platform/clock.h"
#include "platform/netns.h"
#include "protocol/batch_runner.h"
#include "thread_census.h"
#include "protocol/frames.h"

using namespace ksw;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int count = 50;
    std::vector<int> delaysMs{0, 200};
    int pollMs = 10;
    int repeats = 5;  // runs of the lone switch; their median counts
};

struct RunResult {
    double ms = 0;
    double firstTickMs = 0;  // pinning every path and starting every worker
    int failed = 0;  // jobs not "Done"
};

struct Scenario {
    int delayMs = 0;
    double setupSeconds = 0;
    int simulatorIdleThreads = 0;
    std::vector<double> oneMs;
    RunResult all;
    bench::ThreadPeaks peaks;
    int failures = 0;  // failed jobs and switches with a wrong Set Default count
    std::string error;
};

bool parseOptions(int argc, char** argv, Options& o) {
    bool delayGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--count") && value > 0 && value <= 250) o.count = value;
        else if (!std::strcmp(argv[i], "--poll-ms") && value > 0) o.pollMs = value;
        else if (!std::strcmp(argv[i], "--repeat") && value > 0) o.repeats = value;
        else if (!std::strcmp(argv[i], "--delay-ms") && value >= 0) {
            if (!delayGiven) o.delaysMs.clear();
            delayGiven = true;
            o.delaysMs.push_back(value);
        } else return false;
    }
    return argc % 2 == 1;
}

// Switch i on LAN i % 2, at .10, .11, ... of that LAN: every address distinct.
lab::Plan makePlan(int switches) {
    lab::Plan plan = lab::Plan::twoLans();
    for (int i = 0; i < switches; ++i) {
        const int lan = i % 2;
        const std::string ip = formatString(lan ? "198.51.100.%d" : "192.0.2.%d", 10 + i / 2);
        plan.addDevice(static_cast<size_t>(lan), lab::addr(ip.c_str()),
                       *parseMac(formatString("02:4B:53:02:%02X:%02X", i >> 8, i & 0xFF)));
    }
    return plan;
}

// One batch of Set Default jobs, from the first tick until the runner reports every job ended.
RunResult runSetDefault(const std::vector<DeviceRecord>& devices, int pollMs) {
    auto runner = BatchRunner::plainCommand(CMD_SET_DEFAULT, kernelDeviceContext());
    for (const DeviceRecord& d : devices) runner->addJob(d);
    RunResult result;
    const auto start = Clock::now();
    bool running = runner->tick();
    result.firstTickMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    while (running) {
        sleepMs(pollMs);
        running = runner->tick();
    }
    result.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    for (size_t i = 0; i < runner->jobCount(); ++i) {
        if (runner->progressText(i) != "Done") {
            std::fprintf(stderr, "job %s: %s\n", runner->macText(i).c_str(), runner->progressText(i).c_str());
            ++result.failed;
        }
    }
    return result;
}

int wrongSetDefaultCounts(Simulator& simulator, int count, int repeats) {
    int wrong = 0;
    for (int i = 0; i <= count; ++i) {
        const uint64_t expected = i < count ? 1 : static_cast<uint64_t>(repeats);
        const uint64_t seen = simulator.switchState(static_cast<size_t>(i)).setDefaults;
        if (seen != expected) {
            std::fprintf(stderr, "switch %d counted %llu Set Default, expected %llu\n", i,
                         static_cast<unsigned long long>(seen), static_cast<unsigned long long>(expected));
            ++wrong;
        }
    }
    return wrong;
}

void runInside(const Options& o, lab::SimulatedPlant& plant, Scenario& s) {
    ScopedNetns inside(plant.workstation());
    if (!inside.ok()) {
        s.error = "cannot enter the workstation namespace";
        return;
    }
    const std::vector<DeviceRecord> lone{plant.recordOf(static_cast<size_t>(o.count))};
    for (int r = 0; r < o.repeats; ++r) {
        const RunResult one = runSetDefault(lone, o.pollMs);
        s.oneMs.push_back(one.ms);
        s.failures += one.failed;
    }
    std::vector<DeviceRecord> all;
    for (int i = 0; i < o.count; ++i) all.push_back(plant.recordOf(static_cast<size_t>(i)));
    bench::ThreadWatcher watcher(bench::currentNetns(), 1);
    s.all = runSetDefault(all, o.pollMs);
    s.peaks = watcher.stop();
    s.failures += s.all.failed + wrongSetDefaultCounts(plant.simulator(), o.count, o.repeats);
}

Scenario runScenario(const Options& o, int delayMs) {
    Scenario s;
    s.delayMs = delayMs;
    const auto setupStart = Clock::now();
    const int before = bench::threadsNow();
    lab::SimulatedPlant plant(makePlan(o.count + 1), [delayMs](size_t, SimDeviceConfig& config) {
        config.faults.delayMs = delayMs;
    });
    if (!plant.ok()) {
        s.error = "plant: " + plant.error();
        return s;
    }
    s.simulatorIdleThreads = bench::threadsNow() - before;
    s.setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    runInside(o, plant, s);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void printTable(const Options& o, const std::vector<Scenario>& scenarios) {
    std::printf("Set Default through the batch runner: 1 switch alone (median of %d runs) and %d switches at once\n",
                o.repeats, o.count);
    std::printf("tick() polled every %d ms (the dialog's timer: 100 ms); times are rounded up to the poll\n\n", o.pollMs);
    std::printf("answer delay  one switch  %3d at once  (1st tick)  total/one  < 2x  | peak threads: process  client"
                "  simulator (idle)\n", o.count);
    for (const Scenario& s : scenarios) {
        const double one = median(s.oneMs);
        const double ratio = one > 0 ? s.all.ms / one : 0;
        std::printf("%9d ms  %7.1f ms  %8.1f ms  %7.1f ms  %9.2f  %4s  | %21d  %6d  %9d  (%d)\n", s.delayMs, one,
                    s.all.ms, s.all.firstTickMs, ratio, ratio < 2 ? "yes" : "NO", s.peaks.process, s.peaks.client,
                    s.peaks.other, s.simulatorIdleThreads);
    }
    std::printf("\nprocess: \"Threads:\" of /proc/self/status, the sampling thread included; client: the runner's\n"
                "workers and the polling thread; simulator: its serving threads plus one per open connection\n"
                "(idle: before any connection), both from listings taken while the thread count held still, so\n"
                "under fast churn (no answer delay) they are lower bounds; 1st tick: the runner pinning every path\n"
                "and starting every worker.\n");
    for (const Scenario& s : scenarios) {
        const auto [lo, hi] = std::minmax_element(s.oneMs.begin(), s.oneMs.end());
        std::printf("%d ms delay: one switch %.1f-%.1f ms over %zu runs; lab set-up %.1f s\n", s.delayMs, *lo, *hi,
                    s.oneMs.size(), s.setupSeconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--count N (1-250)] [--delay-ms D]... [--poll-ms P] [--repeat R]\n", argv[0]);
        return 2;
    }
    std::vector<Scenario> scenarios;
    int failures = 0;
    for (int delayMs : options.delaysMs) {
        scenarios.push_back(runScenario(options, delayMs));
        if (!scenarios.back().error.empty()) {
            std::fprintf(stderr, "%s\n", scenarios.back().error.c_str());
            return 1;
        }
        failures += scenarios.back().failures;
    }
    printTable(options, scenarios);
    if (failures > 0) std::printf("FAILED: %d job(s) failed or switch(es) miscounted\n", failures);
    return failures > 0 ? 1 : 0;
}
