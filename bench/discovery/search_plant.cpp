// One broadcast search over a plant of N simulated switches (default 200), each in its own
// namespace with its own MAC and address, on the two LANs of the test network. Prints the
// time to the last device found, the time to the end of the search and the peak memory.
// Needs root. Usage: bench_search_plant [N]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/format.h"
#include "common/net_text.h"
#include "discovery/search_session.h"
#include "lab/lab.h"
#include "platform/netns.h"
#include "sim/simulator.h"

using namespace ksw;

// Runs one search from the workstation namespace and exits with status 0 only if every simulated
// device is in the table and every row reached "Finish".
int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    using Clock = std::chrono::steady_clock;
    auto setupStart = Clock::now();
    lab::Plan plan = lab::Plan::twoLans();
    for (int i = 0; i < count; ++i) {
        const int lan = i % 2;
        const std::string ip = formatString(lan ? "198.51.100.%d" : "192.0.2.%d", 10 + i / 2);
        plan.addDevice(static_cast<size_t>(lan), lab::addr(ip.c_str()),
                       *parseMac(formatString("02:4B:53:01:%02X:%02X", i >> 8, i & 0xFF)));
    }
    lab::Lab lab(plan);
    if (!lab.ok()) {
        std::fprintf(stderr, "lab: %s\n", lab.error().c_str());
        return 1;
    }
    Simulator simulator;
    for (int i = 0; i < count; ++i) {
        // The config takes its MAC, address and namespace from the lab device, so the switch it
        // simulates answers inside that namespace.
        const lab::LabDevice& device = lab.device(static_cast<size_t>(i));
        SimDeviceConfig config;
        config.modelId = 0x3508;
        config.serialNo = static_cast<uint16_t>(i);
        config.mac = device.mac;
        config.ip = device.addr;
        config.name = formatString("switch-%03d", i);
        config.netns = device.netns;
        std::string error;
        if (!simulator.addDevice(config, &error)) {
            std::fprintf(stderr, "device %d: %s\n", i, error.c_str());
            return 1;
        }
    }
    simulator.start();
    // Set-up time covers building the lab and starting the simulator, kept apart from the search
    // timing.
    double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();

    DeviceTable table;
    // Stays in effect to the end of main, so the session's sockets live in the workstation
    // namespace.
    ScopedNetns inside(lab.workstation());
    SearchSession session(table, {}, kernelPathPinner());
    auto start = Clock::now();
    double lastFoundMs = 0;
    size_t seen = 0;
    // Each time runToEnd calls this, the time is taken again only if the table grew. That makes
    // lastFoundMs the time of the last new device, not of the last call.
    session.runToEnd([&] {
        if (table.size() > seen) {
            seen = table.size();
            lastFoundMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    });
    double endMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    size_t finished = 0;
    // Counts the rows whose information exchange ended with "Finish".
    for (const auto& row : session.rows()) finished += row.progress == "Finish";
    rusage usage{};
    // ru_maxrss gives the peak resident size of the whole process, simulator included.
    getrusage(RUSAGE_SELF, &usage);

    std::printf("devices simulated      %d (lab set-up %.1f s)\n", count, setupSeconds);
    std::printf("devices found          %zu (each once: %s)\n", table.size(), table.size() == static_cast<size_t>(count) ? "yes" : "NO");
    std::printf("information answered   %zu\n", finished);
    std::printf("last device found at   %.0f ms\n", lastFoundMs);
    std::printf("search ended at        %.0f ms (quiet period 5000 ms)\n", endMs);
    std::printf("peak memory            %ld KiB\n", usage.ru_maxrss);
    return table.size() == static_cast<size_t>(count) && finished == table.size() ? 0 : 1;
}
