#include "convert/avi_headers.h"

#include <span>
#include <string_view>

#include "common/bytes.h"

namespace ksw {

namespace {

constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAvifIsInterleaved = 0x100;
constexpr uint32_t kAvifTrustChunkType = 0x800;
constexpr uint32_t kAudioBufferSize = 26880;
constexpr uint16_t kWaveFormatMulaw = 7;

class HeaderBytes {
public:
    void fourcc(std::string_view f) { bytes_.insert(bytes_.end(), f.begin(), f.begin() + 4); }
    void u16(uint16_t v) { bytes_.push_back(uint8_t(v)), bytes_.push_back(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); }
    size_t size() const { return bytes_.size(); }
    // Opens "LIST" <size> <type>; closeList() fills in the size.
    size_t openList(std::string_view type) {
        fourcc("LIST");
        const size_t at = size();
        u32(0);
        fourcc(type);
        return at;
    }
    void closeList(size_t at) { putLe32(bytes_, at, uint32_t(size() - at - 4)); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

std::string_view handlerOf(VideoCodec c) {
    return c == VideoCodec::Mpeg4 ? "divx" : c == VideoCodec::Mjpeg ? "MJPG" : "H264";
}
std::string_view compressionOf(VideoCodec c) {
    return c == VideoCodec::Mpeg4 ? "XVID" : c == VideoCodec::Mjpeg ? "MJPG" : "H264";
}

// MainAVIHeader. Audio-only files count audio chunks as frames of one millisecond.
void mainHeader(HeaderBytes& b, const AviStreams& s, AviPatchPositions& p) {
    b.fourcc("avih");
    b.u32(56);
    b.u32(s.video ? 1000000 / kVideoRate + 1 : 1000);  // microseconds per frame
    b.u32(s.video ? 0 : kAudioRate);                      // max bytes per second
    b.u32(0);                                             // padding granularity
    b.u32(s.video ? kAvifHasIndex | kAvifIsInterleaved : kAvifHasIndex | kAvifTrustChunkType);
    p.totalFrames = b.size();
    b.u32(0);  // total frames, patched
    b.u32(0);  // initial frames
    b.u32(s.video && s.audio ? 2 : 1);
    b.u32(s.video ? 0 : kAudioBufferSize);
    b.u32(s.video ? s.width : 0);
    b.u32(s.video ? s.height : 0);
    for (int i = 0; i < 4; ++i) b.u32(0);
}

void videoStreamList(HeaderBytes& b, const AviStreams& s, AviPatchPositions& p) {
    const size_t list = b.openList("strl");
    b.fourcc("strh");  // AVIStreamHeader
    b.u32(56);
    b.fourcc("vids");
    b.fourcc(handlerOf(s.codec));
    b.u32(0);  // flags
    b.u16(0);  // priority
    b.u16(0);  // language
    b.u32(0);  // initial frames
    b.u32(1);  // scale
    p.videoRate = b.size();
    b.u32(kVideoRate);  // rate, patched
    b.u32(0);           // start
    b.u32(0);           // length
    b.u32(0);           // suggested buffer size
    b.u32(10000);       // quality
    b.u32(0);           // sample size
    b.u16(0), b.u16(0), b.u16(uint16_t(s.width)), b.u16(uint16_t(s.height));  // frame rectangle
    b.fourcc("strf");  // BITMAPINFOHEADER
    b.u32(40);
    b.u32(40);
    b.u32(s.width);
    b.u32(s.height);
    b.u16(1);   // planes
    b.u16(24);  // bit count
    b.fourcc(compressionOf(s.codec));
    b.u32(s.width * 3 * s.height);
    for (int i = 0; i < 4; ++i) b.u32(0);
    b.closeList(list);
}

void audioStreamList(HeaderBytes& b, AviPatchPositions& p) {
    const size_t list = b.openList("strl");
    b.fourcc("strh");
    b.u32(56);
    b.fourcc("auds");
    b.u32(0);  // handler
    b.u32(0);  // flags
    b.u16(0);  // priority
    b.u16(0);  // language
    b.u32(0);  // initial frames
    b.u32(1);  // scale
    b.u32(kAudioRate);
    b.u32(0);  // start
    p.audioLength = b.size();
    b.u32(kAudioBufferSize);  // length, patched
    b.u32(kAudioBufferSize);  // suggested buffer size
    b.u32(0);                 // quality
    b.u32(1);                 // sample size
    for (int i = 0; i < 4; ++i) b.u16(0);
    b.fourcc("strf");  // WAVEFORMATEX
    b.u32(18);
    b.u16(kWaveFormatMulaw);
    b.u16(1);  // channels
    b.u32(kAudioRate);
    b.u32(kAudioRate);  // average bytes per second
    b.u16(1);           // block align
    b.u16(8);           // bits per sample
    b.u16(0);           // extra size
    b.closeList(list);
}

}  // namespace

std::vector<uint8_t> buildAviHeaders(const AviStreams& streams, AviPatchPositions& patches) {
    patches = {};
    HeaderBytes b;
    b.fourcc("RIFF");
    b.u32(0);  // file size - 8, patched
    b.fourcc("AVI ");
    const size_t hdrl = b.openList("hdrl");
    mainHeader(b, streams, patches);
    if (streams.video) videoStreamList(b, streams, patches);
    if (streams.audio) audioStreamList(b, patches);
    b.closeList(hdrl);
    b.fourcc("LIST");
    patches.moviSize = b.size();
    b.u32(0);  // patched
    b.fourcc("movi");
    return b.take();
}

}  // namespace ksw
