#pragma once
// Files written so that their destination holds either its old content or the complete new
// one, never a half-written file, and never written through a name somebody else made.
//
// The content goes to a new file beside the destination, created with O_EXCL under a random
// name (a link planted under any name is never followed), is flushed to the disk, and is then
// renamed over the destination. Every failure removes the temporary file and leaves the
// destination as it was.
//
//   SafeFile file;
//   if (!file.create(path, 0600) || !file.write(text) || !file.commit()) report(file.error());

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ksw {

class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile() { discard(); }
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file beside destination with `mode` (less the umask). When the
    // destination exists, the new file gets no permission the old one lacks: an operator who
    // made a file private keeps it private. A destination that exists but is no regular file,
    // or that the caller may not write, is never replaced (EISDIR, EINVAL, EACCES). False,
    // with error() set, when no file was made.
    bool create(const std::filesystem::path& destination, mode_t mode);

    // The open temporary file, or -1. Writers that need positioned writes use it directly.
    int fd() const { return fd_; }
    const std::filesystem::path& tempPath() const { return tempPath_; }
    bool isOpen() const { return fd_ >= 0; }

    // Writes all bytes at the current position (retrying short writes).
    bool write(std::span<const uint8_t> bytes);
    bool write(std::string_view text);

    // Flushes the file to the disk, closes it and renames it over the destination. False
    // (temporary file removed, destination untouched, error() set) when any step fails.
    bool commit();
    // Closes and removes the temporary file; the destination is untouched.
    void discard();

    // errno of the step that failed.
    int error() const { return error_; }

private:
    bool fail();
    void forget();

    std::filesystem::path destination_;
    std::filesystem::path tempPath_;
    int fd_ = -1;
    int error_ = 0;
    int slot_ = -1;  // in the table of open temporary files
};

// Removes every temporary file a SafeFile has open, for a handler of SIGINT or SIGTERM that
// ends the program: async-signal-safe. Those files' commits then fail. (Up to 32 files open
// at once are known; a program writes one or two.)
void removeOpenTemporaryFiles() noexcept;

// The whole content in one go: create, write, commit. False with *error (errno) set on failure.
bool writeFileSafely(const std::filesystem::path& destination, std::string_view content, mode_t mode,
                     int* error = nullptr);

// Opens path for reading only when it is a regular file, without blocking on a FIFO or a
// device; -1 with errno set otherwise (EINVAL for anything that is not a regular file, EFBIG
// when it is larger than maxSize). The descriptor is blocking again once returned.
int openRegularFile(const std::filesystem::path& path, uint64_t maxSize = UINT64_MAX);

// Why an input could not be opened, for the operator: "it is not a regular file", "it is a
// folder", "it is too large", or the system's text for the errno.
std::string inputProblemText(int error);

// Reads the first `upTo` bytes (all of it by default) of a regular file of at most maxSize
// bytes into content. 0, or the errno of what failed (those of openRegularFile; EFBIG also
// when the file grows past maxSize while it is read).
int readRegularFile(const std::filesystem::path& path, uint64_t maxSize, std::string& content,
                    size_t upTo = SIZE_MAX);

}  // namespace ksw
