#pragma once
// The kernel's own IPv4 neighbour and route tables of a namespace, read back through iproute2
// (`ip -json`), independently of the program's rtnetlink code, for tests to assert on.

#include "common/net_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ksw::lab {

struct NeighbourRow {
    uint32_t addr = 0;
    std::string dev;
    std::optional<MacAddress> mac;    // absent while unresolved
    std::vector<std::string> states;  // "PERMANENT", "REACHABLE", "STALE", ...
    bool permanent() const;
};

struct RouteRow {
    std::string type = "unicast";  // "unicast", "local", "broadcast", ...
    uint32_t dst = 0;              // 0 with prefixLength 0 for "default"
    int prefixLength = 32;
    std::string dev;
    std::string protocol;          // "kernel", "boot", "static", ...
    std::string scope;             // "global" when ip leaves it out, "link", "host"
    std::string table = "main";
    uint32_t prefsrc = 0;
    int metric = 0;
};

// Empty on failure (also when the namespace does not exist).
std::vector<NeighbourRow> kernelNeighbours(const std::string& netns);
// The routes of one table ("main", "local" or "all").
std::vector<RouteRow> kernelRoutes(const std::string& netns, const std::string& table = "main");

// The rows for one address.
std::vector<NeighbourRow> neighboursOf(const std::vector<NeighbourRow>& rows, uint32_t addr);
std::vector<RouteRow> routesTo(const std::vector<RouteRow>& rows, uint32_t dst, int prefixLength = 32);

}  // namespace ksw::lab
