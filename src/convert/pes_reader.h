#pragma once
// Packets of a PES recording and the fields the converter reads from them.
//
// A packet begins with 00 00 01 and a stream id above 0xBA, then a 16-bit big-endian length
// L. A packet with L > 0 is the L following bytes; one with L = 0 runs to the next start
// code found more than 32 bytes into it (the codes seen earlier lie inside its header).

#include <cstdint>
#include <span>

#include "convert/input_file.h"

namespace ksw {

// Video codec numbers used by the converter and written into the AVI stream headers.
enum class VideoCodec : uint8_t { Mjpeg = 128, Mpeg4 = 132, H264 = 133 };

// Stream class, from the high nibble of the stream id.
enum class PesStream { Mpeg4Video, MjpegVideo, Audio, Other };

PesStream streamOf(uint8_t streamId);
inline bool isVideo(PesStream s) { return s == PesStream::Mpeg4Video || s == PesStream::MjpegVideo; }
VideoCodec codecOf(PesStream videoStream);

struct PesPacket {
    uint64_t offset = 0;
    uint8_t streamId = 0;
    std::span<const uint8_t> bytes;  // from the start code on; valid until the next read
};

class PesReader {
public:
    // Largest packet kept: the converter's 256 KiB packet buffer.
    static constexpr size_t kMaxPacket = 262144;
    // A start code ends a length-0 packet only when its last byte lies more than 32 bytes in.
    static constexpr uint64_t kMinZeroLengthPacket = 29;

    explicit PesReader(InputFile& in) : in_(in) {}

    void rewind() { pos_ = 0; }
    // The next packet, or false at the end of the file. A length-0 packet that would
    // outgrow the packet buffer is dropped; reading goes on at the start code ending it.
    bool next(PesPacket& packet);
    uint64_t position() const { return pos_; }

private:
    InputFile& in_;
    uint64_t pos_ = 0;
};

// The packet fields, valid only for packets that pass wellFormed().
bool wellFormed(const PesPacket& packet, PesStream stream);
uint32_t timeStamp(const PesPacket& packet);  // seconds, big-endian at byte 32
uint8_t pictureSizeCode(const PesPacket& packet);  // byte 40 of a video packet
// Video payload: from byte 9 + header data length to the last non-zero byte.
std::span<const uint8_t> videoPayload(const PesPacket& packet);
// Audio payload: from byte 32 to the end of the packet (L - 26 bytes when complete).
std::span<const uint8_t> audioPayload(const PesPacket& packet);

struct PictureSize {
    uint32_t width = 720;
    uint32_t height = 480;
};
// High nibble: 1 for the 480-line standard, 2 for 576 lines; low nibble: the size.
PictureSize pictureSize(uint8_t code);

}  // namespace ksw
