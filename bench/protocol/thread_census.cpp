#include "thread_census.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

namespace ksw::bench {

namespace {

std::string linkTarget(const std::string& path) {
    char buffer[128];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int threadsNow() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    int threads = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Threads:", 8) == 0) {
            threads = std::atoi(line + 8);
            break;
        }
    }
    std::fclose(f);
    return threads;
}

std::string currentNetns() { return linkTarget("/proc/thread-self/ns/net"); }

ThreadWatcher::ThreadWatcher(std::string clientNetns, int intervalMs)
    : clientNetns_(std::move(clientNetns)), intervalMs_(intervalMs) {
    thread_ = std::thread([this] { run(); });
}

ThreadWatcher::~ThreadWatcher() { stop(); }

ThreadPeaks ThreadWatcher::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    return peaks_;
}

void ThreadWatcher::run() {
    self_ = ::gettid();
    while (!stopping_) {
        sample();
        sleepMs(intervalMs_);
    }
    sample();
}

void ThreadWatcher::sample() {
    const int before = threadsNow();
    peaks_.process = std::max(peaks_.process, before);
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return;
    int client = 0;
    int other = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid <= 0 || tid == self_) continue;
        // A thread that ended between the listing and this look has no namespace link left.
        const std::string ns = linkTarget(std::string("/proc/self/task/") + entry->d_name + "/ns/net");
        if (ns.empty()) continue;
        (ns == clientNetns_ ? client : other) += 1;
    }
    ::closedir(tasks);
    // The listing is no snapshot: threads that end and others that start while it goes on may
    // all be counted. Only a listing during which the number stayed put and matches it counts.
    const int after = threadsNow();
    if (before != after || client + other + 1 != after) return;
    peaks_.client = std::max(peaks_.client, client);
    peaks_.other = std::max(peaks_.other, other);
}

}  // namespace ksw::bench
