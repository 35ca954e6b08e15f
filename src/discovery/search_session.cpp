/*
 * Runs a search. The constructor clears the table and primes the shared context, start launches
 * the worker thread on that context, and the owner then calls tick repeatedly. Each tick queries
 * details for new table rows, counts the quiet timer down under the context lock, and moves
 * records the worker found into the table and the visible rows. When the timer reaches zero the
 * worker is told to stop and is joined; stop and the destructor end it earlier.
 */
#include "discovery/search_session.h"

#include "common/format.h"
#include "common/net_text.h"
#include "platform/clock.h"

namespace ksw {

SearchSession::SearchSession(DeviceTable& table, const SearchOptions& options, PathPinner& pinner)
    : table_(table), options_(options), pinner_(pinner) {
    table_.clear();
    context_.quietTimer = options_.quietMs;
    context_.stop = false;
    context_.found.clear();
    context_.filter = options_.filter;
}

SearchSession::~SearchSession() { stop(); }

void SearchSession::start() {
    if (running()) return;
    SearchTiming timing;
    timing.cycleMs = options_.cycleMs;
    // Each wait inside a cycle is capped at 200 ms, or at the cycle length when that is shorter.
    timing.maxWaitMs = std::min(200, options_.cycleMs);
    timing.quietMs = options_.quietMs;
    std::function<int(SearchContext&, const SearchTiming&)> body = options_.worker;
    if (!body) body = [](SearchContext& c, const SearchTiming& t) { return runSearchWorker(c, t); };
    // The thread captures this, so the session must outlive it; the destructor joins it through
    // stop.
    worker_ = std::thread([this, timing, body] { body(context_, timing); });
}

void SearchSession::queryNewRecords() {
    for (size_t index = 0; index < table_.size(); ++index) {
        DeviceRecord& record = table_.at(index);
        // infoFetched is set whether or not the device answered, so each row is queried only once
        // per session.
        if (record.infoFetched) continue;
        bool answered = false;
        {
            // The path stays pinned only for this record's retries and is released before the
            // row's progress text is set.
            ScopedPin path(pinner_, record.interfaceAddr, record.mac, record.ipAddr);
            for (int attempt = 0; attempt < options_.infoTries && !answered; ++attempt) {
                answered = queryDeviceInfo(record, options_.query) == 0;
                if (!answered) sleepMs(options_.infoRetryPauseMs);
            }
        }
        // rows_ grows in step with table_ in moveFoundRecords, so the same index is valid in both.
        rows_[index].progress = answered ? "Finish" : "Timeout";
        record.infoFetched = 1;
    }
}

void SearchSession::moveFoundRecords() {
    // Records already moved are not copied again: the next new one sits at index table_.size() of
    // found.
    while (table_.size() < context_.found.size()) {
        const DeviceRecord& record = context_.found[table_.size()];
        table_.append(record);
        rows_.push_back({fieldText(record.modelName), formatIp(record.ipAddr), formatMac(record.mac), "Get info."});
    }
    foundCount_ = context_.found.size();
}

bool SearchSession::tick() {
    if (!running()) return false;
    // Queries run on the ticking thread without holding the context lock, so the worker keeps
    // searching meanwhile.
    queryNewRecords();
    {
        std::lock_guard guard(context_.lock);
        // Example: with a quiet time of 3000 and a tick of 500, the timer reads 2500, 2000, 1500,
        // 1000 and 500. On the sixth tick 500 is not greater than 500, so the timer becomes 0 and
        // stop is set.
        if (context_.quietTimer > options_.tickMs) {
            context_.quietTimer -= options_.tickMs;
        } else {
            context_.quietTimer = 0;
            context_.stop = true;
        }
        remainingMs_ = context_.quietTimer;
        moveFoundRecords();
    }
    if (remainingMs_ == 0) {
        joinWorker();
        return false;
    }
    return true;
}

void SearchSession::stop() {
    if (!running()) return;
    {
        std::lock_guard guard(context_.lock);
        context_.stop = true;
    }
    joinWorker();
}

void SearchSession::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

std::string SearchSession::statusText() const {
    // The remaining time is shown in whole seconds, rounded down, so 2500 ms shows as 2sec.
    return formatString("Total Count = %d, timeout = %dsec\n", static_cast<int>(foundCount_), remainingMs_ / 1000);
}

}  // namespace ksw
