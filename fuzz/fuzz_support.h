#pragma once
// What every fuzz target shares: a failed invariant is a crash libFuzzer keeps, and an input
// can be handed to a reader as a file (an in-memory file reused for every run, opened through
// its /proc path like any file on disk).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace ksw::fuzz {

// The fuzz input as a file's path.
inline std::string inputPath(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
    if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}

// A failed invariant is a crash libFuzzer keeps.
inline void check(bool ok) {
    if (!ok) std::abort();
}

// Takes bytes off the front of a fuzz input: the choices a target makes before the rest goes
// to the decoder under test.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : rest_(data, size) {}
    uint8_t byte() {
        if (rest_.empty()) return 0;
        const uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    uint16_t le16() { return static_cast<uint16_t>(byte() | byte() << 8); }
    std::span<const uint8_t> take(size_t n) {
        n = std::min(n, rest_.size());
        const auto piece = rest_.first(n);
        rest_ = rest_.subspan(n);
        return piece;
    }
    std::span<const uint8_t> rest() const { return rest_; }
    bool empty() const { return rest_.empty(); }

private:
    std::span<const uint8_t> rest_;
};

}  // namespace ksw::fuzz
