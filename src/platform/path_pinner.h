#pragma once
// The one seam through which the program changes the workstation's neighbour and route
// tables. Every operation that needs a pinned path to a device takes a PathPinner (usually
// inside its DeviceContext) instead of calling the kernel functions itself, so that:
//   - the desktop program and kswcfg pin through the kernel (KernelPathPinner),
//   - runs without CAP_NET_ADMIN, and tests that need no kernel tables, pin nothing
//     (NoPathPinner),
//   - tests prove the order of pin and unpin calls of each flow (RecordingPathPinner).
//
// Addresses are IPv4 in network order; MACs are six bytes.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ksw {

class PathPinner {
public:
    virtual ~PathPinner() = default;
    // The four table changes, in the words the call order is specified in.
    virtual void addArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) = 0;
    virtual void removeArpEntries(uint32_t deviceAddr) = 0;
    virtual void addHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) = 0;
    virtual void removeHostRoutes(uint32_t deviceAddr) = 0;

    // The pair every flow uses: ARP entry first, then the host route; removed in the same order.
    void pin(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) {
        addArpEntry(interfaceAddr, mac, deviceAddr);
        addHostRoute(interfaceAddr, deviceAddr);
    }
    void unpin(uint32_t deviceAddr) {
        removeArpEntries(deviceAddr);
        removeHostRoutes(deviceAddr);
    }
};

// Over rtnetlink (platform/pinning.h); does nothing without CAP_NET_ADMIN. Every instance
// writes into the process's one ledger there: the removals take only what this process added
// and put back what it replaced, and removeEverythingPinned() at exit takes the rest (the
// batch and upgrade pins left in place, for instance).
class KernelPathPinner : public PathPinner {
public:
    void addArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) override;
    void removeArpEntries(uint32_t deviceAddr) override;
    void addHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) override;
    void removeHostRoutes(uint32_t deviceAddr) override;
};

// The process's kernel pinner, shared by every front end and worker of the process.
PathPinner& kernelPathPinner();

// Pins nothing.
class NoPathPinner : public PathPinner {
public:
    void addArpEntry(uint32_t, const uint8_t*, uint32_t) override {}
    void removeArpEntries(uint32_t) override {}
    void addHostRoute(uint32_t, uint32_t) override {}
    void removeHostRoutes(uint32_t) override {}
};

// Keeps every call, in order, for tests. Thread-safe.
class RecordingPathPinner : public PathPinner {
public:
    enum class Op { AddArp, RemoveArp, AddRoute, RemoveRoute };
    struct Call {
        Op op;
        uint32_t deviceAddr;
        uint32_t interfaceAddr;        // 0 for removals
        std::array<uint8_t, 6> mac{};  // AddArp only
        bool operator==(const Call&) const = default;
    };

    void addArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) override;
    void removeArpEntries(uint32_t deviceAddr) override;
    void addHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) override;
    void removeHostRoutes(uint32_t deviceAddr) override;

    std::vector<Call> calls() const;
    // The calls as short lines ("add-arp 10.0.0.5 00:60:E9:00:00:01 via 10.0.0.1",
    // "remove-arp 10.0.0.5", "add-route 10.0.0.5 via 10.0.0.1", "remove-route 10.0.0.5"),
    // which make readable test expectations.
    std::vector<std::string> lines() const;
    void clear();

private:
    void record(Call call);
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Pins a path on construction and unpins it on destruction: the pinning a single operation
// keeps for its duration.
class ScopedPin {
public:
    ScopedPin(PathPinner& pinner, uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr)
        : pinner_(pinner), deviceAddr_(deviceAddr) {
        pinner_.pin(interfaceAddr, mac, deviceAddr);
    }
    ~ScopedPin() { pinner_.unpin(deviceAddr_); }
    ScopedPin(const ScopedPin&) = delete;
    ScopedPin& operator=(const ScopedPin&) = delete;

private:
    PathPinner& pinner_;
    uint32_t deviceAddr_;
};

}  // namespace ksw
