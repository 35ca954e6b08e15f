// kswcfg convert: arguments, output and exit status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/convert_command.h"
#include "recordings.h"

namespace ksw::test {
namespace {

struct Run {
    int status;
    std::string out, err;
};

Run run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::runConvertCommand(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(ConvertCommand, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--mode"}, {"--mode", "both"}, {"--mode", "stereo", "a.pes"}, {"--mode=", "a.pes"}, {"-x", "a.pes"}};
    for (const auto& args : cases) {
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage: kswcfg convert [--mode both|video|audio] FILE..."), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(run({"--help"}).status, 0);
}

TEST(ConvertCommand, ConvertsEachFileAndPrintsItsAvi) {
    ScratchDir dir;
    const auto& frames = jpegFrames(10, 176, 112);
    writeFile(dir.file("a.pes"), mjpegRecording(frames, &mulawAudio(400), 0x18).file);
    writeFile(dir.file("-b.pes"), mjpegRecording(frames, nullptr, 0x18).file);
    const auto r = run({"--mode=video", dir.file("a.pes"), "--", dir.file("-b.pes")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("a.avi") + "\n" + dir.file("-b.avi") + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// A file that fails does not stop the others; the exit status tells.
TEST(ConvertCommand, AFailedFileGivesExitOne) {
    ScratchDir dir;
    const auto& frames = jpegFrames(10, 176, 112);
    writeFile(dir.file("video.pes"), mjpegRecording(frames, nullptr, 0x18).file);
    writeFile(dir.file("both.pes"), mjpegRecording(frames, &mulawAudio(400), 0x18).file);
    const auto r = run({"--mode", "audio", dir.file("missing.pes"), dir.file("video.pes"), dir.file("both.pes")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, dir.file("both.avi") + "\n");
    EXPECT_EQ(r.err, "info: Couldn't open the file!\n" + dir.file("missing.pes") +
                         ": not converted: No such file or directory\n" +
                         "Warning: No audio data. Couldn't convert the file!\n" + dir.file("video.pes") +
                         ": not converted\n");
}

// Inputs that are no recording: nothing written, exit 1, and the operator told why. A file
// without streams is processed, but a run in which no file held anything fails.
TEST(ConvertCommand, NothingToConvertGivesExitOne) {
    ScratchDir dir;
    writeFile(dir.file("noise.pes"), Bytes(5000, 0x11));
    auto r = run({dir.file("noise.pes")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, dir.file("noise.pes") + ": no video or audio data, no AVI written\n" +
                         "kswcfg convert: nothing converted: no file held video or audio data\n");
    std::filesystem::create_directory(dir.file("folder.pes"));
    r = run({dir.file("folder.pes")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.file("folder.pes") + ": not converted: it is a folder\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::vector<std::string>{}, [&] {
        std::vector<std::string> avis;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() != ".pes") avis.push_back(e.path().filename());
        return avis;
    }());
}

// A FIFO is refused at once instead of waiting for a writer that never comes.
TEST(ConvertCommand, AFifoIsRefusedWithoutWaiting) {
    ScratchDir dir;
    const std::string fifo = dir.file("cam.pes");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the command wait on the FIFO after all, a writer comes after 3 s and the test
    // fails on the time instead of hanging.
    std::thread rescue([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    const auto r = run({fifo});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    rescue.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(fifo + ": not converted: it is not a regular file\n"), std::string::npos) << r.err;
}

// The AVI is written under a name of its own: a link planted at NAME.avi.part by another
// user of a shared recording folder is left alone, and so is its target.
TEST(ConvertCommand, PlantedLinkBesideTheAviIsNotFollowed) {
    ScratchDir dir;
    writeFile(dir.file("victim"), {'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink(dir.file("victim"), dir.file("cam.avi.part"));
    writeFile(dir.file("cam.pes"), mjpegRecording(jpegFrames(10, 176, 112), nullptr, 0x18).file);
    const auto r = run({dir.file("cam.pes")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("victim")), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_GT(std::filesystem::file_size(dir.file("cam.avi")), 1000u);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cam.avi", "cam.avi.part", "cam.pes", "victim"}));
}

// Ctrl-C in the middle of a conversion leaves neither an AVI nor its temporary file.
TEST(ConvertCommand, InterruptedConversionLeavesNothingBehind) {
    ScratchDir dir;
    const Bytes piece = mjpegRecording(jpegFrames(30, 176, 112), &mulawAudio(1000), 0x18).file;
    {
        // About 300 MB: long enough to be caught in the middle.
        std::ofstream big(dir.file("long.pes"), std::ios::binary);
        for (size_t written = 0; written < (300u << 20); written += piece.size())
            big.write(reinterpret_cast<const char*>(piece.data()), std::streamsize(piece.size()));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ostringstream out, err;
        ::_exit(cli::runConvertCommand({dir.file("long.pes")}, out, err));
    }
    // Interrupted once its temporary file is there.
    bool seen = false;
    for (int wait = 0; wait < 5000 && !seen; ++wait) {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            seen = seen || e.path().extension() == ".part";
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(seen);
    if (WIFEXITED(status)) GTEST_SKIP() << "the conversion ended before the signal came";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"long.pes"});
}

}  // namespace
}  // namespace ksw::test
