/*
 * Switches the calling thread's network namespace, either permanently or for one guard's scope, by
 * name or by path.
 */
#include "platform/netns.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace ksw {

namespace {
std::string netnsPath(const std::string& name) {
    // A name without '/' is looked up under /var/run/netns; anything containing '/' is used as a
    // path.
    return name.find('/') == std::string::npos ? "/var/run/netns/" + name : name;
}
}  // namespace

bool enterNetns(const std::string& name) {
    int fd = ::open(netnsPath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

ScopedNetns::ScopedNetns(const std::string& name) {
    if (name.empty()) return;
    original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    // With an empty name, ok_ stays true and original_ stays -1.
    ok_ = original_ >= 0 && enterNetns(name);
}

ScopedNetns::~ScopedNetns() {
    // The return to the original namespace runs whenever it was opened, even if entering the new
    // one failed.
    if (original_ < 0) return;
    ::setns(original_, CLONE_NEWNET);
    ::close(original_);
}

}  // namespace ksw
