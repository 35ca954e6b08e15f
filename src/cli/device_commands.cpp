/*
 * Runs the device commands: info, modify-ip, password, unlock, set-default, clear-nova30,
 * set-eot-flag and web. Commands with their own options check them before any device search, so a
 * usage error returns 2 without network traffic. Devices come from selectDevices, and a
 * DeviceContext built on CliPrompter answers confirmations from --yes. Batch and password work
 * runs through a ProgressSource polled to its end by runToEnd, and printResults turns the rows
 * into text lines or a JSON array, deriving the exit status.
 */
#include "cli/device_commands.h"

#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <functional>
#include <thread>

#include "cli/cli_context.h"
#include "cli/device_output.h"
#include "cli/device_selection.h"
#include "common/net_text.h"
#include "discovery/device_access.h"
#include "platform/settings.h"
#include "protocol/batch_runner.h"
#include "protocol/command_rules.h"
#include "protocol/modify_ip_command.h"
#include "protocol/modify_ip_form.h"
#include "protocol/operations.h"
#include "protocol/password_jobs.h"
#include "protocol/frames.h"

// Passed to posix_spawnp so xdg-open inherits this process's environment.
extern char** environ;

namespace ksw::cli {

namespace {

// One result line per device: its MAC and the progress word the dialogs show.
struct DeviceResult {
    DeviceRecord device;
    std::string result;
    // The caller computes ok from the job's state, not from the result text.
    bool ok;
};

// Every row is printed even after a failure. The return is 0 only when all rows are ok, and an
// empty list also gives 0.
int printResults(const std::vector<DeviceResult>& results, bool json, std::ostream& out) {
    bool allOk = true;
    nlohmann::json rows = nlohmann::json::array();
    for (const DeviceResult& r : results) {
        allOk &= r.ok;
        if (json) {
            rows.push_back({{"mac", formatMac(r.device.mac)}, {"ip", formatIp(r.device.ipAddr)}, {"result", r.result}});
        } else {
            out << formatMac(r.device.mac) << "  " << r.result << '\n';
        }
    }
    if (json) out << rows.dump(2) << '\n';
    return allOk ? 0 : 1;
}

// Polls the work as the progress dialog does, until every row has ended; one result per row.
std::vector<DeviceResult> runToEnd(ProgressSource& work, const std::vector<DeviceRecord>& devices,
                                   const std::function<bool(size_t row)>& succeeded) {
    // Calls begin, then tick every 20 ms until it returns false, then end. Rows are paired with
    // devices by index, so row i must belong to devices[i]. Anything beyond the shorter of the two
    // counts is dropped.
    work.begin();
    while (work.tick()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    work.end();
    std::vector<DeviceResult> results;
    for (size_t i = 0; i < devices.size() && i < work.rowCount(); ++i)
        results.push_back({devices[i], work.rowProgressText(i), succeeded(i)});
    return results;
}

// The batch commands: the accessibility check over every selected device, then the jobs.
using MakeBatch = std::function<std::unique_ptr<BatchRunner>(const DeviceContext&)>;
int runBatchCommand(const CliOptions& options, const MakeBatch& make, std::ostream& out, std::ostream& err) {
    int status = 0;
    auto devices = selectDevices(options, {options.command.c_str()}, err, status);
    if (!devices) return status;
    CliPrompter prompter(options.yes, err);
    std::unique_ptr<BatchRunner> runner = make(cliDeviceContext(prompter));
    // Jobs are added in selection order, which is what lets runToEnd pair row i with device i.
    for (const DeviceRecord& device : *devices) runner->addJob(device);
    const BatchRunner& jobs = *runner;
    // jobs is a const view of the same runner, read by the success test after the run.
    return printResults(runToEnd(*runner, *devices, [&](size_t i) { return jobs.state(i) == BatchState::Done; }),
                        options.json, out);
}

// Change password and Unlock: one job per device, one after the other; a device the command's
// rule does not allow it on is refused with the desktop program's reason.
using MakePasswordJob = std::function<std::unique_ptr<PasswordJob>(DeviceRecord&, const DeviceContext&)>;
int runPasswordJobs(const CliOptions& options, Command command, const MakePasswordJob& makeJob, std::ostream& out,
                    std::ostream& err) {
    int status = 0;
    SelectionRules rules{options.command.c_str(), false, false};
    // The typed password of Unlock is not one the operator has already entered.
    rules.applyPassword = command != Command::Unlock;
    auto devices = selectDevices(options, rules, err, status);
    if (!devices) return status;
    CliPrompter prompter(options.yes, err);
    const DeviceContext context = cliDeviceContext(prompter);
    std::vector<DeviceResult> results;
    for (DeviceRecord& device : *devices) {
        // A refused device is recorded as a failed row and the loop moves on, so the remaining
        // devices are still tried.
        if (auto refusal = deviceRefusal(command, device)) {
            err << *refusal << '\n';
            results.push_back({device, *refusal, false});
            continue;
        }
        // Each job runs to its end before the next device starts.
        auto job = makeJob(device, context);
        const std::vector<DeviceResult> one =
            runToEnd(*job, {device}, [&](size_t) { return job->status() == JobStatus::Success; });
        results.insert(results.end(), one.begin(), one.end());
    }
    return printResults(results, options.json, out);
}

// Returns nothing both when the option is absent and when its text is not an address; bad tells
// the two cases apart. Example: --netmask abc prints an error, sets bad and yields nothing.
std::optional<uint32_t> addressOption(const CliOptions& options, const char* name, std::ostream& err, bool& bad) {
    auto it = options.named.find(name);
    if (it == options.named.end()) return std::nullopt;
    auto address = parseIp(it->second);
    if (!address) {
        err << "kswcfg modify-ip: " << name << " needs an IPv4 address, not \"" << it->second << "\"\n";
        bad = true;
    }
    return address;
}

// The mode button for --mode, or -1 when the word does not apply to the device.
int modeButtonFor(const std::string& word, const ModifyIpForm& form, const DeviceRecord& device) {
    // Example: "dhcp" gives 1 unless isLx6008 holds for the model, where button 1 is named
    // "enable" and "dhcp" gives -1. "bootp" gives 2 only when the form shows that button.
    const bool lx = isLx6008(device.modelId);
    if (word == "disable") return 0;
    if (word == (lx ? "enable" : "dhcp")) return 1;
    if (word == "bootp" && form.showsBootp()) return 2;
    return -1;
}

}  // namespace

int runInfoCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    int status = 0;
    auto devices = selectDevices(options, {"info", false, false}, err, status);
    if (!devices) return status;
    CliPrompter prompter(options.yes, err);
    const DeviceContext context = cliDeviceContext(prompter);
    for (DeviceRecord& device : *devices) {
        if (auto failure = fetchInfoOnSelection(device, context)) {
            err << *failure << '\n';
            status = 1;
        }
    }
    if (options.json) {
        printDeviceDetailsJson(*devices, out);
    } else {
        for (const DeviceRecord& device : *devices) printDeviceDetails(device, out);
    }
    return status;
}

int runModifyIpCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    bool bad = false;
    // All five options are parsed before any device search, so every malformed address is reported
    // in one run and the command then stops with 2.
    const std::pair<ModifyIpItem, std::optional<uint32_t>> changes[] = {
        {ModifyIpItem::IpAddress, addressOption(options, "--new-ip", err, bad)},
        {ModifyIpItem::Netmask, addressOption(options, "--netmask", err, bad)},
        {ModifyIpItem::Gateway, addressOption(options, "--gateway", err, bad)},
        {ModifyIpItem::Dns1, addressOption(options, "--dns1", err, bad)},
        {ModifyIpItem::Dns2, addressOption(options, "--dns2", err, bad)},
    };
    if (bad) return 2;
    const auto mode = options.named.find("--mode");
    int status = 0;
    auto devices = selectDevices(options, {"modify-ip", true, false}, err, status);
    if (!devices) return status;
    DeviceRecord& device = devices->front();
    if (refusedByRule(Command::ModifyIp, device, err)) return 1;

