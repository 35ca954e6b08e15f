#pragma once
// Steady millisecond clock and sleeps (the tick count of the protocols' time-outs).

#include <chrono>
#include <cstdint>
#include <thread>

namespace ksw {

inline int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace ksw
