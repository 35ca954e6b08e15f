/*
 * Builds real test media by running ffmpeg on its lavfi test sources in a scratch directory and
 * reading the output back. Each producer keeps a function-static std::map keyed by its parameters
 * and returns a reference into it; std::map references stay valid when later keys are added, so
 * earlier results remain usable. A non-empty entry means the media was already made. MPEG-4 output
 * is cut into frames by scanning start codes, and libx264 output is split into NAL units and then
 * grouped into frames.
 */
#include "media.h"

#include <map>
#include <stdexcept>
#include <tuple>

#include "common/format.h"

namespace ksw::test {

namespace {

// -nostdin stops ffmpeg reading the terminal, -v error keeps the log to errors only, and -y
// overwrites. A non-zero exit throws with whatever runCommand put into log.
void ffmpeg(const std::string& arguments) {
    std::string log;
    if (runCommand("ffmpeg -nostdin -v error -y " + arguments, &log) != 0)
        throw std::runtime_error("ffmpeg failed: " + log);
}

// NAL units of an Annex B stream: the bytes between start codes (00 00 01), without the
// zero byte that lengthens a start code to four bytes.
std::vector<Bytes> splitNals(const Bytes& stream) {
    // Each entry is the index just past a 00 00 01. A four-byte code 00 00 00 01 is found by its
    // last three bytes, so its leading zero is left at the end of the previous NAL unit.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i + 3);
    std::vector<Bytes> nals;
    for (size_t k = 0; k < starts.size(); ++k) {
        // The end is the first byte of the next start code. Trailing zeros are then dropped.
        // Example: 00 00 00 01 67 AA 00 00 00 01 68 BB gives starts 4 and 10; the first end is 10
        // - 3 = 7, byte 6 is zero, so the end becomes 6 and the NAL unit is 67 AA.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        while (end > starts[k] && stream[end - 1] == 0) --end;
        nals.emplace_back(stream.begin() + long(starts[k]), stream.begin() + long(end));
    }
    return nals;
}

// NAL units before a slice, such as SPS and PPS, join that slice's frame. Units after the last
// slice are never pushed.
std::vector<H264Frame> groupFrames(const std::vector<Bytes>& nals) {
    std::vector<H264Frame> frames;
    H264Frame current;
    for (const auto& nal : nals) {
        const int type = nal[0] & 0x1F;
        if (type == 6 || type == 9) continue;  // encoder SEI, access unit delimiter
        current.nals.push_back(nal);
        if (type == 1 || type == 5) {  // one slice per frame ends the frame
            current.idr = type == 5;
            frames.push_back(std::move(current));
            // Resetting also clears idr for the next frame.
            current = {};
        }
    }
    return frames;
}

}  // namespace

const std::vector<Bytes>& jpegFrames(int count, int width, int height, bool noisy) {
    static std::map<std::tuple<int, int, int, bool>, std::vector<Bytes>> made;
    auto& frames = made[{count, width, height, noisy}];
    if (!frames.empty()) return frames;
    ScratchDir dir;
    ffmpeg(formatString("-f lavfi -i testsrc=size=%dx%d:rate=30 %s -frames:v %d -q:v 5 %s", width, height,
                        noisy ? "-vf noise=alls=40:allf=t+u" : "", count, quoted(dir.file("f%04d.jpg")).c_str()));
    // The image2 pattern numbers files from 1, so the loop reads f0001.jpg to f<count>.jpg.
    for (int i = 1; i <= count; ++i) frames.push_back(readFile(dir.file(formatString("f%04d.jpg", i))));
    return frames;
}

const Bytes& mulawAudio(int milliseconds) {
    static std::map<int, Bytes> made;
    auto& audio = made[milliseconds];
    if (!audio.empty()) return audio;
    ScratchDir dir;
    // Raw mu-law output is one byte per sample. 1500 ms therefore gives about 12000 bytes.
    ffmpeg(formatString("-f lavfi -i sine=frequency=440:sample_rate=8000:duration=%.3f -ac 1 -ar 8000 -f mulaw %s",
                        milliseconds / 1000.0, quoted(dir.file("a.ul")).c_str()));
    audio = readFile(dir.file("a.ul"));
    return audio;
}

const std::vector<Bytes>& mpeg4Frames(int count, int gop, int width, int height) {
    static std::map<std::tuple<int, int, int, int>, std::vector<Bytes>> made;
    auto& frames = made[{count, gop, width, height}];
    if (!frames.empty()) return frames;
    ScratchDir dir;
    ffmpeg(formatString("-f lavfi -i testsrc=size=%dx%d:rate=30 -frames:v %d -c:v mpeg4 -g %d -bf 0 -f m4v %s", width,
                        height, count, gop, quoted(dir.file("v.m4v")).c_str()));
    const Bytes stream = readFile(dir.file("v.m4v"));
    // A key frame is VOS, visual object, video object, VOL, ..., VOP; other frames a VOP
    // alone. Cuts go before VOS, video object and a VOP that follows a VOP; the pieces
    // starting with VOS (VOS and visual object headers) are left out.
    std::vector<size_t> cuts;
    // Holds the code byte of the previous start code, so a VOP following a VOP can be told apart
    // from the first VOP after the key-frame headers.
    uint8_t previous = 0;
    for (size_t i = 0; i + 3 < stream.size(); ++i) {
        if (stream[i] || stream[i + 1] || stream[i + 2] != 1) continue;
        const uint8_t code = stream[i + 3];
        if (code == 0xB0 || code == 0x00 || (code == 0xB6 && previous == 0xB6)) cuts.push_back(i);
        previous = code;
    }
    // The end of the stream closes the last piece.
    cuts.push_back(stream.size());
    // Example: VOS, visual object, video object, VOL, VOP, VOP gives cuts at VOS, video object,
    // the second VOP and the end. The VOS piece is dropped, leaving one key frame and one frame.
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
        if (stream[cuts[k] + 3] != 0xB0)
            frames.emplace_back(stream.begin() + long(cuts[k]), stream.begin() + long(cuts[k + 1]));
    return frames;
}

const std::vector<H264Frame>& x264Frames(int count, int gop, int width, int height) {
    static std::map<std::tuple<int, int, int, int>, std::vector<H264Frame>> made;
    auto& frames = made[{count, gop, width, height}];
    if (!frames.empty()) return frames;
    ScratchDir dir;
    // -bf 0 disables B-frames. -sc_threshold 0 stops scene-cut key frames, so IDR frames fall only
    // every gop frames. One thread keeps the output the same from run to run.
    ffmpeg(formatString("-f lavfi -i testsrc=size=%dx%d:rate=30 -frames:v %d -c:v libx264 -preset ultrafast "
                        "-pix_fmt yuv420p -bf 0 -g %d -sc_threshold 0 -threads 1 -f h264 %s",
                        width, height, count, gop, quoted(dir.file("v.h264")).c_str()));
    frames = groupFrames(splitNals(readFile(dir.file("v.h264"))));
    return frames;
}

}  // namespace ksw::test
