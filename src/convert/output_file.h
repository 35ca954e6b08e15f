#pragma once
// A buffered output file that knows its write position and can patch values already
// written. Small pieces are gathered into one buffer; large ones go straight to the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ksw {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool create(const std::string& path);
    bool write(std::span<const uint8_t> bytes);

    // Overwrites four bytes at an earlier position with a little-endian value.
    bool patchLe32(uint64_t pos, uint32_t value);
    // Flushes and closes; false when any write since create() failed.
    bool close();

    uint64_t position() const { return position_; }
    bool failed() const { return failed_; }

private:
    bool flush();
    bool writeAll(std::span<const uint8_t> first, std::span<const uint8_t> second);

    int fd_ = -1;
    bool failed_ = false;
    uint64_t position_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace ksw
