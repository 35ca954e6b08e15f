// kswcfg convert: arguments, output and exit status.

#include <gtest/gtest.h>

#include <sstream>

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
    TempDir dir;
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
    TempDir dir;
    const auto& frames = jpegFrames(10, 176, 112);
    writeFile(dir.file("video.pes"), mjpegRecording(frames, nullptr, 0x18).file);
    writeFile(dir.file("both.pes"), mjpegRecording(frames, &mulawAudio(400), 0x18).file);
    const auto r = run({"--mode", "audio", dir.file("missing.pes"), dir.file("video.pes"), dir.file("both.pes")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, dir.file("both.avi") + "\n");
    EXPECT_EQ(r.err, "info: Couldn't open the file!\n" + dir.file("missing.pes") + ": not converted\n" +
                         "Warning: No audio data. Couldn't convert the file!\n" + dir.file("video.pes") +
                         ": not converted\n");
}

}  // namespace
}  // namespace ksw::test
