// PES recordings with real MJPEG / MPEG-4 video and mu-law audio, converted and judged by
// ffprobe and an ffmpeg decode.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <sstream>

#include "avi_check.h"
#include "convert/pes_to_avi_converter.h"
#include "platform/notifier.h"
#include "recordings.h"

namespace ksw::test {
namespace {

// Each test writes its recording into dir_ and converts it with converter_. The notifier messages
// are collected in messages_ so tests can check warnings.
class PesConversion : public ::testing::Test {
protected:
    // The input is written under name inside the scratch directory; a name with a folder part
    // needs that folder to exist already.
    ConvertResult convert(const Bytes& file, ConvertMode mode, const std::string& name = "cam1.pes") {
        input_ = dir_.file(name);
        writeFile(input_, file);
        converter_.setMode(mode);
        return converter_.convert(input_);
    }
    void expectDecodes(const std::string& avi) {
        std::string log;
        EXPECT_TRUE(decodesCleanly(avi, log)) << log;
    }

    ScratchDir dir_;
    std::string input_;
    PesToAviConverter converter_;
    RecordingNotifier messages_;
    // Declared after messages_ because members are constructed in declaration order and this one
    // takes messages_ when it is built.
    ScopedNotifier scoped_{messages_};
};

std::vector<uint32_t> indexFlags(const AviFile& avi) {
    std::vector<uint32_t> flags;
    for (const auto& e : avi.index) flags.push_back(e.flags);
    return flags;
}

// 45 frames at 266 mu-law bytes each need 11970 of the 12000 bytes in 1500 ms, so every frame gets
// an audio chunk. That makes 90 index entries.
TEST_F(PesConversion, VideoAndAudioModeWritesBothStreams) {
    const auto r = mjpegRecording(jpegFrames(45, 320, 240), &mulawAudio(1500));
    const auto result = convert(r.file, ConvertMode::VideoAudio);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    EXPECT_EQ(result.outputPath, dir_.file("cam1.avi"));

    const AviFile avi = readAvi(result.outputPath);
    EXPECT_EQ(avi.chunkData("00dc"), r.videoChunks);
    EXPECT_EQ(avi.chunkData("01wb"), r.audioChunks);
    EXPECT_EQ(indexFlags(avi), std::vector<uint32_t>(90, 0x10));  // JPEGs and audio are key frames
    EXPECT_EQ(avi.le32(kTotalFramesAt), 45u);
    // Video time stamps are kBaseTime + i / 30 for i from 0 to 44, so they cover seconds 0 and 1.
    // The audio length is therefore 8000 samples.
    EXPECT_EQ(avi.le32(audioLengthAt(true)), 8000u);  // time stamps span one second
    EXPECT_EQ(streamSummary(result.outputPath),
              (std::vector<std::string>{"video mjpeg MJPG 320x240 30/1 45 packets",
                                        "audio pcm_mulaw 8000 Hz 1 ch 45 packets"}));
    expectDecodes(result.outputPath);
    EXPECT_EQ(demuxedPackets(result.outputPath, "v"), packetMd5s(r.videoChunks));
    EXPECT_EQ(demuxedPackets(result.outputPath, "a"), packetMd5s(r.audioChunks));
    EXPECT_TRUE(messages_.messages().empty());
}

// With video left out, audio is stream zero, so its chunks are tagged 00wb rather than 01wb.
TEST_F(PesConversion, AudioModeWritesOnlyAudioAsStreamZero) {
    const auto r = mjpegRecording(jpegFrames(45, 320, 240), &mulawAudio(1500));
    const auto result = convert(r.file, ConvertMode::Audio);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    const AviFile avi = readAvi(result.outputPath);
    EXPECT_EQ(avi.chunkData("00wb"), r.audioChunks);
    EXPECT_EQ(avi.chunks.size(), r.audioChunks.size());
    EXPECT_EQ(avi.le32(kMainFlagsAt), 0x810u);
    EXPECT_EQ(avi.le32(kTotalFramesAt), 45u);  // audio chunks
    // 45 chunks of 266 bytes is 11970 samples.
    EXPECT_EQ(avi.le32(audioLengthAt(false)), 45u * 266);  // no time stamps: one sample a byte
    EXPECT_EQ(streamSummary(result.outputPath), (std::vector<std::string>{"audio pcm_mulaw 8000 Hz 1 ch 45 packets"}));
    expectDecodes(result.outputPath);
    EXPECT_EQ(demuxedPackets(result.outputPath, "a"), packetMd5s(r.audioChunks));
}

TEST_F(PesConversion, VideoModeWritesOnlyVideo) {
    const auto r = mjpegRecording(jpegFrames(45, 320, 240), &mulawAudio(1500));
    const auto result = convert(r.file, ConvertMode::Video);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    const AviFile avi = readAvi(result.outputPath);
    EXPECT_EQ(avi.chunkData("00dc"), r.videoChunks);
    EXPECT_EQ(avi.chunks.size(), r.videoChunks.size());
    EXPECT_EQ(avi.le32(kStreamCountAt), 1u);
    EXPECT_EQ(streamSummary(result.outputPath), (std::vector<std::string>{"video mjpeg MJPG 320x240 30/1 45 packets"}));
    expectDecodes(result.outputPath);
}

TEST_F(PesConversion, AMissingStreamIsReportedAndNothingWritten) {
    // Size code 0x18 maps to 176 x 112 in the picture size table, and no audio is passed.
    const auto videoOnly = mjpegRecording(jpegFrames(10, 176, 112), nullptr, 0x18);
    PesRecording audioOnly;
    for (int i = 0; i < 10; ++i) audioOnly.audio(Bytes(200, uint8_t(0x50 + i)));
    PesRecording neither;  // only packets of streams the converter ignores
    // Only packets with stream id 0xBE, 20 bytes long; the converter finds no stream in them.
    for (int i = 0; i < 10; ++i) neither.raw(concat({Bytes{0, 0, 1, 0xBE, 0, 20}, Bytes(20, 0xFF)}));
    struct {
        const char* name;
        const Bytes& file;
        ConvertMode mode;
        ConvertStatus status;
        const char* warning;
    } const cases[] = {
        {"no audio, Audio mode", videoOnly.file, ConvertMode::Audio, ConvertStatus::NoMatchingStream,
         "No audio data. Couldn't convert the file!"},
        {"no video, Video mode", audioOnly.file, ConvertMode::Video, ConvertStatus::NoMatchingStream,
         "No video data. Couldn't convert the file!"},
        {"neither stream, Video/Audio mode", neither.file, ConvertMode::VideoAudio, ConvertStatus::NoStreams, nullptr},
    };
    for (const auto& c : cases) {
        messages_.clear();
        const auto result = convert(c.file, c.mode);
        EXPECT_EQ(result.status, c.status) << c.name;
        // Only the case with no streams at all counts as processed; a missing stream for the
        // chosen mode does not.
        EXPECT_EQ(result.processed(), c.warning == nullptr) << c.name;
        EXPECT_FALSE(exists(result.outputPath)) << c.name;
        const auto said = messages_.messages();
        if (c.warning) {
            ASSERT_EQ(said.size(), 1u) << c.name;
            EXPECT_EQ(said[0].caption, "Warning");
            EXPECT_EQ(said[0].icon, MessageIcon::Warning);
            EXPECT_EQ(said[0].text, c.warning);
        } else {
            EXPECT_TRUE(said.empty()) << c.name;
        }
    }
    // No AVI and no temporary file is left behind by any of the three cases.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "only the input is left";
}

// The video rate is the chunks per second of the time stamps, at most 30 and at least 1.
TEST_F(PesConversion, FrameRateFollowsChunksOverTheTimeStamps) {
    const auto& frames = jpegFrames(10, 176, 112);
    // Pairs of chunk count and expected rate over 10 seconds. 300 gives 30 and 150 gives 15. 600
    // would be 60 but is held at 30. 5 would be 0.5 but is raised to 1.
    const std::pair<int, uint32_t> cases[] = {{300, 30}, {150, 15}, {600, 30}, {5, 1}};
    for (const auto& [count, rate] : cases) {
        PesRecording r;
        for (int i = 0; i < count; ++i)
            r.video(frames[size_t(i) % frames.size()], kBaseTime + uint32_t(i * 10 / (count - 1)), 0xD0, 0x18);
        const auto result = convert(r.file, ConvertMode::VideoAudio);
        ASSERT_EQ(result.status, ConvertStatus::Converted);
        EXPECT_EQ(readAvi(result.outputPath).le32(kVideoRateAt), rate) << count << " chunks in 10 s";
        EXPECT_EQ(streamSummary(result.outputPath),
                  (std::vector<std::string>{"video mjpeg MJPG 176x112 " + std::to_string(rate) + "/1 " +
                                            std::to_string(count) + " packets"}));
    }
}

// Zero bytes after a frame are dropped; open-ended packets (needed for frames over 64 KiB),
// packets of other streams and bytes between packets do not disturb the chunks.
TEST_F(PesConversion, RecorderPaddingAndOpenEndedPacketsGiveTheBareFrames) {
    // The first frame has to be too long for a 16-bit packet length, so every frame goes into a
    // length-0 packet.
    const auto& big = jpegFrames(4, 640, 480, /*noisy=*/true);
    ASSERT_GT(big[0].size(), 0xFFFFu - 41) << "needs frames too long for a packet length";
    const auto& audio = mulawAudio(1000);
    PesRecording r;
    // 100 bytes before the first packet hold no start code and must be skipped.
    r.raw(Bytes(100, 0xFF));
    for (size_t i = 0; i < big.size(); ++i) {
        // Frame i gets i * 7 trailing zeros. The expected chunks are the plain frames, so the
        // converter has to strip them.
        r.video(concat({big[i], Bytes(i * 7, 0)}), kBaseTime, 0xD0, 0x12, /*lengthZero=*/true);
        // Stream id 0xBE with eight zero bytes goes between every video and audio packet.
        r.raw(concat({Bytes{0, 0, 1, 0xBE, 0, 8}, Bytes(8, 0)}));  // padding stream
        r.audio(Bytes(audio.begin(), audio.begin() + 400));
    }
    const auto result = convert(r.file, ConvertMode::VideoAudio);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    const AviFile avi = readAvi(result.outputPath);
    EXPECT_EQ(avi.chunkData("00dc"), big);
    EXPECT_EQ(avi.chunkData("01wb"), r.audioChunks);
    EXPECT_EQ(streamSummary(result.outputPath),
              (std::vector<std::string>{"video mjpeg MJPG 640x480 4/1 4 packets", "audio pcm_mulaw 8000 Hz 1 ch 4 packets"}));
    expectDecodes(result.outputPath);
}

TEST_F(PesConversion, Mpeg4KeyFramesAreThoseWithAZeroFourthByte) {
    // A GOP of 3 over 9 frames gives key frames at 0, 3 and 6, matching the index flags checked
    // below.
    const auto& frames = mpeg4Frames(9, 3, 352, 288);
    PesRecording r;
    for (const auto& f : frames) r.video(f, kBaseTime, 0xE0, 0x23);
    const auto result = convert(r.file, ConvertMode::VideoAudio);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    const AviFile avi = readAvi(result.outputPath);
    EXPECT_EQ(avi.chunkData("00dc"), frames);
    EXPECT_EQ(indexFlags(avi), (std::vector<uint32_t>{0x10, 0, 0, 0x10, 0, 0, 0x10, 0, 0}));
    EXPECT_EQ(avi.fourcc(112), "divx");
    EXPECT_EQ(streamSummary(result.outputPath), (std::vector<std::string>{"video mpeg4 XVID 352x288 9/1 9 packets"}));
    expectDecodes(result.outputPath);
}

// The streams are guessed from the start of a recording. A stream that first shows up later,
// or a codec that changes, still shapes the AVI (the file is written once more), and the
// bytes done only ever grow.
TEST_F(PesConversion, StreamsThatShowUpLateStillShapeTheAvi) {
    const auto& big = jpegFrames(4, 640, 480, /*noisy=*/true);
    const Bytes samples(mulawAudio(100).begin(), mulawAudio(100).begin() + 266);
    // Packets are added until the file is longer than kStreamLookAhead, so anything appended
    // afterwards lies beyond the look-ahead.
    const auto longStart = [&](bool video, bool audio) {
        PesRecording r;
        for (uint32_t i = 0; r.file.size() <= PesToAviConverter::kStreamLookAhead; ++i) {
            // The stamp advances one second per 30 frames.
            if (video) r.video(big[i % big.size()], kBaseTime + i / 30, 0xD0, 0x12, /*lengthZero=*/true);
            if (audio) r.audio(samples);
        }
        return r;
    };
    PesRecording lateAudio = longStart(true, false);
    for (int i = 0; i < 3; ++i) lateAudio.audio(samples);
    PesRecording lateVideo = longStart(false, true);
    for (const auto& frame : big) lateVideo.video(frame, kBaseTime + 2, 0xD0, 0x12, /*lengthZero=*/true);
    PesRecording lateCodec = longStart(true, false);
    // MPEG-4 frames with stream id 0xE0 follow the MJPEG ones. The result is still one video
    // stream, now with the MPEG-4 code.
    for (const auto& frame : mpeg4Frames(3, 3, 352, 288)) lateCodec.video(frame, kBaseTime + 9, 0xE0, 0x23);
    struct {
        const char* name;
        const PesRecording& recording;
        ConvertMode mode;
        uint32_t streams;
        const char* videoFourcc;
    } const cases[] = {
        {"audio after the look-ahead", lateAudio, ConvertMode::VideoAudio, 2, "MJPG"},
        {"video after the look-ahead, Video mode", lateVideo, ConvertMode::Video, 1, "MJPG"},
        {"video after the look-ahead, Video/Audio mode", lateVideo, ConvertMode::VideoAudio, 2, "MJPG"},
        {"MPEG-4 after MJPEG", lateCodec, ConvertMode::VideoAudio, 1, "divx"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<uint64_t, uint64_t>> progress;
        // Every progress report is recorded as a pair of bytes done and total.
        converter_.setProgress([&progress](uint64_t done, uint64_t total) { progress.emplace_back(done, total); });
        const auto result = convert(c.recording.file, c.mode);
        ASSERT_EQ(result.status, ConvertStatus::Converted) << c.name;
        EXPECT_TRUE(messages_.messages().empty()) << c.name;
        const AviFile avi = readAvi(result.outputPath);
        EXPECT_EQ(avi.le32(kStreamCountAt), c.streams) << c.name;
        EXPECT_EQ(avi.fourcc(112), c.videoFourcc) << c.name;
        EXPECT_EQ(avi.chunkData("00dc"), c.recording.videoChunks) << c.name;
        EXPECT_EQ(avi.chunkData("01wb"), c.streams == 2 ? c.recording.audioChunks : std::vector<Bytes>{}) << c.name;
        ASSERT_FALSE(progress.empty()) << c.name;
        // The last report must reach the total, and the loop below checks that done never falls
        // back, even when the AVI is written again.
        EXPECT_EQ(progress.back().first, progress.back().second) << c.name;
        for (size_t i = 1; i < progress.size(); ++i)
            EXPECT_LE(progress[i - 1].first, progress[i].first) << c.name << ", report " << i;
    }
}

TEST(AviPath, TheFileNamesExtensionBecomesAvi) {
    // The last extension is replaced; a dot in a folder name is left alone; a name with no
    // extension gets .avi; an upper-case .PES is replaced as well.
    const std::pair<const char*, const char*> cases[] = {
        {"/rec.d/cam1.pes", "/rec.d/cam1.avi"}, {"/rec/cam1.x.pes", "/rec/cam1.x.avi"},
        {"/rec/cam1", "/rec/cam1.avi"},          {"cam1.PES", "cam1.avi"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(aviPathFor(in), out);
}

TEST_F(PesConversion, TheAviIsWrittenBesideItsInputInADottedFolder) {
    std::filesystem::create_directory(dir_.path() / "rec.d");
    const auto result = convert(mjpegRecording(jpegFrames(10, 176, 112), nullptr, 0x18).file, ConvertMode::Video, "rec.d/cam1.pes");
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    EXPECT_TRUE(exists(dir_.file("rec.d/cam1.avi")));
    // The dot in rec.d is not taken as an extension, so no rec.avi appears in the parent folder.
    EXPECT_FALSE(exists(dir_.file("rec.avi")));
}

TEST_F(PesConversion, AnInputThatCannotBeOpenedIsReportedAndTheNextFileConverts) {
    // A directory with a .pes name exists but cannot be opened as a file, just like a missing
    // path.
    std::filesystem::create_directory(dir_.path() / "folder.pes");
    for (const auto& path : {dir_.file("missing.pes"), dir_.file("folder.pes")}) {
        messages_.clear();
        EXPECT_EQ(converter_.convert(path).status, ConvertStatus::InputError);
        const auto said = messages_.messages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].caption, "info");
        EXPECT_EQ(said[0].text, "Couldn't open the file!");
    }
    // A failed input leaves converter_ ready for the next file.
    EXPECT_EQ(convert(mjpegRecording(jpegFrames(10, 176, 112), nullptr, 0x18).file, ConvertMode::Video).status,
              ConvertStatus::Converted);
}

TEST_F(PesConversion, AnOutputThatCannotBeCreatedIsReportedWithItsPath) {
    // A directory of the output's name blocks its creation.
    std::filesystem::create_directory(dir_.path() / "cam1.avi");
    std::ostringstream err;
    converter_.setErrorStream(err);
    const auto result = convert(mjpegRecording(jpegFrames(10, 176, 112), nullptr, 0x18).file, ConvertMode::Video);
    EXPECT_EQ(result.status, ConvertStatus::OutputError);
    EXPECT_EQ(err.str(), "error: file create error " + dir_.file("cam1.avi") + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.file("cam1.avi")));
    // The two entries are the input and the blocking directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

// A write that fails half-way (here: the file size limit) leaves neither a broken AVI nor a
// temporary file, and an AVI from an earlier conversion stays as it was.
TEST_F(PesConversion, AFailedWriteLeavesNoPartialFile) {
    writeFile(dir_.file("cam1.avi"), Bytes{'o', 'l', 'd'});
    const auto r = mjpegRecording(jpegFrames(45, 320, 240), &mulawAudio(1500));
    std::ostringstream err;
    converter_.setErrorStream(err);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the size limit fails instead of ending the process, so
    // the converter sees the error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The input is written before the limit is lowered, so only the converter's own writes are
    // capped at 64 KiB.
    writeFile(dir_.file("cam1.pes"), r.file);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    converter_.setMode(ConvertMode::VideoAudio);
    const auto result = converter_.convert(dir_.file("cam1.pes"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.status, ConvertStatus::OutputError);
    EXPECT_EQ(err.str(), "error: file write error " + dir_.file("cam1.avi") + "\n");
    EXPECT_EQ(readFile(dir_.file("cam1.avi")), (Bytes{'o', 'l', 'd'}));
    // Only the input and the earlier cam1.avi remain: no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

}  // namespace
}  // namespace ksw::test
