#include "platform/exit_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <mutex>
#include <thread>

#include "platform/pinning.h"
#include "platform/safe_file.h"

namespace ksw {

namespace {

// The handler writes the signal's number into signalPipe; the watcher thread reads it and
// decides. Everything the handler touches is a lock-free atomic or a descriptor.
std::atomic<int> signalPipe[2] = {-1, -1};
std::atomic<int> stopPipe[2] = {-1, -1};  // written by the watcher for StopOnSignal::fd()
std::atomic<int> stopScopes{0};
std::atomic<int> lastSignal{0};
std::atomic<int> signalsSinceStop{0};

std::mutex guardMutex;
int guardDepth = 0;  // guards of either kind alive
pid_t watcherPid = 0;
struct sigaction oldInt {};
struct sigaction oldTerm {};

[[noreturn]] void endAsTheSignalSays(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void onSignal(int signal) {
    const int saved = errno;
    lastSignal.store(signal);
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = signalPipe[1].load();
    if (fd < 0 || ::write(fd, &byte, 1) != 1) {
        // No watcher to run the cleanup: at least the temporary files go.
        removeOpenTemporaryFiles();
        endAsTheSignalSays(signal);
    }
    errno = saved;
}

void watch(int readFd) {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(readFd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        const int signal = byte;
        if (stopScopes.load() > 0 && signalsSinceStop.fetch_add(1) == 0) {
            const int fd = stopPipe[1].load();
            if (fd >= 0) (void)!::write(fd, &byte, 1);
            continue;
        }
        cleanUpBeforeExit();
        endAsTheSignalSays(signal);
    }
}

bool makePipe(std::atomic<int> (&ends)[2]) {
    if (ends[0].load() >= 0) return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ends[0].store(fds[0]);
    ends[1].store(fds[1]);
    return true;
}

// Guard mutex held.
void enter() {
    if (guardDepth++ > 0) return;
    makePipe(stopPipe);
    // A process forked from one that had a watcher has none: it starts its own.
    if (watcherPid != ::getpid()) {
        signalPipe[0].store(-1);
        signalPipe[1].store(-1);
        if (makePipe(signalPipe)) {
            try {
                std::thread(watch, signalPipe[0].load()).detach();
                watcherPid = ::getpid();
            } catch (const std::system_error&) {
                signalPipe[1].store(-1);  // the handler then cleans what it safely can
            }
        }
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &oldInt);
    ::sigaction(SIGTERM, &action, &oldTerm);
}

void leave() {
    if (--guardDepth > 0) return;
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
}

}  // namespace

void cleanUpBeforeExit() {
    removeOpenTemporaryFiles();
    removeEverythingPinned(true);
}

CleanUpOnSignal::CleanUpOnSignal() {
    std::lock_guard lock(guardMutex);
    enter();
}

CleanUpOnSignal::~CleanUpOnSignal() {
    std::lock_guard lock(guardMutex);
    leave();
}

StopOnSignal::StopOnSignal() {
    std::lock_guard lock(guardMutex);
    enter();
    if (stopScopes.fetch_add(1) == 0) {
        signalsSinceStop.store(0);
        lastSignal.store(0);
        // Bytes of an earlier scope's signal are not this scope's.
        const int fd = stopPipe[0].load();
        unsigned char drain[16];
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        while (::read(fd, drain, sizeof drain) > 0) {
        }
        ::fcntl(fd, F_SETFL, flags);
    }
}

StopOnSignal::~StopOnSignal() {
    std::lock_guard lock(guardMutex);
    stopScopes.fetch_sub(1);
    leave();
}

bool StopOnSignal::requested() const { return signalsSinceStop.load() > 0; }
int StopOnSignal::signalNumber() const { return requested() ? lastSignal.load() : 0; }
int StopOnSignal::fd() const { return stopPipe[0].load(); }

}  // namespace ksw
