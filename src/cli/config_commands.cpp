/*
 * Runs the export and import commands. Each one finds its devices through selectDevices, then
 * hands the work to runExport or to an ImportDriver and reports one result per device, either as
 * text or as a JSON array. For import, CliImportPrompts answers the desktop's questions from the
 * parsed options, while CliPrompter and cliDeviceContext supply the device channel. Import opens
 * the file once as a check before any search, so a bad path costs no network traffic.
 */
#include "cli/config_commands.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/cli_context.h"
#include "cli/entry_points.h"
#include "cli/device_selection.h"
#include "common/net_text.h"
#include "config/transfer/config_transfer.h"
#include "config/transfer/import_driver.h"
#include "platform/safe_file.h"
#include "protocol/command_rules.h"
#include "protocol/modify_ip_form.h"

namespace ksw::cli {

namespace {

// Answers the import driver's questions from the command line: network changes are listed and
// applied only with --yes (and only when the Modify IP dialog's checks pass); a video server
// logs in with --video-user and --video-password.
class CliImportPrompts : public ImportPrompts {
public:
    // options_ is held by reference, so the CliOptions must outlive these prompts.
    CliImportPrompts(const CliOptions& options, bool yes, std::ostream& err)
        : options_(options), yes_(yes), err_(err) {}

    // The differences are listed in every case, so the operator sees what the file would change
    // even when it is not applied. Returning false declines the change for this device only.
    bool confirmNetworkChanges(const DeviceRecord& device, DeviceRecord& copy, uint64_t changeMask) override {
        err_ << formatMac(device.mac) << ": the file changes the network settings:\n";
        listChanges(device, copy, changeMask);
        if (!yes_) {
            err_ << "  not applied; run again with --yes to apply them\n";
            return false;
        }
        // The form checks the proposed copy against the file's change mask in import mode.
        // accept() returns a reason whenever it refuses, and true is given only when it returns
        // nothing.
        ModifyIpForm form(copy, changeMask);
        form.setImportMode(true);
        if (auto refusal = form.accept()) {
            err_ << "  not applied: " << *refusal << '\n';
            return false;
        }
        return true;
    }

    std::optional<VideoLogin> askVideoLogin(const DeviceRecord& device) override {
        // Only the user name is tested, so an empty --video-password still yields a login.
        if (options_.videoUser.empty()) {
            err_ << formatMac(device.mac) << ": a video server needs --video-user and --video-password\n";
            return std::nullopt;
        }
        return VideoLogin{options_.videoUser, options_.videoPassword};
    }

private:
    // A table of pointers to members lets one loop print the old and new address for each mask bit
    // that is set. Example: with only change_mask::Gateway set, a single "  Gateway: old -> new"
    // line is written. AUTOIP is printed separately with its raw values, not through formatIp.
    void listChanges(const DeviceRecord& device, const DeviceRecord& copy, uint64_t mask) {
        struct Field {
            uint64_t bit;
            const char* name;
            uint32_t DeviceRecord::*value;
        };
        const Field fields[] = {{change_mask::IpAddress, "IP Address", &DeviceRecord::ipAddr},
                                {change_mask::Netmask, "Netmask", &DeviceRecord::netmask},
                                {change_mask::Gateway, "Gateway", &DeviceRecord::gateway},
                                {change_mask::Dns1, "DNS IP", &DeviceRecord::dns1},
                                {change_mask::Dns2, "DNS 2 IP", &DeviceRecord::dns2}};
        for (const Field& f : fields)
            if (mask & f.bit)
                err_ << "  " << f.name << ": " << formatIp(device.*f.value) << " -> " << formatIp(copy.*f.value) << '\n';
        if (mask & change_mask::AutoIp)
            err_ << "  AUTOIP: " << device.ipConfigMode << " -> " << copy.ipConfigMode << '\n';
    }

    const CliOptions& options_;
    bool yes_;
    std::ostream& err_;
};

// Text mode writes one line per entry. JSON mode writes a single indented array with mac, ip,
// model and result, so the output is one value even when there are no entries.
void printImportResults(const std::vector<ImportEntry>& entries, bool json, std::ostream& out) {
    if (!json) {
        for (const ImportEntry& e : entries)
            out << formatMac(e.device.mac) << "  " << formatIp(e.device.ipAddr) << "  " << e.progressText() << '\n';
        return;
    }
    nlohmann::json rows = nlohmann::json::array();
    for (const ImportEntry& e : entries)
        rows.push_back({{"mac", formatMac(e.device.mac)},
                        {"ip", formatIp(e.device.ipAddr)},
                        {"model", fieldText(e.device.modelName)},
                        {"result", e.progressText()}});
    out << rows.dump(2) << '\n';
}

}  // namespace

int runExportCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.rest.size() != 1) {
        err << "usage: kswcfg export FILE (with --mac or --ip naming one device)\n";
        return 2;
    }
    int status = 0;
    // When the selection fails, status already holds the exit code selectDevices chose, and it is
    // returned unchanged.
    auto devices = selectDevices(options, {"export", true, false}, err, status);
    if (!devices) return status;
    DeviceRecord& device = devices->front();
    // A device whose rule forbids export exits with 1, not 2, because the command line itself was
    // valid.
    if (refusedByRule(Command::ExportConfig, device, err)) return 1;
    CliPrompter prompter(options.yes, err);
    const ExportOutcome outcome = runExport(device, options.rest.front(), cliDeviceContext(prompter));
    if (options.json) {
        out << nlohmann::json{{"mac", formatMac(device.mac)}, {"file", options.rest.front()}, {"ok", outcome.ok()},
                              {"result", outcome.text}}
                   .dump(2)
            << '\n';
    } else {
        (outcome.ok() ? out : err) << outcome.text << '\n';
    }
    return outcome.ok() ? 0 : 1;
}

int runImportCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (options.rest.size() != 1) {
        err << "usage: kswcfg import FILE [--yes] (with --mac, --ip or --all)\n";
        return 2;
    }
    const std::filesystem::path file = options.rest.front();
    // Refused at once: a folder, a FIFO (which would block), a device or a huge file.
    if (const int fd = openRegularFile(file, kMaxConfigFileSize); fd < 0) {
        // errno is read right after the failed open. An unreadable file counts as a usage error
        // (2) and is decided before any device is searched.
        err << "kswcfg import: cannot open " << file.string() << ": " << inputProblemText(errno) << '\n';
        return 2;
    } else {
        ::close(fd);
    }
    // The file has passed the open check and its descriptor is already closed; ImportDriver opens
    // it again by path.
    int status = 0;
    auto devices = selectDevices(options, {"import"}, err, status);
    if (!devices) return status;
    // The same --yes drives both the network-change answers and the device channel's
    // confirmations.
    CliImportPrompts prompts(options, options.yes, err);
    CliPrompter prompter(options.yes, err);
    ChannelImportOperations operations(cliDeviceContext(prompter));
    ImportDriver driver(file, *devices, prompts, operations);
    // Every selected device is processed before any result is printed.
    driver.runToEnd();
    printImportResults(driver.entries(), options.json, out);
    // Any state other than Success makes the exit status 1. With no entries, all_of gives true and
    // the exit status is 0.
    const bool allDone = std::all_of(driver.entries().begin(), driver.entries().end(),
                                     [](const ImportEntry& e) { return e.state == ImportState::Success; });
    return allDone ? 0 : 1;
}

}  // namespace ksw::cli
