// Raw H.264 recordings (libx264 with the recorder's private SEI), converted and judged by
// ffprobe and an ffmpeg decode.

#include <gtest/gtest.h>

#include "avi_check.h"
#include "convert/pes_to_avi_converter.h"
#include "platform/notifier.h"
#include "recordings.h"

namespace ksw::test {
namespace {

constexpr uint32_t kFirst90k = 0x11223344;  // 3193.9 s

class H264Conversion : public ::testing::Test {
protected:
    ConvertResult convert(const Bytes& file, ConvertMode mode = ConvertMode::VideoAudio) {
        input_ = dir_.file("cam2.pes");
        writeFile(input_, file);
        PesToAviConverter converter;
        converter.setMode(mode);
        return converter.convert(input_);
    }
    void expectDecodes(const std::string& avi) {
        std::string log;
        EXPECT_TRUE(decodesCleanly(avi, log)) << log;
    }

    ScratchDir dir_;
    std::string input_;
    RecordingNotifier messages_;
    ScopedNotifier scoped_{messages_};
};

// 40 frames end on a P unit, 41 on an SPS unit: either way the last unit reaches the end of
// the file and is kept whole.
TEST_F(H264Conversion, UnitsBecomeChunksWithTheTimeStampWrittenBack) {
    for (int count : {40, 41}) {
        const auto r = h264Recording(x264Frames(count, 10, 176, 144), 176, 144, kFirst90k);
        const auto result = convert(r.file);
        ASSERT_EQ(result.status, ConvertStatus::Converted);
        const AviFile avi = readAvi(result.outputPath);
        EXPECT_EQ(avi.chunkData("00dc"), r.units) << count;
        std::vector<uint32_t> flags, expectedFlags;
        for (const auto& e : avi.index) flags.push_back(e.flags);
        for (int i = 0; i < count; ++i) expectedFlags.push_back(i % 10 == 0 ? 0x10 : 0);  // units starting with an SPS
        EXPECT_EQ(flags, expectedFlags);
        EXPECT_EQ(avi.le32(kTotalFramesAt), uint32_t(count));
        // Time stamps 3193 s to 3195 s: 2 seconds.
        EXPECT_EQ(streamSummary(result.outputPath),
                  (std::vector<std::string>{"video h264 H264 176x144 20/1 " + std::to_string(count) + " packets"}));
        expectDecodes(result.outputPath);
        EXPECT_EQ(demuxedPackets(result.outputPath, "v"), packetMd5s(r.units));
    }
}

// Units whose SEI is missing or too short are written unchanged, so the slice after a short
// SEI is never overwritten; size and first time stamp come from the next readable SEI.
TEST_F(H264Conversion, UnitsWithoutAReadableSeiAreWrittenUnchanged) {
    const auto& frames = x264Frames(20, 10, 176, 144);
    auto r = h264Recording(frames, 176, 144, kFirst90k);
    Bytes file;
    std::vector<Bytes> expected;
    for (size_t i = 0; i < frames.size(); ++i) {
        Bytes unit;
        for (size_t k = 0; k + 1 < frames[i].nals.size(); ++k) unit = concat({unit, annexB(frames[i].nals[k])});
        const Bytes sei = privateSei(176, 144, kFirst90k + uint32_t(i) * 3000);
        if (i == 0) {
            // no SEI: the IDR frame joins the SPS unit as it is
        } else if (i == 7) {
            // A well-formed SEI of 9 payload bytes (an unregistered payload type, 6 bytes).
            unit = concat({unit, Bytes{0, 0, 0, 1, 0x26, 47, 6, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x80}});
        } else {
            unit = concat({unit, sei});
        }
        unit = concat({unit, annexB(frames[i].nals.back())});
        file = concat({file, unit});
        expected.push_back(i == 0 || i == 7 ? unit : r.units[i]);
    }
    const auto result = convert(file);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    EXPECT_EQ(readAvi(result.outputPath).chunkData("00dc"), expected);
    EXPECT_EQ(streamSummary(result.outputPath), (std::vector<std::string>{"video h264 H264 176x144 20/1 20 packets"}));
    expectDecodes(result.outputPath);
}

TEST_F(H264Conversion, AudioModeFindsNoAudio) {
    const auto r = h264Recording(x264Frames(10, 10, 176, 144), 176, 144, kFirst90k);
    const auto result = convert(r.file, ConvertMode::Audio);
    EXPECT_EQ(result.status, ConvertStatus::NoMatchingStream);
    EXPECT_FALSE(exists(result.outputPath));
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.messages()[0].text, "No audio data. Couldn't convert the file!");
}

}  // namespace
}  // namespace ksw::test
