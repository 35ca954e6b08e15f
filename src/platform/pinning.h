#pragma once
// Path pinning: a static ARP entry binding a device's address to its MAC on the interface
// where it answered, and a /32 host route through that interface when the device lies
// outside the interface's subnet. Done over rtnetlink; needs CAP_NET_ADMIN. Without it the
// four functions do nothing (the front ends say so once at start). Only KernelPathPinner
// (platform/path_pinner.h) calls them: the program pins through that seam.
//
// Addresses are IPv4 in network order.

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

}  // namespace ksw
