#pragma once
// The logic of the "Broadcast Search" dialog: clears the device table, runs the search worker,
// and on each tick moves new devices into the table and asks each one for its details. The
// dialog calls tick() from its 200 ms timer and renders rows() and statusText().

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "discovery/device_record.h"
#include "discovery/info_query.h"
#include "discovery/search_worker.h"
#include "platform/path_pinner.h"

namespace ksw {

struct SearchOptions {
    uint32_t filter = kAnySource;  // one device address (network order), or every source
    int tickMs = 200;               // the dialog's timer period, also the quiet-timer step
    int quietMs = 5000;             // quiet period after the last new device
    int infoTries = 10;             // information queries per device
    int infoRetryPauseMs = 50;      // pause after a failed query
    int cycleMs = 1000;             // broadcast period of the worker
    InfoQueryTiming query;
    // The thread body that fills the found list; the broadcast search unless a test gives
    // devices of its own.
    std::function<int(SearchContext&, const SearchTiming&)> worker;
};

struct SearchRow {
    std::string model;
    std::string ipAddress;
    std::string macAddress;
    std::string progress;  // "Get info.", "Finish" or "Timeout"
};

class SearchSession {
public:
    // Clears the table; the search starts with start(). Each device's information query runs
    // with its path pinned through pinner.
    SearchSession(DeviceTable& table, const SearchOptions& options, PathPinner& pinner);
    ~SearchSession();
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    void start();
    // One timer tick. Returns false once the search has ended (quiet period over); the
    // worker has then been joined.
    bool tick();
    // The Stop button: ends the worker and waits for it. Devices still only in the found list
    // are dropped.
    void stop();
    bool running() const { return worker_.joinable(); }

    const std::vector<SearchRow>& rows() const { return rows_; }
    std::string statusText() const;
    int remainingMs() const { return remainingMs_; }

    // Runs a whole search to its end on the calling thread, sleeping between ticks.
    // onTick, when given, is called after every tick.
    template <typename OnTick>
    void runToEnd(OnTick&& onTick);
    void runToEnd() {
        runToEnd([] {});
    }

private:
    void queryNewRecords();
    void moveFoundRecords();
    void joinWorker();

    DeviceTable& table_;
    SearchOptions options_;
    PathPinner& pinner_;
    SearchContext context_;
    std::thread worker_;
    std::vector<SearchRow> rows_;
    size_t foundCount_ = 0;
    int remainingMs_ = 0;
};

template <typename OnTick>
void SearchSession::runToEnd(OnTick&& onTick) {
    if (!running()) start();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.tickMs));
        bool more = tick();
        onTick();
        if (!more) break;
    }
}

}  // namespace ksw
