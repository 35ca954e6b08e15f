/*
 * Lists the up IPv4 addresses from getifaddrs, sorted by address, and finds a row by exact
 * address.
 */
#include "platform/interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace ksw {

std::vector<LocalAddress> localAddressTable() {
    std::vector<LocalAddress> table;
    ifaddrs* list = nullptr;
    // If getifaddrs fails, the result is an empty table.
    if (::getifaddrs(&list) != 0) return table;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        if (!(it->ifa_flags & IFF_UP)) continue;
        LocalAddress row;
        row.addr = reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
        // With no netmask reported, netmask stays 0.
        if (it->ifa_netmask) row.netmask = reinterpret_cast<sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr;
        // if_nametoindex returns 0 when it finds no index, so interfaceIndex is then 0.
        row.interfaceIndex = static_cast<int>(::if_nametoindex(it->ifa_name));
        row.interfaceName = it->ifa_name;
        table.push_back(std::move(row));
    }
    ::freeifaddrs(list);
    std::stable_sort(table.begin(), table.end(), [](const LocalAddress& a, const LocalAddress& b) {
        return ntohl(a.addr) < ntohl(b.addr);
    });
    return table;
}

const LocalAddress* findLocalAddress(const std::vector<LocalAddress>& table, uint32_t addr) {
    // Compares in network order and returns the first match.
    auto it = std::find_if(table.begin(), table.end(), [&](const LocalAddress& row) { return row.addr == addr; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace ksw
