#include "convert/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/safe_file.h"

namespace ksw {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
    close();
    path_ = path;
    fd_ = openRegularFile(path);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        const int why = errno;
        close();
        openError_ = why;
        return false;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    capacity_ = static_cast<size_t>(std::min<uint64_t>(kBuffer, std::max<uint64_t>(size_, 1)));
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
    return true;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    readFailed_ = false;
    openError_ = 0;
    bufferPos_ = 0;
    bufferLen_ = 0;
    buffer_.reset();
    capacity_ = 0;
}

std::span<const uint8_t> InputFile::view(uint64_t pos, size_t n) {
    n = std::min(n, kWindow);
    if (fd_ < 0 || pos >= size_) return {};
    const uint64_t end = std::min<uint64_t>(pos + n, size_);
    if (pos < bufferPos_ || end > bufferPos_ + bufferLen_) refill(pos);
    if (pos < bufferPos_ || pos >= bufferPos_ + bufferLen_) return {};
    const size_t at = static_cast<size_t>(pos - bufferPos_);
    return {buffer_.get() + at, std::min<size_t>(bufferLen_ - at, static_cast<size_t>(end - pos))};
}

// Moves the buffer forward to hold pos and the window after it, keeping up to kHistory bytes
// before pos that were already read; a jump elsewhere starts afresh at pos. The buffer is
// filled as far as the file allows, so a sequential scan costs one read call per window.
void InputFile::refill(uint64_t pos) {
    uint64_t keepFrom = pos;
    if (pos >= bufferPos_ && pos <= bufferPos_ + bufferLen_)
        keepFrom = std::max(bufferPos_, pos > kHistory ? pos - kHistory : 0);
    else
        bufferLen_ = 0;
    const size_t keep = bufferLen_ - static_cast<size_t>(std::min<uint64_t>(keepFrom - bufferPos_, bufferLen_));
    if (bufferLen_ > 0) std::memmove(buffer_.get(), buffer_.get() + (keepFrom - bufferPos_), keep);
    bufferPos_ = keepFrom;
    bufferLen_ = keep;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity_, size_ - keepFrom));
    while (bufferLen_ < want) {
        ssize_t got = ::pread(fd_, buffer_.get() + bufferLen_, want - bufferLen_,
                              static_cast<off_t>(keepFrom + bufferLen_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // A failed read or a file that shrank under us: the readable part is the file.
            readFailed_ = readFailed_ || got < 0;
            size_ = keepFrom + bufferLen_;
            break;
        }
        bufferLen_ += static_cast<size_t>(got);
    }
}

}  // namespace ksw
