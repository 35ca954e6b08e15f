// The AVI header block, byte for byte, and where its late values are patched.

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "convert/avi_headers.h"
#include "test_files.h"

namespace ksw::test {
namespace {

Bytes hex(std::initializer_list<const char*> rows) {
    Bytes out;
    for (const char* row : rows)
        for (const char* p = row; *p; ++p) {
            if (*p == ' ') continue;
            out.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
            ++p;
        }
    return out;
}

// MJPEG 320 x 240 with audio.
const Bytes kVideoAudio = hex({
    "52494646 00000000 41564920",  // "RIFF", file size - 8 (patched), "AVI "
    "4C495354 26010000 6864726C",  // "LIST", 294, "hdrl"
    "61766968 38000000",           // "avih", 56
    "36820000 00000000 00000000",  // 33334 us per frame, max bytes/s 0, padding 0
    "10010000 00000000 00000000",  // flags has index | interleaved, total frames (patched), initial 0
    "02000000 00000000",           // 2 streams, suggested buffer 0
    "40010000 F0000000",           // 320 x 240
    "00000000 00000000 00000000 00000000",  // reserved
    "4C495354 74000000 7374726C",  // "LIST", 116, "strl"
    "73747268 38000000",           // "strh", 56
    "76696473 4D4A5047 00000000",  // "vids", "MJPG", flags 0
    "0000 0000 00000000",          // priority, language, initial frames
    "01000000 1E000000 00000000",  // scale 1, rate 30 (patched), start 0
    "00000000 00000000 10270000",  // length 0, suggested buffer 0, quality 10000
    "00000000 0000 0000 4001 F000",  // sample size 0, frame 0, 0, 320, 240
    "73747266 28000000",           // "strf", 40
    "28000000 40010000 F0000000",  // size 40, 320 x 240
    "0100 1800 4D4A5047",          // 1 plane, 24 bits, "MJPG"
    "00840300",                    // image size 320 * 3 * 240
    "00000000 00000000 00000000 00000000",
    "4C495354 5E000000 7374726C",  // "LIST", 94, "strl"
    "73747268 38000000",           // "strh", 56
    "61756473 00000000 00000000",  // "auds", handler 0, flags 0
    "0000 0000 00000000",          // priority, language, initial frames
    "01000000 401F0000 00000000",  // scale 1, rate 8000, start 0
    "00690000 00690000 00000000",  // length 26880 (patched), suggested buffer 26880, quality 0
    "01000000 0000 0000 0000 0000",  // sample size 1, rectangle 0
    "73747266 12000000",           // "strf", 18
    "0700 0100 401F0000 401F0000",  // mu-law, 1 channel, 8000 samples/s, 8000 bytes/s
    "0100 0800 0000",              // block align 1, 8 bits, no extra bytes
    "4C495354 00000000 6D6F7669",  // "LIST", size (patched), "movi"
});

TEST(AviHeaders, VideoAndAudioByteForByte) {
    AviPatchPositions p;
    const auto headers = buildAviHeaders({.video = true, .audio = true, .codec = VideoCodec::Mjpeg, .width = 320,
                                          .height = 240},
                                         p);
    EXPECT_EQ(headers, kVideoAudio);
    EXPECT_EQ(p.riffSize, 4u);
    EXPECT_EQ(p.totalFrames, 48u);
    EXPECT_EQ(p.videoRate, 132u);
    EXPECT_EQ(p.audioLength, 264u);
    EXPECT_EQ(p.moviSize, 318u);
}

TEST(AviHeaders, FourCcsAndMainHeaderFollowTheStreams) {
    struct {
        AviStreams streams;
        const char* handler;      // strh handler at 112
        const char* compression;  // strf compression at 188
        uint32_t usPerFrame, maxBytes, flags, streamCount, buffer, width;
    } const cases[] = {
        {{true, false, VideoCodec::Mpeg4, 704, 576}, "divx", "XVID", 33334, 0, 0x110, 1, 0, 704},
        {{true, false, VideoCodec::H264, 176, 144}, "H264", "H264", 33334, 0, 0x110, 1, 0, 176},
        {{false, true, VideoCodec::Mjpeg, 320, 240}, nullptr, nullptr, 1000, 8000, 0x810, 1, 26880, 0},
    };
    for (const auto& c : cases) {
        AviPatchPositions p;
        const auto h = buildAviHeaders(c.streams, p);
        const auto text = [&h](size_t at) { return std::string(h.begin() + long(at), h.begin() + long(at + 4)); };
        if (c.handler) {
            EXPECT_EQ(text(112), c.handler);
            EXPECT_EQ(text(188), c.compression);
            EXPECT_EQ(h.size(), 212u + 12);
        } else {
            EXPECT_EQ(text(108), "auds");  // the audio list takes the video list's place
            EXPECT_EQ(p.audioLength, 88u + 52);
            EXPECT_EQ(h.size(), 190u + 12);
        }
        const uint32_t expected[] = {c.usPerFrame, c.maxBytes, 0, c.flags, 0, 0, c.streamCount, c.buffer, c.width};
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(getLe32(h, 32 + 4 * i), expected[i]) << "avih value " << i;
    }
}

}  // namespace
}  // namespace ksw::test
