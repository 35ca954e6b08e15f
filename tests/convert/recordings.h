#pragma once
// Recordings as the video servers write them, built from real media, together with the
// chunks the converter must produce from them.

#include <cstdint>
#include <vector>

#include "media.h"
#include "test_files.h"

namespace ksw::test {

// A time stamp (seconds) whose bytes hold no zero pair, so no start code shows up in a header.
inline constexpr uint32_t kBaseTime = 1700000000;

// Video packet: 00 00 01 id, length (0: open-ended), two flag bytes, header data length 32;
// the header data holds the time stamp at byte 32 and the picture size code at byte 40;
// the frame follows from byte 41.
Bytes videoPacket(uint8_t streamId, const Bytes& frame, uint32_t seconds, uint8_t sizeCode, bool lengthZero = false);
// Audio packet: samples from byte 32, length = samples + 26.
Bytes audioPacket(uint8_t streamId, const Bytes& samples);

// Appends packets to a PES recording and keeps the chunks expected from them.
struct PesRecording {
    Bytes file;
    std::vector<Bytes> videoChunks;
    std::vector<Bytes> audioChunks;

    void video(const Bytes& frame, uint32_t seconds, uint8_t streamId = 0xD0, uint8_t sizeCode = 0x14,
               bool lengthZero = false);
    void audio(const Bytes& samples, uint8_t streamId = 0xC0);
    void raw(const Bytes& bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); }
};

// MJPEG frames at 30 a second, each followed by its 1/30 s of audio (when given). The size
// code must match the frames (0x14: 320 x 240, 0x18: 176 x 112).
PesRecording mjpegRecording(const std::vector<Bytes>& frames, const Bytes* audio, uint8_t sizeCode = 0x14);

// The recorder's private SEI NAL unit (with its 00 00 00 01 26 prefix): payload type 5,
// size 20, then 16 + 4 bytes holding the time stamp at bytes 12-16 and the picture size at
// bytes 17-20, all with marker bits so that no zero pair appears.
Bytes privateSei(uint32_t width, uint32_t height, uint32_t time90k);

struct H264Recording {
    Bytes file;
    std::vector<Bytes> units;  // expected chunks: the time stamp written back big-endian
};

// Units as the recorder writes them: SPS PPS SEI IDR, then SEI P for every other frame.
H264Recording h264Recording(const std::vector<H264Frame>& frames, uint32_t width, uint32_t height,
                            uint32_t firstTime90k, uint32_t step90k = 3000);

// Start code 00 00 00 01 and the NAL unit.
Bytes annexB(const Bytes& nal);

}  // namespace ksw::test
