/*
 * Runs the device search. searchDevices does one broadcast search, or one address-filtered search
 * per --ip merged in the order given, each through runOneSearch. runOneSearch drives a
 * SearchSession to its end and redraws its status line when stderr is a terminal. runSearchCommand
 * then prints the table or JSON.
 */
#include <unistd.h>

#include "cli/cli_context.h"
#include "cli/entry_points.h"
#include "cli/device_output.h"
#include "discovery/search_session.h"

namespace ksw::cli {

namespace {

// On a terminal the search shows its status line while it runs.
void runOneSearch(DeviceTable& table, SearchOptions searchOptions, std::ostream& err) {
    SearchSession session(table, searchOptions, cliPathPinner());
    // Tests the stderr descriptor itself, whatever stream err actually is.
    const bool showProgress = ::isatty(STDERR_FILENO);
    session.runToEnd([&] {
        if (!showProgress) return;
        std::string status = session.statusText();
        // Removing a trailing newline lets '\r' rewrite the same line; the three spaces cover
        // leftovers of a longer previous status.
        if (!status.empty() && status.back() == '\n') status.pop_back();
        err << '\r' << status << "   " << std::flush;
    });
    if (showProgress) err << '\n';
}

}  // namespace

void searchDevices(const CliOptions& options, DeviceTable& table, std::ostream& err) {
    SearchOptions searchOptions;
    searchOptions.quietMs = options.quietMs;
    if (options.ips.empty()) {
        runOneSearch(table, searchOptions, err);
        return;
    }
    // One address search per --ip; their results follow each other in the order given.
    DeviceTable combined;
    for (uint32_t ip : options.ips) {
        searchOptions.filter = ip;
        DeviceTable found;
        runOneSearch(found, searchOptions, err);
        // A device found by several --ip searches is kept once, at its first position.
        for (const DeviceRecord& record : found.records()) insertIfNew(combined.records(), record);
    }
    table = combined;
}

int runSearchCommand(const CliOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.rest.empty()) {
        err << "kswcfg search: unexpected argument \"" << options.rest.front() << "\"\n";
        return 2;
    }
    DeviceTable table;
    searchDevices(options, table, err);
    if (options.json) {
        printDeviceJson(table, out);
    } else {
        printDeviceTable(table, out);
    }
    // Returns 0 even when no device was found.
    return 0;
}

}  // namespace ksw::cli
