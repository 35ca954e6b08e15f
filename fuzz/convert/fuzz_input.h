#pragma once
// Hands a fuzz input to the converter's readers as a file: an in-memory file (memfd) reused
// for every run, opened through its /proc path like any recording.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ksw::fuzz {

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

}  // namespace ksw::fuzz
