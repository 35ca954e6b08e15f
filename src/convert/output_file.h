#pragma once
// A buffered output file that knows its write position and can patch values already
// written. Small pieces are gathered into one buffer; large ones go straight to the file.
// The file is written under a unique temporary name beside its destination and takes the
// destination's name only when committed; dropped on every other path.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/safe_file.h"

namespace ksw {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() = default;  // an uncommitted file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for path (readable by everyone, less the umask).
    bool create(const std::string& path);
    bool write(std::span<const uint8_t> bytes);

    // Overwrites four bytes at an earlier position with a little-endian value.
    bool patchLe32(uint64_t pos, uint32_t value);
    // Flushes the file to the disk and renames it to the path given to create(); false
    // (nothing left behind) when that or any write since create() failed.
    bool commit();
    // Removes the unfinished file.
    void discard();

    uint64_t position() const { return position_; }
    bool failed() const { return failed_; }

private:
    bool flush();
    bool writeAll(std::span<const uint8_t> first, std::span<const uint8_t> second);

    SafeFile file_;
    bool failed_ = false;
    uint64_t position_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace ksw
