#include "platform/pinning.h"

#include "common/format.h"
#include "platform/interfaces.h"
#include "platform/notifier.h"

#include <linux/capability.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <netlink/netlink.h>
#include <netlink/route/neighbour.h>
#include <netlink/route/route.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace ksw {

namespace {

// The signature of the host routes this program writes. RemoveHostRoutes deletes only routes
// that carry it, so a network route, the default route or an administrator's own route whose
// destination happens to equal a device address is never touched.
constexpr uint8_t kRouteProtocol = RTPROT_STATIC;  // "network management"
constexpr uint32_t kRouteMetric = 20;

struct SocketFree { void operator()(nl_sock* s) const { nl_socket_free(s); } };
struct CacheFree { void operator()(nl_cache* c) const { nl_cache_free(c); } };
struct AddrPut { void operator()(nl_addr* a) const { nl_addr_put(a); } };
struct NeighPut { void operator()(rtnl_neigh* n) const { rtnl_neigh_put(n); } };
struct RoutePut { void operator()(rtnl_route* r) const { rtnl_route_put(r); } };
struct MsgFree { void operator()(nl_msg* m) const { nlmsg_free(m); } };

using NlSocket = std::unique_ptr<nl_sock, SocketFree>;
using NlCache = std::unique_ptr<nl_cache, CacheFree>;
using NlAddr = std::unique_ptr<nl_addr, AddrPut>;
using NlMsg = std::unique_ptr<nl_msg, MsgFree>;

// The kernel's answer to the last request on a socket, as a positive errno (0 = success).
// libnl folds errno values into its own codes; the operator's message wants the real one.
int recordKernelError(sockaddr_nl*, nlmsgerr* error, void* arg) {
    *static_cast<int*>(arg) = -error->error;
    return NL_STOP;
}

// A route socket of the calling thread's network namespace. One per call: the functions are
// called from several threads without a lock, and each thread may sit in its own namespace.
struct RouteSocket {
    NlSocket sock{nl_socket_alloc()};
    int lastError = 0;

    bool open() {
        if (!sock || nl_connect(sock.get(), NETLINK_ROUTE) < 0) return false;
        nl_socket_modify_err_cb(sock.get(), NL_CB_CUSTOM, recordKernelError, &lastError);
        return true;
    }
    // Sends one request and waits for its acknowledgement; returns 0 or the errno.
    int transact(nl_msg* msg) {
        lastError = 0;
        if (nl_send_auto(sock.get(), msg) < 0) return EIO;
        int rc = nl_wait_for_ack(sock.get());
        if (lastError != 0) return lastError;
        return rc < 0 ? EIO : 0;
    }
};

NlAddr ipv4(uint32_t addr) { return NlAddr(nl_addr_build(AF_INET, &addr, sizeof addr)); }

uint32_t ipv4Of(nl_addr* addr) {
    uint32_t value = 0;
    if (addr && nl_addr_get_len(addr) == sizeof value) std::memcpy(&value, nl_addr_get_binary_addr(addr), sizeof value);
    return value;
}

template <typename T>
std::vector<T*> objectsOf(nl_cache* cache) {
    std::vector<T*> objects;
    for (nl_object* it = nl_cache_get_first(cache); it; it = nl_cache_get_next(it)) objects.push_back(reinterpret_cast<T*>(it));
    return objects;
}

bool isPinnedHostRoute(rtnl_route* route, uint32_t deviceAddr) {
    nl_addr* dst = rtnl_route_get_dst(route);
    return dst && nl_addr_get_prefixlen(dst) == 32 && ipv4Of(dst) == deviceAddr &&
           rtnl_route_get_table(route) == RT_TABLE_MAIN && rtnl_route_get_type(route) == RTN_UNICAST &&
           rtnl_route_get_protocol(route) == kRouteProtocol && rtnl_route_get_priority(route) == kRouteMetric;
}

// The /32 route through the interface: no gateway (the device is reached on the link
// itself), the interface address as source so the device answers to the address it knows.
std::unique_ptr<rtnl_route, RoutePut> buildHostRoute(const LocalAddress& row, uint32_t deviceAddr) {
    std::unique_ptr<rtnl_route, RoutePut> route(rtnl_route_alloc());
    NlAddr dst = ipv4(deviceAddr);
    NlAddr src = ipv4(row.addr);
    rtnl_nexthop* hop = rtnl_route_nh_alloc();
    if (!route || !dst || !src || !hop) {
        if (hop) rtnl_route_nh_free(hop);
        return nullptr;
    }
    nl_addr_set_prefixlen(dst.get(), 32);
    rtnl_route_set_family(route.get(), AF_INET);
    rtnl_route_set_dst(route.get(), dst.get());
    rtnl_route_set_pref_src(route.get(), src.get());
    rtnl_route_set_table(route.get(), RT_TABLE_MAIN);
    rtnl_route_set_type(route.get(), RTN_UNICAST);
    rtnl_route_set_scope(route.get(), RT_SCOPE_LINK);
    rtnl_route_set_protocol(route.get(), kRouteProtocol);
    rtnl_route_set_priority(route.get(), kRouteMetric);
    rtnl_route_nh_set_ifindex(hop, row.interfaceIndex);
    rtnl_route_add_nexthop(route.get(), hop);  // the route owns the hop from here
    return route;
}

// Sends the route as a replacement (NLM_F_CREATE cleared: fails with ENOENT when there is no
// route to replace) or as a creation.
int sendRoute(RouteSocket& rs, rtnl_route* route, bool replaceOnly) {
    nl_msg* raw = nullptr;
    if (rtnl_route_build_add_request(route, replaceOnly ? NLM_F_REPLACE : 0, &raw) < 0) return EINVAL;
    NlMsg msg(raw);
    if (replaceOnly) nlmsg_hdr(raw)->nlmsg_flags &= ~NLM_F_CREATE;
    return rs.transact(raw);
}

void pinRoute(RouteSocket& rs, const LocalAddress& row, uint32_t deviceAddr) {
    auto route = buildHostRoute(row, deviceAddr);
    if (!route) return;
    int error = sendRoute(rs, route.get(), true);
    if (error == 0) return;
    if (error == EOPNOTSUPP || error == EINVAL) {
        notifier().notify({MessageIcon::None, {}, "Set forward entry fail"});
        return;
    }
    sendRoute(rs, route.get(), false);  // result ignored: the operation runs either way
}

int addPermanentNeighbour(RouteSocket& rs, int ifindex, const uint8_t* mac, uint32_t deviceAddr) {
    std::unique_ptr<rtnl_neigh, NeighPut> neigh(rtnl_neigh_alloc());
    NlAddr dst = ipv4(deviceAddr);
    NlAddr lladdr(nl_addr_build(AF_LLC, mac, 6));
    if (!neigh || !dst || !lladdr) return ENOMEM;
    rtnl_neigh_set_family(neigh.get(), AF_INET);
    rtnl_neigh_set_ifindex(neigh.get(), ifindex);
    rtnl_neigh_set_dst(neigh.get(), dst.get());
    rtnl_neigh_set_lladdr(neigh.get(), lladdr.get());
    rtnl_neigh_set_state(neigh.get(), NUD_PERMANENT);
    nl_msg* raw = nullptr;
    if (rtnl_neigh_build_add_request(neigh.get(), NLM_F_CREATE | NLM_F_REPLACE, &raw) < 0) return EINVAL;
    NlMsg msg(raw);
    return rs.transact(raw);
}

void removeNeighbours(RouteSocket& rs, uint32_t deviceAddr) {
    nl_cache* raw = nullptr;
    if (rtnl_neigh_alloc_cache(rs.sock.get(), &raw) < 0) return;
    NlCache cache(raw);
    for (rtnl_neigh* neigh : objectsOf<rtnl_neigh>(raw)) {
        if (rtnl_neigh_get_family(neigh) == AF_INET && ipv4Of(rtnl_neigh_get_dst(neigh)) == deviceAddr)
            rtnl_neigh_delete(rs.sock.get(), neigh, 0);
    }
}

}  // namespace

