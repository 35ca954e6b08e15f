/*
 * Writes files through a randomly named temporary file beside the destination that is flushed and
 * then renamed over it, and opens or reads inputs only when they are regular files within a size
 * limit. SafeFile::create makes the temporary file and records its path in a fixed table of slots,
 * write fills it, and commit or discard ends it, clearing the slot through forget.
 * removeOpenTemporaryFiles walks the same table from a signal handler, so that table is the state
 * shared between every SafeFile and the handler. readRegularFile builds on openRegularFile.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace ksw {

namespace {

// Six letters or digits from the kernel's random source: names nobody can guess ahead.
std::string randomTag() {
    // The modulo below picks one of these 62 characters per byte; sizeof also counts the closing
    // NUL, hence the minus one. Example: byte 200 gives 200 % 62 = 14, the letter 'o'.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No random source: the clock still differs between attempts, and O_EXCL keeps it safe.
        uint64_t t = static_cast<uint64_t>(::clock()) ^ (static_cast<uint64_t>(::getpid()) << 20);
        // Each byte takes the low eight bits of t after a further shift by five, so consecutive
        // bytes draw on overlapping bits of the clock and process ID mix.
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(t >>= 5);
    }
    std::string tag;
    for (uint8_t b : bytes) tag += kLetters[b % (sizeof kLetters - 1)];
    return tag;
}

// Makes the rename itself durable: the folder's entry is flushed too. Best effort.
void syncFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary files open now. A fixed table of lock-free flags, so that a signal handler may
// walk it: `live` says that `path` names an open temporary file.
struct OpenFile {
    std::atomic<bool> taken{false};
    std::atomic<bool> live{false};
    char path[PATH_MAX] = {};
};
OpenFile openFiles[32];

// Returns the claimed slot, or -1 when the path does not fit PATH_MAX or all 32 slots are taken;
// such a file still works but removeOpenTemporaryFiles does not know it.
int remember(const std::filesystem::path& path) {
    if (path.native().size() >= PATH_MAX) return -1;
    for (int i = 0; i < 32; ++i) {
        if (openFiles[i].taken.exchange(true)) continue;
        // The whole path, NUL included, is copied before live is set, so a signal handler never
        // sees a half-copied name.
        std::memcpy(openFiles[i].path, path.c_str(), path.native().size() + 1);
        openFiles[i].live.store(true);
        return i;
    }
    return -1;
}

}  // namespace

// exchange(false) means each live file is unlinked at most once, even when the handler runs twice.
void removeOpenTemporaryFiles() noexcept {
    for (OpenFile& file : openFiles)
        if (file.live.exchange(false)) ::unlink(file.path);
}

// live is cleared before taken, so no new remember can reuse the slot and overwrite the path while
// a handler may still unlink it.
void SafeFile::forget() {
    if (slot_ < 0) return;
    openFiles[slot_].live.store(false);
    openFiles[slot_].taken.store(false);
    slot_ = -1;
}

bool SafeFile::create(const std::filesystem::path& destination, mode_t mode) {
    discard();
    destination_ = destination;
    error_ = 0;
    struct stat existing {};
    const bool exists = ::stat(destination.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        error_ = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (exists && ::access(destination.c_str(), W_OK) != 0) {
        error_ = errno;
        return false;
    }
    // Only EEXIST, a random name already in use, leads to another name; up to 100 names are tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath_ = destination;
        tempPath_ += "." + randomTag() + ".part";
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) break;
        if (errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = errno;
        tempPath_.clear();
        return false;
    }
    slot_ = remember(tempPath_);
    struct stat created {};
    if (exists && ::fstat(fd_, &created) == 0) {
        // Example: mode 0600 over a destination at 0400 gives kept 0400, so fchmod drops the write
        // bit; over 0640, kept stays 0600 and no fchmod is needed.
        const mode_t kept = created.st_mode & existing.st_mode & 07777;
        if (kept != (created.st_mode & 07777) && ::fchmod(fd_, kept) != 0) return fail();
    }
    return true;
}

bool SafeFile::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return true;
}

bool SafeFile::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool SafeFile::commit() {
    if (fd_ < 0) return false;
    if (error_ != 0) return fail();
    if (::fsync(fd_) != 0) return fail();
    // fd_ and the slot are cleared before close, so from here neither discard nor
    // removeOpenTemporaryFiles touches this file.
    const int fd = fd_;
    fd_ = -1;
    forget();
    if (::close(fd) != 0) {
        error_ = errno;
        ::unlink(tempPath_.c_str());
        return false;
    }
    if (std::rename(tempPath_.c_str(), destination_.c_str()) != 0) {
        error_ = errno;
        ::unlink(tempPath_.c_str());
        return false;
    }
    syncFolder(destination_);
    tempPath_.clear();
    return true;
}

void SafeFile::discard() {
    if (fd_ < 0) return;
    forget();
    ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool SafeFile::fail() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    const int kept = error_;
    discard();
    error_ = kept;
    return false;
}

bool writeFileSafely(const std::filesystem::path& destination, std::string_view content, mode_t mode, int* error) {
    SafeFile file;
    const bool ok = file.create(destination, mode) && file.write(content) && file.commit();
    if (!ok && error) *error = file.error();
    return ok;
}

// The checks use fstat on the opened descriptor, so they describe the very file returned, not
// whatever the name pointed at before.
int openRegularFile(const std::filesystem::path& path, uint64_t maxSize) {
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    int why = 0;
    if (::fstat(fd, &st) != 0)
        why = errno;
    else if (S_ISDIR(st.st_mode))
        why = EISDIR;
    else if (!S_ISREG(st.st_mode))
        why = EINVAL;
    else if (static_cast<uint64_t>(st.st_size) > maxSize)
        why = EFBIG;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        why = errno;
    if (why == 0) return fd;
    ::close(fd);
    // errno is set only after close, which may change it.
    errno = why;
    return -1;
}

std::string inputProblemText(int error) {
    switch (error) {
        case EINVAL: return "it is not a regular file";
        case EISDIR: return "it is a folder";
        case EFBIG: return "it is too large";
        default: return std::strerror(error);
    }
}

int readRegularFile(const std::filesystem::path& path, uint64_t maxSize, std::string& content, size_t upTo) {
    content.clear();
    const int fd = openRegularFile(path, maxSize);
    if (fd < 0) return errno;
    // One byte more than allowed shows a file that grew past maxSize since it was opened.
    const uint64_t want = std::min<uint64_t>(upTo, maxSize == UINT64_MAX ? maxSize : maxSize + 1);
    int error = 0;
    char buffer[64 << 10];
    // Example: maxSize 100 with upTo at its default gives want 101, so reading a 101st byte shows
    // the file grew; the UINT64_MAX case keeps maxSize + 1 from wrapping to 0.
    while (content.size() < want) {
        const ssize_t n = ::read(fd, buffer, std::min<uint64_t>(sizeof buffer, want - content.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    if (error == 0 && content.size() > maxSize) error = EFBIG;
    ::close(fd);
    if (error != 0) content.clear();
    return error;
}

}  // namespace ksw
