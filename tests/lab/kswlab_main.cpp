// kswlab: a simulated plant in a test network of its own, for demos and hands-on checks.
//
//   kswlab --plant plant.json                 builds it, prints where things are, serves
//                                             until SIGINT/SIGTERM, then tears it down
//   kswlab --plant plant.json -- CMD ARGS...  runs CMD on the workstation, tears down, exits
//                                             with CMD's status
//
// The workstation sits on two LANs, 192.0.2.1/24 and 198.51.100.1/24. Each device of the plant
// file (src/sim/README.md) gets its own namespace with its MAC and address; the extra key
// "lan" (0 or 1, default 0) says which LAN it is plugged into. Needs root.

#include "lab/command.h"
#include "lab/lab.h"
#include "platform/clock.h"
#include "sim/simulator.h"

#include <arpa/inet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

using namespace ksw;
using nlohmann::json;

volatile sig_atomic_t gStopSignal = 0;
void onStopSignal(int signal) { gStopSignal = signal; }

int usage() {
    std::fprintf(stderr, "usage: kswlab --plant FILE [-- COMMAND [ARGS...]]\n");
    return 2;
}

int prefixOf(uint32_t netmask) {
    int bits = std::popcount(ntohl(netmask));
    return bits == 0 ? 24 : bits;
}

// The plant's devices and the LAN of each: "lan" is the lab's key, taken out before the
// simulator (which refuses keys it does not know) reads the rest.
bool loadPlant(const std::string& path, std::vector<SimDeviceConfig>& devices, std::vector<int>& lans) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    json plant = json::parse(text.str(), nullptr, false, true);
    if (!file || plant.is_discarded() || !plant.contains("devices") || !plant["devices"].is_array()) {
        std::fprintf(stderr, "kswlab: cannot read the plant file %s\n", path.c_str());
        return false;
    }
    for (json& device : plant["devices"]) {
        int lan = device.is_object() && device.contains("lan") && device["lan"].is_number_integer() ? device["lan"].get<int>() : 0;
        if (device.is_object()) device.erase("lan");
        lans.push_back(lan);
    }
    std::string error;
    auto configs = Simulator::loadPlant(plant.dump(), &error);
    if (!configs) std::fprintf(stderr, "kswlab: bad plant file: %s: %s\n", path.c_str(), error.c_str());
    if (configs) devices = *configs;
    return configs.has_value();
}

bool plugIn(lab::Lab& lab, Simulator& sim, std::vector<SimDeviceConfig>& devices, const std::vector<int>& lans) {
    for (size_t i = 0; i < devices.size(); ++i) {
        SimDeviceConfig& d = devices[i];
        std::optional<size_t> index = lans[i] >= 0 && static_cast<size_t>(lans[i]) < lab.lanCount()
            ? lab.addDevice(d.mac, {{static_cast<size_t>(lans[i]), d.ip, prefixOf(d.netmask)}})
            : std::nullopt;
        std::string error = index ? std::string() : lab.error();
        if (index) d.netns = lab.device(*index).netns;
        if (!index || !sim.addDevice(d, &error)) {
            std::fprintf(stderr, "kswlab: device %zu (lan %d): %s\n", i, lans[i], error.c_str());
            return false;
        }
    }
    return sim.start();
}

// Runs the command on the workstation with this terminal as its stdio; a stop signal that
// reaches kswlab alone is passed on to the command by its PID.
int runOnWorkstation(const lab::Lab& lab, const std::vector<std::string>& command) {
    std::vector<std::string> argv = lab::inNetns(lab.workstation(), command);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "kswlab: cannot run %s\n", command[0].c_str());
        return 1;
    }
    int status = 0;
    bool forwarded = false;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        if (gStopSignal && !forwarded) forwarded = ::kill(pid, SIGTERM) == 0;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void describe(const lab::Lab& lab) {
    std::fprintf(stderr, "kswlab: workstation namespace %s (lan0 %s, lan1 %s), %zu devices\n", lab.workstation().c_str(),
                 formatIp(lab.workstationAddr(0)).c_str(), formatIp(lab.workstationAddr(1)).c_str(), lab.devices().size());
    for (const lab::LabDevice& d : lab.devices())
        std::fprintf(stderr, "kswlab:   %s  %s  lan%zu  %s\n", formatMac(d.mac).c_str(), formatIp(d.addr).c_str(), d.lan,
                     d.netns.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string plantPath;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--plant" && i + 1 < argc) plantPath = argv[++i];
        else if (arg == "--") command.assign(argv + i + 1, argv + argc), i = argc;
        else return usage();
    }
    if (plantPath.empty() || (!command.empty() && command[0].empty())) return usage();
    if (std::string why = lab::unavailableReason(); !why.empty()) {
        std::fprintf(stderr, "kswlab: %s\n", why.c_str());
        return 1;
    }
    std::vector<SimDeviceConfig> devices;
    std::vector<int> lans;
    if (!loadPlant(plantPath, devices, lans)) return 2;

    // Handlers rather than blocking: the command must start with the default dispositions.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    lab::Lab lab(lab::Plan::twoLans());
    Simulator sim;
    if (!lab.ok()) {
        std::fprintf(stderr, "kswlab: %s\n", lab.error().c_str());
        return 1;
    }
    if (!plugIn(lab, sim, devices, lans)) return 1;
    describe(lab);
    if (!command.empty()) return runOnWorkstation(lab, command);
    std::fprintf(stderr, "kswlab: ready; run programs with: ip netns exec %s ...; stop with Ctrl-C\n",
                 lab.workstation().c_str());
    while (!gStopSignal) sleepMs(200);
    return 0;
}
