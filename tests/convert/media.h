#pragma once
// Real media made by ffmpeg, from which the tests build their recordings. Each piece is
// made once per test process.

#include <vector>

#include "test_files.h"

namespace ksw::test {

// JPEG pictures of ffmpeg's test pattern; with noise they grow beyond 64 KiB at 640 x 480.
const std::vector<Bytes>& jpegFrames(int count, int width, int height, bool noisy = false);
// G.711 mu-law samples of a 440 Hz tone, 8000 per second.
const Bytes& mulawAudio(int milliseconds);

// One frame of a libx264 stream: its NAL units without start codes. SPS and PPS come
// before every IDR frame; there are no B-frames and the encoder's own SEI is left out.
struct H264Frame {
    std::vector<Bytes> nals;
    bool idr = false;
};
// MPEG-4 Visual frames as the recorder stores them: a key frame starts with the video object
// start code 00 00 01 00 (its fourth byte is 0), the others with a VOP start code.
const std::vector<Bytes>& mpeg4Frames(int count, int gop, int width, int height);

const std::vector<H264Frame>& x264Frames(int count, int gop, int width, int height);

}  // namespace ksw::test
