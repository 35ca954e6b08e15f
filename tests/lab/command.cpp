/*
 * Starts child processes with posix_spawnp and their standard streams redirected. A short command
 * gets stdin fed from a string, and its stdout and stderr are collected through pipes under a
 * deadline. A ChildProcess is long-running, and its output goes to a temporary file. runCommand
 * opens three close-on-exec pipes, spawns the child and closes the parent's copies of the child's
 * ends. pump then multiplexes the pipes with poll; if the deadline passes, the child is killed,
 * and in every case it is reaped. ChildProcess owns its PID and log file, reaps through
 * non-blocking waitpid, and stops with SIGTERM then SIGKILL.
 */
#include "lab/command.h"

#include "platform/clock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

// The caller's environment, passed unchanged to every spawned program.
extern char** environ;

namespace ksw::lab {

namespace {

// Both ends are close-on-exec, so a child keeps only the ends that dup2 puts on descriptors 0-2.
// The destructor closes whatever is still open.
struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeRead() { closeFd(read); }
    void closeWrite() { closeFd(write); }
    // Resetting to -1 makes a second close harmless and marks the end closed for pump's loop
    // condition and for poll.
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~Pipe() { closeRead(); closeWrite(); }
};

std::vector<char*> argvOf(const std::vector<std::string>& argv) {
    // The pointers point into argv's strings, so they are valid only while argv lives unchanged.
    // exec needs the trailing null.
    std::vector<char*> out;
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

pid_t spawn(const std::vector<std::string>& argv, int in, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the given descriptors become stdin, stdout and stderr, in that order.
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    std::vector<char*> args = argvOf(argv);
    // The empty check short-circuits before args[0] is used; both empty argv and a spawn failure
    // give -1.
    if (argv.empty() || posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// -1 for a child that did not exit normally, such as one killed by a signal.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Moves stdin text in and stdout/stderr text out until both outputs close or time runs out.
bool pump(Pipe& in, const std::string& input, Pipe& out, Pipe& err, CommandResult& result, int64_t deadline) {
    size_t written = 0;
    // With no input, stdin is closed at once, so the child reads end-of-file immediately.
    if (input.empty()) in.closeWrite();
    std::array<char, 4096> buffer;
    while (out.read >= 0 || err.read >= 0) {
        int64_t left = deadline - steadyMs();
        if (left <= 0) return false;
        // Closed ends are -1, and poll ignores negative descriptors, so finished pipes drop out
        // without rebuilding the array.
        pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        // EINTR just loops again. Any other poll error is reported as false, the same as a
        // time-out.
        if (::poll(fds, 3, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Pipe& p = i == 0 ? out : err;
            ssize_t n = ::read(p.read, buffer.data(), buffer.size());
            // End-of-file or a read error closes that output; the loop ends once both are closed.
            if (n <= 0) p.closeRead();
            else (i == 0 ? result.out : result.err).append(buffer.data(), static_cast<size_t>(n));
        }
        if (fds[2].revents) {
            // Partial writes advance written. A failed write (EPIPE once SIGPIPE is ignored) or
            // the last byte closes stdin.
            ssize_t n = ::write(in.write, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) in.closeWrite();
        }
    }
    return true;
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv, const std::string& input, int timeoutMs) {
    CommandResult result;
    Pipe in, out, err;
    // If a pipe cannot be opened, the default result is returned: exit code -1, nothing started.
    if (!in.open() || !out.open() || !err.open()) return result;
    pid_t pid = spawn(argv, in.read, out.write, err.write);
    // The parent's copies of the child's ends must be closed, or the output reads would never see
    // end-of-file after the child exits.
    in.closeRead();
    out.closeWrite();
    err.closeWrite();
    if (pid < 0) {
        result.err = "cannot start " + (argv.empty() ? std::string("(nothing)") : argv[0]);
        return result;
    }
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    // False means the deadline passed or poll failed; either way the child is killed.
    if (!pump(in, input, out, err, result, steadyMs() + timeoutMs)) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    // A blocking waitpid, retried on EINTR, reaps the child even after SIGKILL, so no zombie is
    // left.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A timed-out run reports -1 whatever the status says.
    result.exitCode = result.timedOut ? -1 : exitCodeOf(status);
    return result;
}

std::vector<std::string> inNetns(const std::string& netns, std::vector<std::string> argv) {
    if (netns.empty()) return argv;
    // For example, netns "n1" turns {"ping", ...} into {"ip", "netns", "exec", "n1", "ping", ...}.
    argv.insert(argv.begin(), {"ip", "netns", "exec", netns});
    return argv;
}

CommandResult runIp(const std::string& netns, const std::vector<std::string>& lines, bool force) {
    // The lines, each followed by a newline, go on stdin to `ip -batch -`. -n selects the
    // namespace, and runCommand's default time-out applies.
    std::vector<std::string> argv = {"ip"};
    if (!netns.empty()) argv.insert(argv.end(), {"-n", netns});
    if (force) argv.push_back("-force");
    argv.insert(argv.end(), {"-batch", "-"});
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    return runCommand(argv, input);
}

ChildProcess ChildProcess::start(const std::vector<std::string>& argv, const std::string& netns) {
    ChildProcess child;
    // mkostemp replaces the X's in this buffer. stdout and stderr both go to the one log file, and
    // stdin reads /dev/null.
    char path[] = "/tmp/kswlab-child-XXXXXX";
    int log = ::mkostemp(path, O_CLOEXEC);
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log >= 0 && null >= 0) {
        child.logPath_ = path;
        child.pid_ = spawn(inNetns(netns, argv), null, log, log);
    }
    // The parent's descriptors are closed; a spawned child keeps its own dup2'd copies. If the
    // spawn fails, logPath_ is still set, so release() unlinks the file.
    if (log >= 0) ::close(log);
    if (null >= 0) ::close(null);
    return child;
}

ChildProcess::~ChildProcess() { release(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this == &other) return *this;
    // Stops this object's own child and deletes its log first. The source is left with pid -1 and
    // no path, so its destructor does nothing.
    release();
    pid_ = other.pid_;
    status_ = other.status_;
    reaped_ = other.reaped_;
    logPath_ = std::move(other.logPath_);
    other.pid_ = -1;
    other.logPath_.clear();
    return *this;
}

void ChildProcess::release() {
    // Stops a child that is still running, then deletes the log.
    if (valid()) stop();
    if (!logPath_.empty()) ::unlink(logPath_.c_str());
    pid_ = -1;
    logPath_.clear();
}

bool ChildProcess::running() {
    if (!valid()) return false;
    // A zero-time wait reaps the child if it has already exited.
    wait(0);
    return !reaped_;
}

int ChildProcess::wait(int timeoutMs) {
    if (!valid()) return -1;
    int64_t deadline = steadyMs() + timeoutMs;
    // Polls waitpid without blocking every 10 ms until the deadline. A waitpid error other than
    // EINTR also counts as reaped. Once reaped, later calls return the stored code without calling
    // waitpid.
    while (!reaped_) {
        pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            reaped_ = true;
            break;
        }
        if (steadyMs() >= deadline) return -1;
        sleepMs(10);
    }
    return exitCodeOf(status_);
}

int ChildProcess::stop(int graceMs) {
    if (!valid()) return -1;
    if (!reaped_) ::kill(pid_, SIGTERM);
    int code = wait(graceMs);
    // If SIGTERM did not end it within graceMs, SIGKILL follows, with 5 s more to reap it.
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        code = wait(5000);
    }
    return code;
}

std::string ChildProcess::output() const {
    // Reads the whole file as it stands at the time of the call.
    std::ifstream file(logPath_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace ksw::lab
