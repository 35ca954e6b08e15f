/*
 * Buffers writes to a SafeFile and tracks the write position, which counts every byte handed to
 * write() whether or not it has reached the file yet. Small pieces collect in buffer_ until it
 * would overflow; a large piece goes out together with the gathered bytes in one writev. failed_
 * stays set once a write fails, so every later write, patch and commit returns false.
 */
#include "convert/output_file.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/bytes.h"

namespace ksw {

namespace {
constexpr size_t kBufferSize = 1 << 20;
// Pieces at least this large are written straight from the caller's memory: copying them
// into the buffer first would cost more than the extra system call.
constexpr size_t kDirect = 16 << 10;
}  // namespace

bool OutputFile::create(const std::string& path) {
    discard();
    failed_ = !file_.create(path, 0666);
    position_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return !failed_;
}

bool OutputFile::write(std::span<const uint8_t> bytes) {
    if (failed_) return false;
    // Sending the gathered bytes together with the large piece keeps the bytes in the file in the
    // same order as the write() calls.
    if (bytes.size() >= kDirect) {
        // The gathered bytes and this piece in one call.
        if (!writeAll(buffer_, bytes)) return false;
        buffer_.clear();
    } else {
        if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return false;
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    position_ += bytes.size();
    return true;
}

bool OutputFile::patchLe32(uint64_t pos, uint32_t value) {
    // The buffer is flushed first so the patched position is already in the file; pwrite leaves
    // the file offset alone, so later writes still append.
    if (failed_ || !flush()) return false;
    uint8_t bytes[4];
    putLe32(bytes, 0, value);
    if (::pwrite(file_.fd(), bytes, sizeof bytes, static_cast<off_t>(pos)) != static_cast<ssize_t>(sizeof bytes))
        failed_ = true;
    return !failed_;
}

bool OutputFile::commit() {
    if (!file_.isOpen()) return false;
    if (!flush() || !file_.commit()) failed_ = true;
    discard();
    return !failed_;
}

void OutputFile::discard() {
    file_.discard();
    buffer_.clear();
    buffer_.shrink_to_fit();
}

bool OutputFile::flush() {
    if (failed_) return false;
    const bool ok = writeAll(buffer_, {});
    buffer_.clear();
    return ok;
}

bool OutputFile::writeAll(std::span<const uint8_t> first, std::span<const uint8_t> second) {
    iovec pieces[2] = {{const_cast<uint8_t*>(first.data()), first.size()},
                       {const_cast<uint8_t*>(second.data()), second.size()}};
    iovec* next = pieces;
    int count = 2;
    while (count > 0 && !failed_) {
        // Empty pieces are stepped over before writev, so a zero return can only mean a failure,
        // not an empty request.
        if (next->iov_len == 0) {
            ++next, --count;
            continue;
        }
        const ssize_t done = ::writev(file_.fd(), next, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            failed_ = true;
            break;
        }
        // Step over what was written, which may end inside either piece.
        for (size_t left = static_cast<size_t>(done); left > 0;) {
            const size_t step = std::min(left, next->iov_len);
            next->iov_base = static_cast<uint8_t*>(next->iov_base) + step;
            next->iov_len -= step;
            left -= step;
            // The cursor moves to the next piece only while bytes remain, so it stays on a piece
            // that a short write left partly unwritten.
            if (next->iov_len == 0 && left > 0) ++next, --count;
        }
    }
    return !failed_;
}

}  // namespace ksw
