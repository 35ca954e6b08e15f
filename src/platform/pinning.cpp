#include "platform/pinning.h"

#include "common/format.h"
#include "platform/interfaces.h"
#include "platform/notifier.h"

#include <linux/capability.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <netlink/netlink.h>
#include <netlink/route/neighbour.h>
#include <netlink/route/route.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

namespace ksw {

namespace {

// The signature of the host routes this program writes. A route is removed only when the
// ledger below says this process added it and the table still holds it with this signature,
// so a network route, the default route or an administrator's own route whose destination
// happens to equal a device address is never touched.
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

// True when the route is in the table.
bool pinRoute(RouteSocket& rs, const LocalAddress& row, uint32_t deviceAddr) {
    auto route = buildHostRoute(row, deviceAddr);
    if (!route) return false;
    int error = sendRoute(rs, route.get(), true);
    if (error == 0) return true;
    if (error == EOPNOTSUPP || error == EINVAL) {
        notifier().notify({MessageIcon::None, {}, "Set forward entry fail"});
        return false;
    }
    return sendRoute(rs, route.get(), false) == 0;  // the operation runs either way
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

// ---- The ledger -----------------------------------------------------------------------------
//
// Every neighbour entry and host route this process adds is written down, with the entry it
// replaced when that was the operator's own (a permanent or no-ARP neighbour entry, any route
// with the same key). Removal takes only what is written down, and only while the kernel
// still holds exactly what was added; then the replaced entry is put back, unless something
// else has taken its place meanwhile. Learned (dynamic) neighbour entries are not put back:
// they are the kernel's cache, and it learns them again on the next packet.
//
// Entries are kept per network namespace (threads may work in different ones). The ledger
// knows how to enter each namespace it has entries in, for the cleanup at exit: by its name
// under /var/run/netns when it has one (a namespace deleted meanwhile took its entries with
// it), else by a descriptor it holds while it has entries there.

struct ObjectPut { void operator()(nl_object* o) const { nl_object_put(o); } };
using NlObject = std::unique_ptr<nl_object, ObjectPut>;

struct NetnsId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const NetnsId&) const = default;
};

NetnsId currentNetns() {
    struct stat st {};
    if (::stat("/proc/thread-self/ns/net", &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

// The name under /var/run/netns of the namespace, or "" when it has none.
std::string namedNetns(NetnsId ns) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/var/run/netns", ec)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0 && NetnsId{st.st_dev, st.st_ino} == ns) return entry.path();
    }
    return {};
}

struct NamespaceRef {
    NetnsId id;
    std::string path;  // or
    int fd = -1;

    // A descriptor to enter it with (-1 when it is gone), and whether the caller closes it.
    int open() const {
        if (fd >= 0) return fd;
        const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (opened >= 0 && (::fstat(opened, &st) != 0 || !(NetnsId{st.st_dev, st.st_ino} == id))) {
            ::close(opened);  // the name now belongs to another namespace
            return -1;
        }
        return opened;
    }
};

struct NeighbourPin {
    NetnsId ns;
    uint32_t addr;
    int ifindex;
    std::array<uint8_t, 6> mac;
    NlObject replaced;  // the operator's entry that ours took the place of
};

struct RoutePin {
    NetnsId ns;
    uint32_t addr;
    int ifindex;
    uint32_t prefsrc;
    NlObject replaced;  // the route with the same key that ours took the place of
};

struct Ledger {
    std::mutex mutex;  // held over every change of the tables, so the ledger matches them
    std::vector<NeighbourPin> neighbours;
    std::vector<RoutePin> routes;
    std::vector<NamespaceRef> namespaces;
    bool closed = false;  // after the cleanup at exit

    // For the calling thread's namespace.
    void keepNamespace(NetnsId ns) {
        for (const NamespaceRef& known : namespaces) if (known.id == ns) return;
        NamespaceRef ref{ns, namedNetns(ns), -1};
        if (ref.path.empty()) ref.fd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        namespaces.push_back(std::move(ref));
    }
    void dropUnusedNamespaces() {
        std::erase_if(namespaces, [&](const NamespaceRef& ref) {
            const auto inUse = [&](const auto& pin) { return pin.ns == ref.id; };
            if (std::any_of(neighbours.begin(), neighbours.end(), inUse) || std::any_of(routes.begin(), routes.end(), inUse))
                return false;
            if (ref.fd >= 0) ::close(ref.fd);
            return true;
        });
    }
};

Ledger& ledger() {
    static Ledger* instance = new Ledger;  // never destroyed: threads may pin until the very end
    return *instance;
}

NlCache neighbourCache(RouteSocket& rs) {
    nl_cache* raw = nullptr;
    if (rtnl_neigh_alloc_cache(rs.sock.get(), &raw) < 0) return nullptr;
    return NlCache(raw);
}

NlCache routeCache(RouteSocket& rs) {
    nl_cache* raw = nullptr;
    if (rtnl_route_alloc_cache(rs.sock.get(), AF_INET, 0, &raw) < 0) return nullptr;
    return NlCache(raw);
}

rtnl_neigh* findNeighbour(nl_cache* cache, int ifindex, uint32_t addr) {
    if (!cache) return nullptr;
    for (rtnl_neigh* neigh : objectsOf<rtnl_neigh>(cache)) {
        if (rtnl_neigh_get_family(neigh) == AF_INET && rtnl_neigh_get_ifindex(neigh) == ifindex &&
            ipv4Of(rtnl_neigh_get_dst(neigh)) == addr)
            return neigh;
    }
    return nullptr;
}

bool hasMac(rtnl_neigh* neigh, const std::array<uint8_t, 6>& mac) {
    nl_addr* lladdr = rtnl_neigh_get_lladdr(neigh);
    return lladdr && nl_addr_get_len(lladdr) == 6 && std::memcmp(nl_addr_get_binary_addr(lladdr), mac.data(), 6) == 0;
}

// An entry somebody set on purpose, as opposed to one the kernel learned.
bool isOperatorEntry(rtnl_neigh* neigh) { return (rtnl_neigh_get_state(neigh) & (NUD_PERMANENT | NUD_NOARP)) != 0; }

// Our entry out, the replaced one back (only into an empty place).
void undoNeighbour(RouteSocket& rs, nl_cache* cache, const NeighbourPin& pin) {
    rtnl_neigh* now = findNeighbour(cache, pin.ifindex, pin.addr);
    if (now) {
        const bool ours = (rtnl_neigh_get_state(now) & NUD_PERMANENT) && hasMac(now, pin.mac);
        if (!ours) return;  // changed by somebody else since: theirs now
        rtnl_neigh_delete(rs.sock.get(), now, 0);
    }
    if (pin.replaced) rtnl_neigh_add(rs.sock.get(), reinterpret_cast<rtnl_neigh*>(pin.replaced.get()), NLM_F_CREATE | NLM_F_EXCL);
}

// The route an added host route would replace: same destination, table and metric.
rtnl_route* findRouteKey(nl_cache* cache, uint32_t addr) {
    if (!cache) return nullptr;
    for (rtnl_route* route : objectsOf<rtnl_route>(cache)) {
        nl_addr* dst = rtnl_route_get_dst(route);
        if (dst && nl_addr_get_prefixlen(dst) == 32 && ipv4Of(dst) == addr && rtnl_route_get_table(route) == RT_TABLE_MAIN &&
            rtnl_route_get_priority(route) == kRouteMetric && rtnl_route_get_tos(route) == 0)
            return route;
    }
    return nullptr;
}

bool isOurRoute(rtnl_route* route, const RoutePin& pin) {
    if (!isPinnedHostRoute(route, pin.addr) || rtnl_route_get_nnexthops(route) != 1) return false;
    rtnl_nexthop* hop = rtnl_route_nexthop_n(route, 0);
    return hop && rtnl_route_nh_get_ifindex(hop) == pin.ifindex && !rtnl_route_nh_get_gateway(hop) &&
           ipv4Of(rtnl_route_get_pref_src(route)) == pin.prefsrc;
}

void undoRoute(RouteSocket& rs, nl_cache* cache, const RoutePin& pin) {
    rtnl_route* now = findRouteKey(cache, pin.addr);
    if (now) {
        if (!isOurRoute(now, pin)) return;
        rtnl_route_delete(rs.sock.get(), now, 0);
    }
    if (pin.replaced) rtnl_route_add(rs.sock.get(), reinterpret_cast<rtnl_route*>(pin.replaced.get()), NLM_F_CREATE | NLM_F_EXCL);
}

NlObject cloneOf(void* object) { return NlObject(nl_object_clone(static_cast<nl_object*>(object))); }

// Everything of one namespace (the calling thread's) undone and forgotten. Ledger locked.
void undoNamespace(Ledger& book, NetnsId ns) {
    RouteSocket rs;
    if (!rs.open()) return;
    const auto inNs = [&](const auto& pin) { return pin.ns == ns; };
    if (std::any_of(book.neighbours.begin(), book.neighbours.end(), inNs)) {
        NlCache cache = neighbourCache(rs);
        for (const NeighbourPin& pin : book.neighbours)
            if (pin.ns == ns) undoNeighbour(rs, cache.get(), pin);
    }
    if (std::any_of(book.routes.begin(), book.routes.end(), inNs)) {
        NlCache cache = routeCache(rs);
        for (const RoutePin& pin : book.routes)
            if (pin.ns == ns) undoRoute(rs, cache.get(), pin);
    }
    std::erase_if(book.neighbours, inNs);
    std::erase_if(book.routes, inNs);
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
    Ledger& book = ledger();
    std::lock_guard lock(book.mutex);
    if (book.closed) return;
    RouteSocket rs;
    if (!rs.open()) return;
    const NetnsId ns = currentNetns();
    std::array<uint8_t, 6> newMac{};
    std::copy_n(mac, 6, newMac.begin());
    NlCache cache = neighbourCache(rs);

    // Our own entries for the address on other interfaces give way (the device moved).
    const auto elsewhere = [&](const NeighbourPin& pin) {
        return pin.ns == ns && pin.addr == deviceAddr && pin.ifindex != row->interfaceIndex;
    };
    for (const NeighbourPin& pin : book.neighbours)
        if (elsewhere(pin)) undoNeighbour(rs, cache.get(), pin);
    std::erase_if(book.neighbours, elsewhere);

    auto mine = std::find_if(book.neighbours.begin(), book.neighbours.end(), [&](const NeighbourPin& pin) {
        return pin.ns == ns && pin.addr == deviceAddr && pin.ifindex == row->interfaceIndex;
    });
    NlObject replaced;
    rtnl_neigh* existing = findNeighbour(cache.get(), row->interfaceIndex, deviceAddr);
    if (existing && isOperatorEntry(existing)) {
        const bool permanent = (rtnl_neigh_get_state(existing) & NUD_PERMANENT) != 0;
        if (mine == book.neighbours.end()) {
            // The operator has pinned this very MAC already: nothing to add, nothing to undo.
            if (permanent && hasMac(existing, newMac)) return;
            replaced = cloneOf(existing);
        } else if (!(permanent && hasMac(existing, mine->mac))) {
            replaced = cloneOf(existing);  // the operator set a new entry while ours was there
        }
    }
    if (int error = addPermanentNeighbour(rs, row->interfaceIndex, mac, deviceAddr)) {
        notifyError(formatString("DoSetIpNetEntry fail: %d\n", error));
        return;
    }
    if (mine != book.neighbours.end()) {
        mine->mac = newMac;
        if (replaced) mine->replaced = std::move(replaced);
        return;
    }
    book.keepNamespace(ns);
    book.neighbours.push_back({ns, deviceAddr, row->interfaceIndex, newMac, std::move(replaced)});
}

void RemoveArpEntries(uint32_t deviceAddr) {
    if (deviceAddr == 0 || !pinningAvailable()) return;
    Ledger& book = ledger();
    std::lock_guard lock(book.mutex);
    const NetnsId ns = currentNetns();
    const auto ofAddr = [&](const NeighbourPin& pin) { return pin.ns == ns && pin.addr == deviceAddr; };
    if (std::none_of(book.neighbours.begin(), book.neighbours.end(), ofAddr)) return;
    RouteSocket rs;
    if (!rs.open()) return;
    NlCache cache = neighbourCache(rs);
    for (const NeighbourPin& pin : book.neighbours)
        if (ofAddr(pin)) undoNeighbour(rs, cache.get(), pin);
    std::erase_if(book.neighbours, ofAddr);
    book.dropUnusedNamespaces();
}

void AddHostRoute(uint32_t interfaceAddr, uint32_t deviceAddr) {
    if (deviceAddr == 0 || !pinningAvailable()) return;
    std::vector<LocalAddress> table = localAddressTable();
    if (table.empty()) {
        notifyError("DoSetIpForwardEntry table not found.");
        return;
    }
    Ledger& book = ledger();
    std::lock_guard lock(book.mutex);
    if (book.closed) return;
    RouteSocket rs;
    if (!rs.open()) return;
    const NetnsId ns = currentNetns();
    for (const LocalAddress& row : table) {
        if (row.addr != interfaceAddr) continue;
        if ((interfaceAddr & row.netmask) == (deviceAddr & row.netmask)) continue;  // on the link's subnet
        auto mine = std::find_if(book.routes.begin(), book.routes.end(),
                                 [&](const RoutePin& pin) { return pin.ns == ns && pin.addr == deviceAddr; });
        NlObject replaced;
        if (mine == book.routes.end()) {
            NlCache cache = routeCache(rs);
            if (rtnl_route* existing = findRouteKey(cache.get(), deviceAddr)) replaced = cloneOf(existing);
        }
        if (!pinRoute(rs, row, deviceAddr)) continue;
        if (mine != book.routes.end()) {
            mine->ifindex = row.interfaceIndex;
            mine->prefsrc = row.addr;
            continue;
        }
        book.keepNamespace(ns);
        book.routes.push_back({ns, deviceAddr, row.interfaceIndex, row.addr, std::move(replaced)});
    }
}

void RemoveHostRoutes(uint32_t deviceAddr) {
    if (deviceAddr == 0 || !pinningAvailable()) return;
    Ledger& book = ledger();
    std::lock_guard lock(book.mutex);
    RouteSocket rs;
    if (!rs.open()) return;
    NlCache cache = routeCache(rs);
    if (!cache) return;
    if (nl_cache_nitems(cache.get()) == 0) {
        notifyError("DoDeleteIpForwardEntry table not found.");
        return;
    }
    const NetnsId ns = currentNetns();
    const auto ofAddr = [&](const RoutePin& pin) { return pin.ns == ns && pin.addr == deviceAddr; };
    for (const RoutePin& pin : book.routes)
        if (ofAddr(pin)) undoRoute(rs, cache.get(), pin);
    std::erase_if(book.routes, ofAddr);
    book.dropUnusedNamespaces();
}

void removeEverythingPinned(bool pinNoMore) {
    Ledger& book = ledger();
    std::lock_guard lock(book.mutex);
    book.closed = book.closed || pinNoMore;
    const NetnsId here = currentNetns();
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    for (const NamespaceRef& ref : book.namespaces) {
        if (ref.id == here) {
            undoNamespace(book, ref.id);
            continue;
        }
        const int fd = ref.open();
        if (fd >= 0 && home >= 0 && ::setns(fd, CLONE_NEWNET) == 0) {
            undoNamespace(book, ref.id);
            ::setns(home, CLONE_NEWNET);
        }
        if (fd >= 0 && fd != ref.fd) ::close(fd);
    }
    // Entries of a namespace that is gone went with it.
    const auto gone = [&](const auto& pin) { return !(pin.ns == here); };
    if (home >= 0) {
        std::erase_if(book.neighbours, gone);
        std::erase_if(book.routes, gone);
    }
    if (home >= 0) ::close(home);
    book.dropUnusedNamespaces();
}

size_t pinnedEntryCount() {
    Ledger& book = ledger();
    std::lock_guard lock(book.mutex);
    return book.neighbours.size() + book.routes.size();
}

}  // namespace ksw
