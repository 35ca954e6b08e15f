/*
 * Implements the PathPinner variants: KernelPathPinner hands each call unchanged to the rtnetlink
 * pinning functions, and RecordingPathPinner stores each call under its mutex so tests can read
 * them back as Call values or as formatted lines.
 */
#include "platform/path_pinner.h"

#include <algorithm>

#include "common/net_text.h"
#include "platform/pinning.h"

namespace ksw {

void KernelPathPinner::addArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) {
    AddArpEntry(interfaceAddr, mac, deviceAddr);
}
void KernelPathPinner::removeArpEntries(uint32_t deviceAddr) { RemoveArpEntries(deviceAddr); }
void KernelPathPinner::addHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) {
    AddHostRoute(interfaceAddr, deviceAddr);
}
void KernelPathPinner::removeHostRoutes(uint32_t deviceAddr) { RemoveHostRoutes(deviceAddr); }

PathPinner& kernelPathPinner() {
    // A function-local static is built once on first use, so every caller in the process gets the
    // same pinner.
    static KernelPathPinner pinner;
    return pinner;
}

void RecordingPathPinner::record(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

void RecordingPathPinner::addArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) {
    // The aggregate fills op, deviceAddr and interfaceAddr in that order; mac starts zeroed and is
    // filled next.
    Call call{Op::AddArp, deviceAddr, interfaceAddr};
    // Reads exactly six bytes from mac, so the caller must pass a full six-byte address.
    std::copy_n(mac, call.mac.size(), call.mac.begin());
    record(call);
}
// Removals record interfaceAddr as 0 and keep the zeroed mac.
void RecordingPathPinner::removeArpEntries(uint32_t deviceAddr) { record({Op::RemoveArp, deviceAddr, 0}); }
void RecordingPathPinner::addHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) {
    record({Op::AddRoute, deviceAddr, interfaceAddr});
}
void RecordingPathPinner::removeHostRoutes(uint32_t deviceAddr) { record({Op::RemoveRoute, deviceAddr, 0}); }

std::vector<RecordingPathPinner::Call> RecordingPathPinner::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingPathPinner::lines() const {
    std::vector<std::string> out;
    // calls() returns a copy taken under the lock, so the formatting below runs without holding
    // the mutex.
    for (const Call& call : calls()) {
        const std::string device = formatIp(call.deviceAddr);
        switch (call.op) {
        case Op::AddArp:
            out.push_back("add-arp " + device + " " + formatMac(call.mac) + " via " + formatIp(call.interfaceAddr));
            break;
        case Op::RemoveArp: out.push_back("remove-arp " + device); break;
        case Op::AddRoute: out.push_back("add-route " + device + " via " + formatIp(call.interfaceAddr)); break;
        case Op::RemoveRoute: out.push_back("remove-route " + device); break;
        }
    }
    return out;
}

void RecordingPathPinner::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace ksw
