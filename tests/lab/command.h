#pragma once
// Running the programs the test network is built with (iproute2) and the programs under test
// inside it. Every process started here is ended by its own PID, never by name.

#include <sys/types.h>

#include <string>
#include <vector>

namespace ksw::lab {

struct CommandResult {
    int exitCode = -1;  // -1 when it could not start, died by a signal or timed out
    bool timedOut = false;
    std::string out;
    std::string err;
    bool ok() const { return exitCode == 0; }
};

// Runs argv (argv[0] looked up on PATH), feeding it input on stdin; kills it after timeoutMs.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& input = {},
                         int timeoutMs = 60000);

// argv prefixed so that it runs inside the named network namespace (unchanged for "").
std::vector<std::string> inNetns(const std::string& netns, std::vector<std::string> argv);

// Runs the lines through one `ip -batch` inside the namespace ("" = the caller's namespace,
// only ever used for `netns add/del`). With force, later lines still run after a failing one.
CommandResult runIp(const std::string& netns, const std::vector<std::string>& lines, bool force = false);

// A long-running program (a simulator process, a front end under test) with its stdout and
// stderr captured in a temporary file. The destructor stops it if it still runs.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv inside the namespace ("" = the caller's). valid() is false on failure.
    static ChildProcess start(const std::vector<std::string>& argv, const std::string& netns = {});

    bool valid() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // Waits up to timeoutMs for it to end; its exit code, or -1 (still running, or a signal).
    int wait(int timeoutMs);
    // SIGTERM, then SIGKILL after graceMs; returns what wait() returns.
    int stop(int graceMs = 2000);
    // Everything it has written so far.
    std::string output() const;

private:
    void release();
    pid_t pid_ = -1;
    int status_ = -1;
    bool reaped_ = false;
    std::string logPath_;
};

}  // namespace ksw::lab
