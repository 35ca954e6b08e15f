#pragma once
// The workstation's local IPv4 address table.

#include <cstdint>
#include <string>
#include <vector>

namespace ksw {

struct LocalAddress {
    uint32_t addr = 0;     // network order
    uint32_t netmask = 0;  // network order
    int interfaceIndex = 0;
    std::string interfaceName;
};

// Every IPv4 address of every interface that is up, sorted by address ascending (first octet
// most significant). Loopback is included; callers skip what they do not want.
std::vector<LocalAddress> localAddressTable();

// The row whose address equals addr, or nullptr.
const LocalAddress* findLocalAddress(const std::vector<LocalAddress>& table, uint32_t addr);

}  // namespace ksw
