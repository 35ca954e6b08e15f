// The kswsim program as a process: ready line, answers, clean exit on SIGTERM, exit 2 on a
// bad plant.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "sim_test_support.h"

namespace ksw {
namespace {

using namespace simtest;

// kswsim started with its stdout and stderr on one pipe; killed by its PID if still running
// at the end of the test.
class Kswsim {
public:
    explicit Kswsim(const std::string& plantPath) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::string program = KSWSIM_PATH;
        char* argv[] = {program.data(), const_cast<char*>("--plant"),
                        const_cast<char*>(plantPath.c_str()), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Kswsim() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // Everything it printed until the first line end (or its end), within the time-out.
    std::string firstLine(int timeoutMs = 5000) {
        std::string text;
        int64_t end = steadyMs() + timeoutMs;
        char c;
        while (text.find('\n') == std::string::npos && steadyMs() < end) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) == 1 && ::read(out_, &c, 1) == 1) text += c;
            else if (p.revents & POLLHUP) break;
        }
        return text;
    }
    // The exit code, or -1 when it did not end within the time-out or died by a signal.
    int waitExit(int timeoutMs = 5000) {
        int status = 0;
        for (int64_t end = steadyMs() + timeoutMs; steadyMs() < end; sleepMs(5)) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::string writePlant(const std::string& name, const std::string& json) {
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    std::ofstream(path) << json;
    return path;
}

TEST(KswsimProcess, ServesUntilSigterm) {
    std::string plant = writePlant("kswsim_process_ok.json", R"({"devices": [
        {"modelId": "0x3508", "serialNo": 1, "mac": "02:00:00:00:00:01", "bind": "127.77.30.2"},
        {"modelId": "0x6008", "serialNo": 2, "mac": "02:00:00:00:00:02", "bind": "127.77.30.3"}
    ]})");
    Kswsim sim(plant);
    ASSERT_GT(sim.pid(), 0);
    EXPECT_EQ(sim.firstLine(), "kswsim: 2 devices ready\n");

    Client client("127.77.30.1");
    auto answer = client.exchange("127.77.30.3", request('I', 77));
    ASSERT_TRUE(answer);
    EXPECT_EQ(getLe16(answer->bytes, 10), 0x6008);
    EXPECT_EQ(client.ask("127.77.30.2", request(0x01, 78)).size(), 86u);

    ASSERT_EQ(::kill(sim.pid(), SIGTERM), 0);
    EXPECT_EQ(sim.waitExit(), 0);
    std::remove(plant.c_str());
}

TEST(KswsimProcess, BadPlantExitsWithTwoAndSaysWhy) {
    std::string plant = writePlant("kswsim_process_bad.json",
                                   R"({"devices": [{"modelId": 1, "mac": "nope"}]})");
    Kswsim sim(plant);
    ASSERT_GT(sim.pid(), 0);
    std::string line = sim.firstLine();
    EXPECT_NE(line.find("devices[0].mac"), std::string::npos) << line;
    EXPECT_EQ(sim.waitExit(), 2);
    std::remove(plant.c_str());
}

}  // namespace
}  // namespace ksw
