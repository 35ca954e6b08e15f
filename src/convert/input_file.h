#pragma once
// Positional read access to a recording. The converter walks each recording up to three
// times; a window of the file stays in memory so that packets and units are found by
// searching whole blocks, with one read call per window instead of one per byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ksw {

class InputFile {
public:
    // Largest view: more than the biggest packet the reader hands out (256 KiB).
    static constexpr size_t kWindow = 1 << 20;
    // Bytes behind a forward scan that stay in memory, so a packet or unit found by scanning
    // is usually still there to be copied without reading it again.
    static constexpr size_t kHistory = 1 << 20;
    // The buffer: history, the window, and room to read ahead so the history is moved
    // only once every few megabytes.
    static constexpr size_t kBuffer = 8 << 20;

    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file for reading; false when it cannot be opened or is not a file
    // (a FIFO or a device is refused without waiting on it), with openError() saying why.
    bool open(const std::string& path);
    void close();

    // The file's length. It shrinks to the readable part when a read fails or the file
    // turns out shorter than announced, so every scan ends there.
    uint64_t size() const { return size_; }
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    bool readFailed() const { return readFailed_; }
    // errno of the failed open().
    int openError() const { return openError_; }

    // Bytes [pos, pos + n), clipped at the end of the file; n is at most kWindow. The view
    // stays valid until the next call.
    std::span<const uint8_t> view(uint64_t pos, size_t n);

private:
    void refill(uint64_t pos);

    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    bool readFailed_ = false;
    int openError_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;  // kBuffer bytes, or the whole file when smaller
    size_t capacity_ = 0;
    uint64_t bufferPos_ = 0;
    size_t bufferLen_ = 0;
};

}  // namespace ksw