bool pinningAvailable() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // pid 0: this thread
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective & CAP_TO_MASK(CAP_NET_ADMIN)) != 0;
}

const char* pinningUnavailableNotice() {
    if (pinningAvailable()) return "";
    return "This program runs without the CAP_NET_ADMIN capability: it cannot pin ARP entries and "
           "host routes, so devices outside this workstation's subnets may not be reachable.";
}

void AddArpEntry(uint32_t interfaceAddr, const uint8_t* mac, uint32_t deviceAddr) {
    if (deviceAddr == 0 || !mac || !pinningAvailable()) return;
    std::vector<LocalAddress> table = localAddressTable();
    if (table.empty()) {
        notifyError("SetIpNetEntry table not found.");
        return;
    }
    const LocalAddress* row = findLocalAddress(table, interfaceAddr);
    if (!row) return;  // the adapter went away since the search
    RouteSocket rs;
    if (!rs.open()) return;
    removeNeighbours(rs, deviceAddr);
    if (int error = addPermanentNeighbour(rs, row->interfaceIndex, mac, deviceAddr))
        notifyError(formatString("DoSetIpNetEntry fail: %d\n", error));
}

void RemoveArpEntries(uint32_t deviceAddr) {
    if (deviceAddr == 0 || !pinningAvailable()) return;
    RouteSocket rs;
    if (rs.open()) removeNeighbours(rs, deviceAddr);
}

void AddHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) {
    if (deviceAddr == 0 || !pinningAvailable()) return;
    std::vector<LocalAddress> table = localAddressTable();
    if (table.empty()) {
        notifyError("DoSetIpForwardEntry table not found.");
        return;
    }
    RouteSocket rs;
    if (!rs.open()) return;
    for (const LocalAddress& row : table) {
        if (row.addr != interfaceAddr) continue;
        if ((interfaceAddr & row.netmask) == (deviceAddr & row.netmask)) continue;  // on the link's subnet
        pinRoute(rs, row, deviceAddr);
    }
}

void RemoveHostRoutes(uint32_t deviceAddr) {
    if (deviceAddr == 0 || !pinningAvailable()) return;
    RouteSocket rs;
    nl_cache* raw = nullptr;
    if (!rs.open() || rtnl_route_alloc_cache(rs.sock.get(), AF_INET, 0, &raw) < 0) return;
    NlCache cache(raw);
    if (nl_cache_nitems(raw) == 0) {
        notifyError("DoDeleteIpForwardEntry table not found.");
        return;
    }
    for (rtnl_route* route : objectsOf<rtnl_route>(raw)) {
        if (isPinnedHostRoute(route, deviceAddr)) rtnl_route_delete(rs.sock.get(), route, 0);
    }
}

}  // namespace ksw
