/*
 * Renders discovered devices in three ways. printDeviceTable pads every column to its widest cell,
 * header included, two spaces apart. printDeviceJson and printDeviceDetailsJson build one JSON
 * array through the shared deviceJson field map and hand it to printJson. printDeviceDetails lays
 * the cells of the record's InfoSheet onto text lines. Each reads only DeviceRecord fields and
 * writes to the stream it is given.
 */
#include "cli/device_output.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "common/format.h"
#include "common/net_text.h"
#include "discovery/info_sheet.h"

namespace ksw::cli {

void printDeviceTable(const DeviceTable& table, std::ostream& out) {
    using Row = std::array<std::string, 6>;
    // The header row takes part in the width pass, so a column is never narrower than its title.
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
            // Every cell but the last is padded to its column width plus two spaces; with width
            // 10, a cell "KSW" gets 7 + 2 = 9 spaces. The last column is never padded.
            if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        // Drops the padding left when the trailing cells are empty. On an all-space line,
        // find_last_not_of returns npos, and npos + 1 wraps to 0, which empties the line.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}

namespace {

nlohmann::json deviceJson(const DeviceRecord& r) {
    return {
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
    };
}

void printJson(const nlohmann::json& value, std::ostream& out) {
    // Device texts come from the network: replace invalid UTF-8 instead of failing.
    out << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Characters per column of the information view.
constexpr int kGridColumn = 16;

}  // namespace

void printDeviceJson(const DeviceTable& table, std::ostream& out) {
    nlohmann::json devices = nlohmann::json::array();
    for (const DeviceRecord& r : table.records()) devices.push_back(deviceJson(r));
    printJson(devices, out);
}

void printDeviceDetails(const DeviceRecord& record, std::ostream& out) {
    out << "== " << fieldText(record.modelName) << "  " << formatIp(record.ipAddr) << "  " << formatMac(record.mac)
        << " ==\n";
    // The view's sheet on a character grid.
    const InfoSheet sheet = infoSheetOf(record);
    // A negative line count yields no lines instead of a huge allocation.
    std::vector<std::string> lines(static_cast<size_t>(std::max(sheet.lines, 0)));
    for (const InfoCell& cell : sheet.cells) {
        // Cells with no text, or with a line outside 0..lines-1, are skipped.
        if (cell.text.empty() || cell.line < 0 || static_cast<size_t>(cell.line) >= lines.size()) continue;
        std::string& line = lines[static_cast<size_t>(cell.line)];
        // A cell starts at column × 16, so column 2 starts at 32. If the line already reaches that
        // point, say 40 characters, the text is appended after one space at 41 instead, so cells
        // never overwrite each other.
        const size_t column = static_cast<size_t>(cell.column * kGridColumn);
        if (line.size() < column) line.resize(column, ' ');
        else if (!line.empty()) line += ' ';
        line += cell.text;
    }
    for (const std::string& line : lines) out << line << '\n';
}

void printDeviceDetailsJson(const std::vector<DeviceRecord>& records, std::ostream& out) {
    nlohmann::json devices = nlohmann::json::array();
    for (const DeviceRecord& r : records) {
        nlohmann::json device = deviceJson(r);
        device["infoText"] = fieldText(r.infoText);
        // Only KSW-726 models get "modules". Slots 0 to 7 are checked, and a slot is listed only
        // when modulePresent is exactly 1.
        if (isKsw726(r.modelId)) {
            nlohmann::json modules = nlohmann::json::array();
            for (int slot = 0; slot < 8; ++slot) {
                if (r.modulePresent[slot] != 1) continue;
                modules.push_back({{"slot", slot}, {"name", fieldText(r.moduleName[slot])},
                                   {"ports", modulePortText(slot)}, {"description", fieldText(r.moduleDesc[slot])}});
            }
            device["modules"] = modules;
        }
        devices.push_back(device);
    }
    printJson(devices, out);
}

}  // namespace ksw::cli
