#include "sim/sim_main.h"

#include <csignal>
#include <ostream>
#include <string>

#include "sim/simulator.h"

namespace ksw {

namespace {

constexpr const char* kUsage = "usage: kswsim --plant FILE\n";

// The plant path from the arguments, or empty when they are not understood.
std::string plantArgument(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--plant") return argv[2];
    if (argc == 2 && std::string(argv[1]).starts_with("--plant=")) return argv[1] + 8;
    return {};
}

}  // namespace

int kswsimMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string path = plantArgument(argc, argv);
    if (path.empty()) {
        err << kUsage;
        return 2;
    }
    std::string error;
    auto plant = Simulator::loadPlant(path, &error);
    if (!plant) {
        err << "kswsim: bad plant file: " << error << "\n";
        return 2;
    }
    // Blocked before the serving thread starts, so that it inherits the mask and the signals
    // reach sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Simulator sim;
    if (!sim.addDevices(*plant, &error) || !sim.start()) {
        err << "kswsim: " << (error.empty() ? "cannot start the serving thread" : error) << "\n";
        return 1;
    }
    out << "kswsim: " << sim.deviceCount() << " devices ready" << std::endl;
    int signal = 0;
    sigwait(&signals, &signal);
    sim.stop();
    return 0;
}

}  // namespace ksw
