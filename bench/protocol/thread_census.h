#pragma once
// Counts the threads of this process while a run goes on, and tells the client's threads from
// the simulator's although both live in the same process: the client's workers are started
// by a thread that has entered the workstation's network namespace and inherit it, while the
// simulator's threads were started before that and stay in the namespace the program began
// in. So a thread's network namespace says whose it is.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

namespace ksw::bench {

// "Threads:" of /proc/self/status; -1 when it cannot be read.
int threadsNow();
// The network namespace the calling thread is in ("net:[4026531840]"); "" when unknown.
std::string currentNetns();

struct ThreadPeaks {
    int process = 0;  // "Threads:" as read, the watcher's own thread included
    int client = 0;   // threads in the client's namespace (the caller's and its workers)
    int other = 0;    // every other thread but the watcher (the simulator's)
};

// Samples from its own thread until stopped; the peaks are the highest values seen.
class ThreadWatcher {
public:
    ThreadWatcher(std::string clientNetns, int intervalMs);
    ~ThreadWatcher();
    ThreadWatcher(const ThreadWatcher&) = delete;
    ThreadWatcher& operator=(const ThreadWatcher&) = delete;

    ThreadPeaks stop();

private:
    void run();
    void sample();

    const std::string clientNetns_;
    const int intervalMs_;
    pid_t self_ = 0;
    ThreadPeaks peaks_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace ksw::bench
