/*
 * Builds PES recordings by hand, together with the chunks an AVI made from them should hold. The
 * recording records each packet's bytes with raw while also keeping the expected video and audio
 * chunks. H.264 recordings put a private SEI carrying the picture size and a 90 kHz time stamp
 * before each frame's slice. Each expected unit is the form the unit takes after the time stamp is
 * written back.
 */
#include "recordings.h"

#include <stdexcept>

#include "common/bytes.h"

namespace ksw::test {

namespace {

void append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

Bytes videoPacket(uint8_t streamId, const Bytes& frame, uint32_t seconds, uint8_t sizeCode, bool lengthZero) {
    // The 41-byte header is filled with 0xFF; only the start code, id, flag bytes, header data
    // length, seconds and size code are set.
    Bytes p(41, 0xFF);
    p[0] = 0, p[1] = 0, p[2] = 1, p[3] = streamId;
    p[6] = 0x81, p[7] = 0x80, p[8] = 32;
    putBe32(p, 32, seconds);
    p[40] = sizeCode;
    append(p, frame);
    if (!lengthZero && p.size() - 6 > 0xFFFF) throw std::invalid_argument("frame too long for a packet length");
    // The length counts everything after the six-byte start. Example: a 1000-byte frame gives 35 +
    // 1000 = 1035. lengthZero writes 0, for an open-ended packet.
    putBe16(p, 4, lengthZero ? 0 : uint16_t(p.size() - 6));
    return p;
}

Bytes audioPacket(uint8_t streamId, const Bytes& samples) {
    Bytes p(32, 0xFF);
    p[0] = 0, p[1] = 0, p[2] = 1, p[3] = streamId;
    // samples + 26 equals p.size() - 6 once the 32-byte header and the samples are in place.
    putBe16(p, 4, uint16_t(samples.size() + 26));
    p[6] = 0x81, p[7] = 0x80, p[8] = 23;
    append(p, samples);
    return p;
}

void PesRecording::video(const Bytes& frame, uint32_t seconds, uint8_t streamId, uint8_t sizeCode, bool lengthZero) {
    raw(videoPacket(streamId, frame, seconds, sizeCode, lengthZero));
    Bytes chunk = frame;
    while (!chunk.empty() && chunk.back() == 0) chunk.pop_back();
    videoChunks.push_back(chunk);
}

void PesRecording::audio(const Bytes& samples, uint8_t streamId) {
    raw(audioPacket(streamId, samples));
    audioChunks.push_back(samples);
}

PesRecording mjpegRecording(const std::vector<Bytes>& frames, const Bytes* audio, uint8_t sizeCode) {
    // 8000 / 30 is truncated to 266 bytes per frame.
    constexpr size_t kPerFrame = 8000 / 30;
    PesRecording r;
    for (size_t i = 0; i < frames.size(); ++i) {
        r.video(frames[i], kBaseTime + uint32_t(i / 30), 0xD0, sizeCode);
        // Audio is added only while a full 266-byte slice is left, so short audio stops before the
        // video does.
        if (audio && (i + 1) * kPerFrame <= audio->size())
            r.audio(Bytes(audio->begin() + long(i * kPerFrame), audio->begin() + long((i + 1) * kPerFrame)));
    }
    return r;
}

Bytes privateSei(uint32_t width, uint32_t height, uint32_t time90k) {
    Bytes nal = {0, 0, 0, 1, 0x26, 5, 20};
    for (int i = 2; i < 12; ++i) nal.push_back(uint8_t(0x40 + i));  // rest of the identifier
    // Bits 31 to 4 of the time stamp go into four bytes of seven bits each, every byte with its
    // top bit set. The low four bits follow under a 0xF high nibble.
    for (int shift : {25, 18, 11, 4}) nal.push_back(uint8_t(0x80 | ((time90k >> shift) & 0x7F)));
    nal.push_back(uint8_t(0xF0 | (time90k & 0x0F)));
    for (uint32_t v : {width, height}) {
        // Each dimension is stored as a high byte with its top bit set, then the low byte.
        // Example: 720 is 0x2D0, giving 0x82 then 0xD0.
        nal.push_back(uint8_t(0x80 | ((v >> 8) & 0x7F)));
        nal.push_back(uint8_t(v));
    }
    nal.push_back(0xAA);  // last byte of user data
    nal.push_back(0x80);  // RBSP trailing bits
    return nal;
}

Bytes annexB(const Bytes& nal) {
    Bytes out = {0, 0, 0, 1};
    append(out, nal);
    return out;
}

H264Recording h264Recording(const std::vector<H264Frame>& frames, uint32_t width, uint32_t height,
                            uint32_t firstTime90k, uint32_t step90k) {
    H264Recording r;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t time = firstTime90k + uint32_t(i) * step90k;
        // The shifts 16, 8 and 0 check every adjacent byte pair of the big-endian value.
        for (int shift : {16, 8, 0})  // written back big-endian, two zero bytes would look like a start code
            if (((time >> shift) & 0xFFFF) == 0) throw std::invalid_argument("time stamp with a zero pair");
        Bytes unit, written;
        const auto& nals = frames[i].nals;
        // Every NAL unit but the slice comes before the SEI; a frame holding only a slice adds
        // nothing here.
        for (size_t k = 0; k + 1 < nals.size(); ++k) append(unit, annexB(nals[k]));  // SPS, PPS
        const size_t seiAt = unit.size();
        append(unit, privateSei(width, height, time));
        append(unit, annexB(nals.back()));
        // The file gets the SEI as privateSei wrote it.
        append(r.file, unit);
        // Offset: 4 start-code bytes, 1 header byte, then payload byte 12, where the time stamp is
        // written back big-endian.
        putBe32(unit, seiAt + 5 + 12, time);
        r.units.push_back(std::move(unit));
    }
    return r;
}

}  // namespace ksw::test
