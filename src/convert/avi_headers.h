#pragma once
// The header block of the converter's AVI files, built in memory and written in one piece:
// RIFF, the hdrl list (avih, one strl per stream) and the opening of the movi list. All
// numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/pes_reader.h"

namespace ksw {

struct AviStreams {
    bool video = false;
    bool audio = false;
    VideoCodec codec = VideoCodec::Mjpeg;
    uint32_t width = 720;
    uint32_t height = 480;
};

// Where the values known only at the end sit in the header block (0: no such value).
struct AviPatchPositions {
    size_t riffSize = 4;
    size_t totalFrames = 48;
    size_t videoRate = 0;
    size_t audioLength = 0;
    size_t moviSize = 0;
};

inline constexpr uint32_t kVideoRate = 30;
inline constexpr uint32_t kAudioRate = 8000;  // G.711 mu-law, one byte per sample

std::vector<uint8_t> buildAviHeaders(const AviStreams& streams, AviPatchPositions& patches);

}  // namespace ksw
