// SIGINT and SIGTERM in a forked child: the first asks the work to stop while a StopOnSignal
// lives, a second one (or any under CleanUpOnSignal alone) ends the process as the signal says,
// after removing the temporary files still open.

#include "platform/exit_cleanup.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/safe_file.h"

namespace ksw {
namespace {

// Runs body in a child; returns its wait status.
template <typename Body>
int inChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

bool readableWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

TEST(ExitCleanup, FirstSignalAsksToStopAndASecondEndsTheProgram) {
    const int status = inChild([] {
        CleanUpOnSignal outer;
        StopOnSignal stop;
        if (stop.requested() || readableWithin(stop.fd(), 0)) return 10;
        ::kill(::getpid(), SIGTERM);
        if (!readableWithin(stop.fd(), 2000)) return 11;
        if (!stop.requested() || stop.signalNumber() != SIGTERM) return 12;
        ::kill(::getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return 13;  // still alive
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

TEST(ExitCleanup, SignalRemovesTheOpenTemporaryFileAndEndsTheProgram) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("exit-cleanup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const int status = inChild([&] {
        CleanUpOnSignal signals;
        SafeFile file;
        if (!file.create(dir / "out.txt", 0600) || !file.write(std::string_view("partial"))) return 10;
        ::kill(::getpid(), SIGINT);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return 11;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

// Once the outermost guard has ended, the handlers set before it are back.
TEST(ExitCleanup, EarlierHandlersComeBack) {
    const int status = inChild([] {
        ::signal(SIGTERM, SIG_IGN);
        { StopOnSignal stop; }
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        return now.sa_handler == SIG_IGN ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace ksw
