// Damaged and hostile recordings: the converter ends, writes either nothing or a sound AVI,
// and keeps what it could read.

#include <gtest/gtest.h>

#include <random>

#include "avi_check.h"
#include "convert/pes_to_avi_converter.h"
#include "platform/notifier.h"
#include "recordings.h"

namespace ksw::test {
namespace {

class BadInput : public ::testing::Test {
protected:
    ConvertResult convert(const Bytes& file, ConvertMode mode = ConvertMode::VideoAudio) {
        writeFile(dir_.file("bad.pes"), file);
        std::filesystem::remove(dir_.file("bad.avi"));
        converter_.setMode(mode);
        return converter_.convert(dir_.file("bad.pes"));
    }
    // Converted or refused, never failed; a written AVI holds together for us and ffprobe.
    AviFile expectSound(const ConvertResult& result, const std::string& what) {
        EXPECT_NE(result.status, ConvertStatus::InputError) << what;
        EXPECT_NE(result.status, ConvertStatus::OutputError) << what;
        if (result.status != ConvertStatus::Converted) {
            EXPECT_FALSE(exists(result.outputPath)) << what;
            return {};
        }
        SCOPED_TRACE(what);
        probeStreams(result.outputPath, /*damagedContents=*/true);
        return readAvi(result.outputPath);
    }

    ScratchDir dir_;
    PesToAviConverter converter_;
    RecordingNotifier messages_;
    ScopedNotifier scoped_{messages_};
};

void expectPrefix(const std::vector<Bytes>& got, const std::vector<Bytes>& source, const std::string& what) {
    ASSERT_LE(got.size(), source.size()) << what;
    const auto sums = packetMd5s(got), sourceSums = packetMd5s(source);
    for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(sums[i], sourceSums[i]) << what << " chunk " << i;
}

TEST_F(BadInput, TruncatedRecordingsKeepTheirWholeChunks) {
    const auto pes = mjpegRecording(jpegFrames(10, 176, 112), &mulawAudio(400), 0x18);
    const auto h264 = h264Recording(x264Frames(12, 5, 176, 144), 176, 144, 0x11223344);
    for (const auto* source : {&pes.file, &h264.file}) {
        const size_t n = source->size();
        for (size_t cut : {size_t(0), size_t(3), size_t(5), size_t(6), size_t(40), size_t(41), size_t(120), n / 3,
                           n / 2, n - 1}) {
            const std::string what = std::to_string(cut) + " of " + std::to_string(n) + " bytes";
            const auto avi = expectSound(convert(Bytes(source->begin(), source->begin() + long(cut))), what);
            if (source == &pes.file) {
                expectPrefix(avi.chunkData("00dc"), pes.videoChunks, what);
                expectPrefix(avi.chunkData("01wb"), pes.audioChunks, what);
            } else {
                expectPrefix(avi.chunkData("00dc"), h264.units, what);
            }
        }
    }
}

TEST_F(BadInput, GarbageNeverBreaksTheConverter) {
    std::mt19937 random(5);
    const auto bytes = [&random](size_t n) {
        Bytes b(n);
        for (auto& v : b) v = uint8_t(random());
        return b;
    };
    Bytes codes;  // random packets: ids, lengths and contents
    while (codes.size() < 1 << 20) {
        const uint8_t ids[] = {0xC0, 0xD0, 0xE0, 0xBE, 0xBA};
        const Bytes body = bytes(random() % 300);
        codes = concat({codes, Bytes{0, 0, 1, ids[random() % 5], uint8_t(random() % 2), uint8_t(random())}, body});
    }
    Bytes plainH264;  // an encoder's stream without the recorder's SEI: no unit can be cut
    for (const auto& f : x264Frames(12, 5, 176, 144))
        for (const auto& nal : f.nals) plainH264 = concat({plainH264, annexB(nal)});
    const std::pair<const char*, Bytes> cases[] = {
        {"random bytes", bytes(2 << 20)},
        {"random packets", codes},
        {"H.264 start then random bytes", concat({Bytes{0, 0, 0, 1, 0x67}, bytes(1 << 20)})},
        {"plain H.264 stream", plainH264},
    };
    for (const auto& [name, file] : cases)
        for (auto mode : {ConvertMode::VideoAudio, ConvertMode::Video, ConvertMode::Audio})
            expectSound(convert(file, mode), name);
}

// An open-ended packet with no start code behind it for over 256 KiB is dropped, at the
// start and at the end of a recording; the packets around it are kept.
TEST_F(BadInput, AnOpenEndedPacketThatNeverEndsIsDropped) {
    const auto r = mjpegRecording(jpegFrames(10, 176, 112), &mulawAudio(400), 0x18);
    const Bytes endless = concat({videoPacket(0xD0, {}, kBaseTime, 0x18, true), Bytes(1 << 20, 0xFF)});
    for (const auto& file : {concat({endless, r.file}), concat({r.file, endless})}) {
        const auto result = convert(file);
        const auto avi = expectSound(result, "endless packet");
        std::string log;
        EXPECT_TRUE(decodesCleanly(result.outputPath, log)) << log;
        EXPECT_EQ(packetMd5s(avi.chunkData("00dc")), packetMd5s(r.videoChunks));
        EXPECT_EQ(packetMd5s(avi.chunkData("01wb")), packetMd5s(r.audioChunks));
    }
}

// A video packet too short for the fields read from it ends every pass where it stands.
TEST_F(BadInput, AMalformedPacketEndsTheRecording) {
    const auto& frames = jpegFrames(10, 176, 112);
    const Bytes tooShort = {0, 0, 1, 0xD0, 0, 30, 0x81, 0x80, 20};  // 36 bytes, the size code would be byte 40
    const Bytes headerPastEnd = {0, 0, 1, 0xD0, 0, 36, 0x81, 0x80, 34};  // 42 bytes, the frame would start at 43
    for (const Bytes& broken : {tooShort, headerPastEnd}) {
        PesRecording r;
        for (size_t i = 0; i < 4; ++i) r.video(frames[i], kBaseTime, 0xD0, 0x18);
        r.raw(concat({broken, Bytes(size_t(broken[5]) + 6 - broken.size(), 0x77)}));
        for (size_t i = 5; i < 10; ++i) r.raw(videoPacket(0xD0, frames[i], kBaseTime, 0x18));
        const auto avi = expectSound(convert(r.file), "malformed packet");
        EXPECT_EQ(packetMd5s(avi.chunkData("00dc")), packetMd5s(r.videoChunks));
    }
}

// 864,001 one-byte audio packets: the file ends with the first 864,000 chunks.
TEST_F(BadInput, AFileOverTheChunkLimitKeepsTheFirstChunks) {
    const Bytes packet = audioPacket(0xC0, {0x7F});
    Bytes file;
    file.reserve(packet.size() * 864001);
    for (int i = 0; i < 864001; ++i) file.insert(file.end(), packet.begin(), packet.end());
    const auto result = convert(file);
    ASSERT_EQ(result.status, ConvertStatus::Converted);
    EXPECT_EQ(result.audioChunks, 864000u);
    const auto avi = readAvi(result.outputPath);
    EXPECT_EQ(avi.chunks.size(), 864000u);
    EXPECT_EQ(avi.le32(kTotalFramesAt), 864000u);
    EXPECT_EQ(avi.le32(audioLengthAt(false)), 864000u);
    EXPECT_EQ(streamSummary(result.outputPath), (std::vector<std::string>{"audio pcm_mulaw 8000 Hz 1 ch 864000 packets"}));
}

}  // namespace
}  // namespace ksw::test
