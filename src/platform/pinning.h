#pragma once
// Path pinning: a static ARP entry binding a device's address to its MAC on the interface
// where it answered, and a /32 host route through that interface when the device lies
// outside the interface's subnet. Done over rtnetlink; needs CAP_NET_ADMIN. Without it the
// four functions do nothing (the front ends say so once at start). Only KernelPathPinner
// (platform/path_pinner.h) calls them: the program pins through that seam.
//
// The process keeps a ledger of what it added: each neighbour entry and host route, and the
// operator's entry it took the place of (a permanent or no-ARP neighbour entry; a route with
// the same destination and metric). The removals take away only what this process added for
// the address, and only while the kernel still holds it as added; then they put back what it
// replaced. An entry the kernel had learned is not put back: the kernel learns it again.
// When the operator has already pinned the device's own MAC, nothing is added.
//
// Addresses are IPv4 in network order.

#include <cstddef>
#include <cstdint>

namespace ksw {

// True when this process may change the neighbour and route tables.
bool pinningAvailable();
// The operator's one-time notice when pinning is not available (empty when it is).
const char* pinningUnavailableNotice();

void AddArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr);
void RemoveArpEntries(uint32_t deviceAddr);
void AddHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr);
void RemoveHostRoutes(uint32_t deviceAddr);

// Undoes everything the ledger holds, in every network namespace it was added in. With
// pinNoMore the ledger closes: later additions do nothing (the program is ending, and a worker
// still running must not leave anything behind). Not for signal handlers.
void removeEverythingPinned(bool pinNoMore = false);
// What the ledger holds: neighbour entries plus host routes.
size_t pinnedEntryCount();

}  // namespace ksw
