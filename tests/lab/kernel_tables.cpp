/*
 * Reads a namespace's IPv4 neighbour and route tables by running `ip -json -4` and turning each
 * JSON object into a NeighbourRow or RouteRow. Fields that ip leaves out get fixed defaults. A
 * command that does not exit 0, unparsable output or a non-array all yield an empty list, so
 * callers cannot tell an empty table from a failure. neighboursOf and routesTo then filter the
 * rows by exact address.
 */
#include "lab/kernel_tables.h"

#include "lab/command.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ksw::lab {

namespace {

using nlohmann::json;

json ipJson(const std::string& netns, std::vector<std::string> args) {
    std::vector<std::string> argv = {"ip", "-json", "-4"};
    // -n must come before the subcommand, so it is inserted ahead of args.
    if (!netns.empty()) argv.insert(argv.end(), {"-n", netns});
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult result = runCommand(argv, {}, 20000);
    if (!result.ok()) return json::array();
    // Parsing without exceptions gives a discarded value on bad text; that is not an array, so it
    // becomes empty.
    json parsed = json::parse(result.out, nullptr, false);
    return parsed.is_array() ? parsed : json::array();
}

std::string text(const json& object, const char* key, const std::string& fallback = {}) {
    auto it = object.find(key);
    // Returns the fallback when the key is missing or its value is not a string.
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// An empty or unparsable address becomes 0, the same as a default route's destination.
uint32_t address(const std::string& dotted) { return parseIp(dotted).value_or(0); }

// "203.0.113.7", "192.0.2.0/24" or "default".
void parseDestination(const std::string& dst, RouteRow& row) {
    if (dst == "default") {
        row.dst = 0;
        row.prefixLength = 0;
        return;
    }
    size_t slash = dst.find('/');
    row.dst = address(dst.substr(0, slash));
    row.prefixLength = slash == std::string::npos ? 32 : std::stoi(dst.substr(slash + 1));
}

}  // namespace

bool NeighbourRow::permanent() const {
    return std::find(states.begin(), states.end(), "PERMANENT") != states.end();
}

std::vector<NeighbourRow> kernelNeighbours(const std::string& netns) {
    std::vector<NeighbourRow> rows;
    for (const json& entry : ipJson(netns, {"neigh", "show"})) {
        NeighbourRow row;
        row.addr = address(text(entry, "dst"));
        row.dev = text(entry, "dev");
        if (auto mac = parseMac(text(entry, "lladdr"))) row.mac = *mac;
        if (auto it = entry.find("state"); it != entry.end() && it->is_array()) {
            // ip lists a neighbour's states as an array; each state is kept in order.
            for (const json& state : *it) row.states.push_back(state.get<std::string>());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RouteRow> kernelRoutes(const std::string& netns, const std::string& table) {
    std::vector<RouteRow> rows;
    for (const json& entry : ipJson(netns, {"route", "show", "table", table})) {
        RouteRow row;
        // These fall back to "unicast", "boot", "global" and "main" when ip omits them.
        row.type = text(entry, "type", "unicast");
        parseDestination(text(entry, "dst"), row);
        row.dev = text(entry, "dev");
        row.protocol = text(entry, "protocol", "boot");
        row.scope = text(entry, "scope", "global");
        row.table = text(entry, "table", "main");
        row.prefsrc = address(text(entry, "prefsrc"));
        // The metric is set only when it is a number; otherwise it stays 0.
        if (auto it = entry.find("metric"); it != entry.end() && it->is_number()) row.metric = it->get<int>();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<NeighbourRow> neighboursOf(const std::vector<NeighbourRow>& rows, uint32_t addr) {
    std::vector<NeighbourRow> out;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out), [&](const NeighbourRow& r) { return r.addr == addr; });
    return out;
}

std::vector<RouteRow> routesTo(const std::vector<RouteRow>& rows, uint32_t dst, int prefixLength) {
    std::vector<RouteRow> out;
    // Exact match on both destination and prefix length, with no longest-prefix lookup.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
                 [&](const RouteRow& r) { return r.dst == dst && r.prefixLength == prefixLength; });
    return out;
}

}  // namespace ksw::lab
