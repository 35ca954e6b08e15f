#pragma once
// The start rule of the dialogs that run one worker per device (batch commands, firmware
// upgrade): devices that share one address (several units still at their factory address) are
// talked to one at a time and strictly in list order. A waiting job is held back by every
// earlier job for its address that still holds it: one that is running, and one that is
// itself still waiting to start. Holding back only behind running jobs races: when the first
// job of an address ends while a later one is being pinned, a job further down would start
// beside the one between them.

#include <cstddef>
#include <cstdint>

namespace ksw {

// addressOf(j): the device address of job j. holds(j): job j (earlier than index) still holds
// its address. True when job index must wait.
template <class AddressOf, class Holds>
bool heldBackByEarlierJob(size_t index, AddressOf addressOf, Holds holds) {
    const uint32_t address = addressOf(index);
    for (size_t j = 0; j < index; ++j)
        if (addressOf(j) == address && holds(j)) return true;
    return false;
}

}  // namespace ksw
