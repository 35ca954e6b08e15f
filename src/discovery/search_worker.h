#pragma once
// The search worker: broadcasts the discovery requests once a second on every local interface
// and collects the answers into the search's found list until the stop flag is raised.

#include <cstdint>
#include <mutex>
#include <vector>

#include "discovery/device_record.h"
#include "discovery/search_protocol.h"

namespace ksw {

struct SearchTiming {
    int cycleMs = 1000;   // one 'I' + 'H' broadcast per cycle
    int maxWaitMs = 200;  // longest single wait, so the stop flag is seen promptly
    int quietMs = 5000;   // the quiet timer's value after each new device
};

// State shared by the search dialog and its worker. Every member below the lock is read and
// written only under it.
struct SearchContext {
    std::mutex lock;
    int32_t quietTimer = 5000;
    bool stop = false;
    std::vector<DeviceRecord> found;
    uint32_t filter = kAnySource;  // one device address (network order), or every source
};

// Thread body. Returns 0 when the stop flag is seen, or at once when the workstation has no
// IPv4 address at all (after telling the operator).
int runSearchWorker(SearchContext& context, const SearchTiming& timing = {});

}  // namespace ksw