    bool refused = false;
    CliPrompter prompter(options.yes, err);
    // The dialog, filled from the options: the given settings are the ticked change items.
    auto edit = [&](DeviceRecord& copy) {
        // Built with an empty change mask, so only the settings given on the command line are
        // ticked.
        ModifyIpForm form(copy, 0);
        for (const auto& [item, address] : changes) {
            if (!address) continue;
            form.setTicked(item, true);
            form.setAddress(item, *address);
        }
        if (mode != options.named.end()) {
            const int button = modeButtonFor(mode->second, form, copy);
            if (button < 0) {
                err << "kswcfg modify-ip: --mode " << mode->second << " does not apply to a "
                    << fieldText(copy.modelName) << " (" << form.modeButtonText(0) << ", "
                    << form.modeButtonText(1) << (form.showsBootp() ? ", Bootp" : "") << ")\n";
                refused = true;
                return false;
            }
            // A valid --mode ticks the AUTOIP item as well as choosing its button.
            form.setTicked(ModifyIpItem::AutoIp, true);
            form.setModeButton(button);
        }
        if (auto refusal = form.accept()) {
            err << *refusal << '\n';
            refused = true;
            return false;
        }
        return true;
    };
    const ModifyIpOutcome outcome = runModifyIp(device, cliDeviceContext(prompter), edit);
    // A refusal caused by the options is a usage error and takes precedence over whatever outcome
    // runModifyIp reports.
    if (refused) return 2;
    switch (outcome) {
    case ModifyIpOutcome::Applied:
        out << formatMac(device.mac) << "  " << formatIp(device.ipAddr) << '\n';
        return 0;
    case ModifyIpOutcome::Unchanged:
        // Nothing differed (done), or the change was not confirmed with --yes (refused).
        return prompter.declined() ? 1 : 0;
    default:
        return 1;
    }
}

int runPasswordCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // Uses count rather than the value, so an empty value still counts as given. Both options are
    // required before any device is searched.
    if (!options.named.count("--old") || !options.named.count("--new")) {
        err << "usage: kswcfg password --old P --new P (with --mac, --ip or --all)\n";
        return 2;
    }
    // The lambda captures these locals by reference; they live until runPasswordJobs returns,
    // which covers every job.
    const std::string oldPassword = options.named.at("--old"), newPassword = options.named.at("--new");
    return runPasswordJobs(
        options, Command::ChangePassword,
        [&](DeviceRecord& device, const DeviceContext& context) {
            return PasswordJob::changePassword(device, oldPassword, newPassword, context);
        },
        out, err);
}

int runUnlockCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // An empty --password is treated as missing.
    if (options.password.empty()) {
        err << "usage: kswcfg unlock --password P (with --mac, --ip or --all)\n";
        return 2;
    }
    return runPasswordJobs(
        options, Command::Unlock,
        [&](DeviceRecord& device, const DeviceContext& context) {
            return PasswordJob::unlock(device, options.password, context);
        },
        out, err);
}

int runSetDefaultCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    return runBatchCommand(
        options, [](const DeviceContext& context) { return BatchRunner::plainCommand(CMD_SET_DEFAULT, context); }, out,
        err);
}

int runClearNova30Command(const CliOptions& options, std::ostream& out, std::ostream& err) {
    return runBatchCommand(
        options, [](const DeviceContext& context) { return BatchRunner::plainCommand(CMD_CLEAR_NOVA30, context); }, out,
        err);
}

int runSetEotFlagCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    // Both values are settled and checked before any device search, so a bad --eot or --hours
    // exits with 2 and no traffic.
    EotFlagForm form;
    if (auto eot = options.named.find("--eot"); eot != options.named.end()) {
        if (eot->second != "on" && eot->second != "off") {
            err << "kswcfg set-eot-flag: --eot is on or off\n";
            return 2;
        }
        form.eot = eot->second == "on";
    }
    if (auto hours = options.named.find("--hours"); hours != options.named.end()) {
        const std::string& text = hours->second;
        // Anything that is not a number in range is refused with the range message.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), form.hours);
        // Example: "12h" parses 12, but end stops before 'h', so hours becomes 0 and accept()
        // refuses it.
        if (ec != std::errc() || end != text.data() + text.size()) form.hours = 0;
    } else {
        // Without --hours, the value is read from the settings, which are looked up at the default
        // path and beside the program.
        IniFile settings(defaultSettingsPath(), besideProgramSettingsPath());
        settings.load();
        form.hours = EotFlagForm::hoursFromSettings(settings);
    }
    if (auto refusal = form.accept()) {
        err << "kswcfg set-eot-flag: " << *refusal << '\n';
        return 2;
    }
    return runBatchCommand(
        options,
        [&](const DeviceContext& context) { return BatchRunner::setFlag(form.firstValue(), form.secondValue(), context); },
        out, err);
}

int runWebCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    int status = 0;
    auto devices = selectDevices(options, {"web", true, false}, err, status);
    if (!devices) return status;
    const DeviceRecord& device = devices->front();
    if (refusedByRule(Command::WebConsole, device, err)) return 1;
    // The URL is printed whether or not --open is given, so it is usable without a browser.
    const std::string url = webConsoleUrl(device);
    out << url << '\n';
    if (!options.named.count("--open")) return 0;
    // The desktop's browser, as the desktop program opens it.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH for xdg-open. A nonzero return means the child never started, and
    // the URL printed above is left as the fallback.
    if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        err << "kswcfg web: cannot start xdg-open; open " << url << " in a browser\n";
        return 1;
    }
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    return WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 ? 0 : 1;
}

}  // namespace ksw::cli
