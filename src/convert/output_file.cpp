#include "convert/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/bytes.h"

namespace ksw {

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::create(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    failed_ = fd_ < 0;
    copyUnsupported_ = false;
    position_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return fd_ >= 0;
}

bool OutputFile::write(std::span<const uint8_t> bytes) {
    if (failed_) return false;
    if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return false;
    if (bytes.size() >= kBufferSize / 2) {
        if (!writeAll(bytes.data(), bytes.size())) return false;
    } else {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }
    position_ += bytes.size();
    return true;
}

OutputFile::CopyResult OutputFile::copyFrom(int inputFd, uint64_t offset, uint64_t length) {
    if (copyUnsupported_) return CopyResult::Unsupported;
    if (failed_ || !flush()) return CopyResult::Failed;
    bool copiedAny = false;
    while (length > 0) {
        loff_t from = static_cast<loff_t>(offset);
        const ssize_t done = ::copy_file_range(inputFd, &from, fd_, nullptr, length, 0);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && !copiedAny && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            copyUnsupported_ = true;
            return CopyResult::Unsupported;
        }
        if (done <= 0) {
            failed_ = done < 0;  // 0: the input ended early, this file is still sound
            return CopyResult::Failed;
        }
        copiedAny = true;
        offset += static_cast<uint64_t>(done);
        length -= static_cast<uint64_t>(done);
        position_ += static_cast<uint64_t>(done);
    }
    return CopyResult::Copied;
}

bool OutputFile::patchLe32(uint64_t pos, uint32_t value) {
    if (failed_ || !flush()) return false;
    uint8_t bytes[4];
    putLe32(bytes, 0, value);
    if (::pwrite(fd_, bytes, sizeof bytes, static_cast<off_t>(pos)) != static_cast<ssize_t>(sizeof bytes))
        failed_ = true;
    return !failed_;
}

bool OutputFile::close() {
    if (fd_ < 0) return !failed_;
    flush();
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
    return !failed_;
}

bool OutputFile::flush() {
    if (failed_) return false;
    const bool ok = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool OutputFile::writeAll(const uint8_t* data, size_t size) {
    while (size > 0 && !failed_) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            failed_ = true;
            break;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return !failed_;
}

}  // namespace ksw
