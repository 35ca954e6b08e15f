/*
 * Picks the devices a command acts on. selectDevices first requires some selector, then runs the
 * search and maps each --mac onto a found record. It then applies the count and access rules,
 * setting the exit status through its out-parameter at each stage. refusedByRule turns
 * deviceRefusal's optional reason into a bool, printing the reason when there is one.
 */
#include "cli/device_selection.h"

#include <cstring>

#include "cli/entry_points.h"
#include "common/net_text.h"
#include "discovery/device_access.h"

namespace ksw::cli {

namespace {

// Linear scan over the raw MAC bytes; the first match wins, and null is returned when nothing
// matches.
const DeviceRecord* findByMac(const DeviceTable& table, const MacAddress& mac) {
    for (const DeviceRecord& record : table.records())
        if (std::memcmp(record.mac, mac.data(), mac.size()) == 0) return &record;
    return nullptr;
}

}  // namespace

bool refusedByRule(Command command, const DeviceRecord& device, std::ostream& err) {
    const std::optional<std::string> refusal = deviceRefusal(command, device);
    if (refusal) err << *refusal << '\n';
    return refusal.has_value();
}

std::optional<std::vector<DeviceRecord>> selectDevices(const CliOptions& options, const SelectionRules& rules,
                                                       std::ostream& err, int& status) {
    const std::string prefix = std::string("kswcfg ") + rules.command + ": ";
    // Status is 2 for the usage check, 1 once searching begins and 0 only at the end, so every
    // early return leaves the matching exit code.
    status = 2;
    if (!options.all && options.macs.empty() && options.ips.empty()) {
        err << prefix << "select devices with --mac, --ip or --all\n";
        return std::nullopt;
    }
    DeviceTable table;
    searchDevices(options, table, err);
    status = 1;
    std::vector<DeviceRecord> selected;
    // Without --mac, every found device is taken; searchDevices has already limited the search to
    // the --ip addresses when any were given.
    if (options.macs.empty()) {
        selected = table.records();
    } else {
        // A single unfound --mac fails the whole selection. The order given is kept, and a MAC
        // given twice is selected twice.
        for (const MacAddress& mac : options.macs) {
            const DeviceRecord* record = findByMac(table, mac);
            if (!record) {
                err << prefix << formatMac(mac) << " was not found\n";
                return std::nullopt;
            }
            selected.push_back(*record);
        }
    }
    if (selected.empty()) {
        err << prefix << "no device found\n";
        return std::nullopt;
    }
    if (rules.exactlyOne && selected.size() != 1) {
        err << prefix << selected.size() << " devices selected; this command works on exactly one\n";
        return std::nullopt;
    }
    for (DeviceRecord& device : selected) {
        // Only a non-empty --password is copied, limited to 16 characters by setFieldText's length
        // argument.
        if (rules.applyPassword && !options.password.empty()) setFieldText(device.password, options.password, 16);
        // The first refused device ends the selection; devices after it are not checked.
        if (auto refusal = rules.checkAccess ? accessRefusal(device) : std::nullopt) {
            err << *refusal << '\n';
            return std::nullopt;
        }
    }
    status = 0;
    return selected;
}

}  // namespace ksw::cli
