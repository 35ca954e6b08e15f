#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/safe_file.h"
#include "support/scratch_dir.h"

using namespace ksw;
using ksw::test::readFile;
using ksw::test::ScratchDir;
using ksw::test::writeFile;

namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs with a known umask, restored afterwards.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

}  // namespace

TEST(SafeFile, ReplacesDestinationAndLeavesNothingElse) {
    ScratchDir dir;
    writeFile(dir / "out.ini", "old");
    ASSERT_TRUE(writeFileSafely(dir / "out.ini", "new content", 0600));
    EXPECT_EQ(readFile(dir / "out.ini"), "new content");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.ini"});
}

// The mode asked for, less the umask, and never more than an existing file allowed.
TEST(SafeFile, ModeOfNewAndReplacedFiles) {
    const Umask mask(022);
    struct Case {
        int existing;  // -1: no file yet
        mode_t asked;
        mode_t expected;
    } cases[] = {
        {-1, 0600, 0600},  {-1, 0666, 0644},  {0644, 0600, 0600},
        {0600, 0666, 0600}, {0640, 0644, 0640}, {0604, 0666, 0604},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const auto file = dir / "f";
        if (c.existing >= 0) {
            writeFile(file, "old");
            ::chmod(file.c_str(), mode_t(c.existing));
        }
        ASSERT_TRUE(writeFileSafely(file, "x", c.asked)) << std::oct << c.existing;
        EXPECT_EQ(modeOf(file), c.expected) << std::oct << c.existing << " " << c.asked;
    }
}

// A link planted beside the destination, under any name, is never written through.
TEST(SafeFile, PlantedLinksAreNotFollowed) {
    ScratchDir dir;
    writeFile(dir / "victim", "precious");
    // Every name the old fixed-name writers used.
    for (const char* name : {"out.avi.part", "out.avi.tmp", "out.avi.1-0.part"})
        std::filesystem::create_symlink(dir / "victim", dir / name);
    SafeFile file;
    ASSERT_TRUE(file.create(dir / "out.avi", 0644));
    EXPECT_EQ(dir.path(), file.tempPath().parent_path());
    ASSERT_TRUE(file.write("converted"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(dir / "victim"), "precious");
    EXPECT_EQ(readFile(dir / "out.avi"), "converted");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "out.avi"));
}

TEST(SafeFile, FailuresLeaveNoTemporaryFile) {
    ScratchDir dir;
    {  // Discarded (or dropped) before commit: nothing written.
        SafeFile file;
        ASSERT_TRUE(file.create(dir / "a", 0600));
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_TRUE(dir.names().empty());

    // A folder is never replaced.
    std::filesystem::create_directory(dir / "folder");
    int error = 0;
    EXPECT_FALSE(writeFileSafely(dir / "folder", "x", 0600, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});

    // No folder to create the file in.
    EXPECT_FALSE(writeFileSafely(dir / "missing" / "a", "x", 0600, &error));
    EXPECT_EQ(error, ENOENT);
}

TEST(SafeFile, WriteErrorFailsTheCommit) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScratchDir dir;
    SafeFile file;
    ASSERT_TRUE(file.create(dir / "a", 0600));
    // A full disk: the temporary file's descriptor replaced by /dev/full's.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ::dup2(full, file.fd());
    ::close(full);
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), ENOSPC);
    EXPECT_TRUE(dir.names().empty());
}

// A program ended by a signal leaves no temporary file: its handler removes them, and a commit
// after that fails instead of putting anything in place.
TEST(SafeFile, SignalHandlerRemovesOpenTemporaryFiles) {
    ScratchDir dir;
    writeFile(dir / "kept", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeFile a, b;
        if (!a.create(dir / "a.avi", 0644) || !a.write("half") || !b.create(dir / "kept", 0600)) ::_exit(2);
        struct sigaction action {};
        action.sa_handler = [](int) {
            removeOpenTemporaryFiles();
            ::_exit(0);
        };
        ::sigaction(SIGTERM, &action, nullptr);
        ::raise(SIGTERM);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept"});

    SafeFile file;
    ASSERT_TRUE(file.create(dir / "kept", 0600));
    removeOpenTemporaryFiles();
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_EQ(readFile(dir / "kept"), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept"});
}

// Inputs: only regular files, opened without waiting, within the size given.
TEST(OpenRegularFile, RefusesWhatIsNoRegularFile) {
    ScratchDir dir;
    writeFile(dir / "plain", "12345");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::filesystem::path path;
        uint64_t cap;
        int error;  // 0: opened
    } cases[] = {
        {dir / "plain", UINT64_MAX, 0}, {dir / "plain", 5, 0},      {dir / "plain", 4, EFBIG},
        {dir / "fifo", UINT64_MAX, EINVAL}, {dir / "folder", UINT64_MAX, EISDIR}, {"/dev/zero", UINT64_MAX, EINVAL},
        {dir / "none", UINT64_MAX, ENOENT},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        errno = 0;
        const int fd = openRegularFile(c.path, c.cap);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.path;
        if (c.error == 0) {
            ASSERT_GE(fd, 0) << c.path;
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1) << c.path;
            EXPECT_EQ(errno, c.error) << c.path;
        }
    }
}
