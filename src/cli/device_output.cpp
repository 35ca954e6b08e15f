#include "cli/device_output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "common/format.h"
#include "common/net_text.h"

namespace ksw::cli {

void printDeviceTable(const DeviceTable& table, std::ostream& out) {
    using Row = std::array<std::string, 6>;
    std::vector<Row> rows = {{"Model", "IP Address", "MAC Address", "Status", "Name", "Location"}};
    for (const DeviceRecord& r : table.records()) {
        rows.push_back({fieldText(r.modelName), formatIp(r.ipAddr), formatMac(r.mac), statusText(r),
                        fieldText(r.serverName), fieldText(r.location)});
    }
    std::array<size_t, 6> widths{};
    for (const Row& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    for (const Row& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}

void printDeviceJson(const DeviceTable& table, std::ostream& out) {
    nlohmann::json devices = nlohmann::json::array();
    for (const DeviceRecord& r : table.records()) {
        devices.push_back({
            {"model", fieldText(r.modelName)},
            {"modelId", formatString("0x%04X", r.modelId)},
            {"serialNo", formatString("%05d", r.serialNo)},
            {"protocol", r.protocol},
            {"ip", formatIp(r.ipAddr)},
            {"mac", formatMac(r.mac)},
            {"interface", formatIp(r.interfaceAddr)},
            {"netmask", formatIp(r.netmask)},
            {"gateway", formatIp(r.gateway)},
            {"dns1", formatIp(r.dns1)},
            {"dns2", formatIp(r.dns2)},
            {"webPort", r.webPort},
            {"firmware", firmwareText(r.firmwareVersion)},
            {"flags", r.flags},
            {"status", statusText(r)},
            {"name", fieldText(r.serverName)},
            {"location", fieldText(r.location)},
            {"ipConfigMode", r.ipConfigMode},
            {"infoFetched", r.infoFetched != 0},
        });
    }
    // Device texts come from the network: replace invalid UTF-8 instead of failing.
    out << devices.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace ksw::cli
