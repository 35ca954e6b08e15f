#pragma once
// Runs a piece of code inside a named network namespace (/var/run/netns/<name>): the calling
// thread enters the namespace for the lifetime of the guard and returns to its own one after.
// Sockets keep the namespace they were created in, so the simulator creates each device's
// sockets inside that device's namespace and serves them all from one thread.

#include <string>

namespace ksw {

class ScopedNetns {
public:
    // An empty name stays in the current namespace.
    explicit ScopedNetns(const std::string& name);
    ~ScopedNetns();
    ScopedNetns(const ScopedNetns&) = delete;
    ScopedNetns& operator=(const ScopedNetns&) = delete;

    bool ok() const { return ok_; }

private:
    int original_ = -1;
    bool ok_ = true;
};

// Moves the calling thread into the namespace for good; false on failure.
bool enterNetns(const std::string& name);

}  // namespace ksw
