/*
 * Splits a PES recording into packets and reads fixed-offset fields out of them. PesReader::next
 * finds each packet's start code from pos_ and sizes the packet by its length field, or, when that
 * length is 0, by the next start code. It leaves pos_ at the packet's end, so repeated calls walk
 * the file in order until rewind() resets it. The free functions then classify a packet by its
 * stream id and check its length with wellFormed before its time stamp, size code or payload is
 * read.
 */
#include "convert/pes_reader.h"

#include <algorithm>

#include "common/bytes.h"
#include "convert/start_code.h"

namespace ksw {

namespace {

constexpr size_t kHeaderLength = 6;       // start code and packet length
constexpr size_t kTimeStampAt = 32;
constexpr size_t kSizeCodeAt = 40;
constexpr size_t kHeaderDataLengthAt = 8;
constexpr size_t kAudioPayloadAt = 32;

// Only ids 0xBB and up pass; 0xBA itself does not start a packet.
bool isStreamId(uint8_t id) { return id > 0xBA; }

std::optional<StartCode> nextPacketStart(InputFile& in, uint64_t from) {
    // Two leading zeros, so a code is 00 00 01 followed by the id.
    return findStartCode(in, from, 2, isStreamId);
}

}  // namespace

PesStream streamOf(uint8_t streamId) {
    // Only the high nibble counts: 0xE0 and 0xE7 are both MPEG-4 video, and 0xC0 is audio.
    switch (streamId >> 4) {
    case 0xE: return PesStream::Mpeg4Video;
    case 0xD: return PesStream::MjpegVideo;
    case 0xC: return PesStream::Audio;
    default: return PesStream::Other;
    }
}

VideoCodec codecOf(PesStream videoStream) {
    return videoStream == PesStream::MjpegVideo ? VideoCodec::Mjpeg : VideoCodec::Mpeg4;
}

bool PesReader::next(PesPacket& packet) {
    for (;;) {
        const auto start = nextPacketStart(in_, pos_);
        if (!start) {
            pos_ = in_.size();
            return false;
        }
        const auto head = in_.view(start->pos, kHeaderLength);
        uint64_t end = in_.size();  // a packet still open at the end of the file ends there
        // For L > 0 the packet is the 6 header bytes plus L, cut short at the end of the file; a
        // code at 1000 with L = 100 ends at 1106.
        if (head.size() == kHeaderLength && getBe16(head, 4) != 0) {
            end = std::min(end, start->pos + kHeaderLength + getBe16(head, 4));
        } else if (head.size() == kHeaderLength) {
            // The search starts 29 bytes in, so the earliest code accepted ends on byte 32; if
            // none is found the packet runs to the end of the file.
            if (auto stop = nextPacketStart(in_, start->pos + kMinZeroLengthPacket)) end = stop->pos;
        }
        // Set before the size check, so a dropped packet is skipped and the next search starts at
        // its end.
        pos_ = end;
        if (end - start->pos > kMaxPacket) continue;  // only a length-0 packet gets this long
        packet.offset = start->pos;
        packet.streamId = start->tag;
        packet.bytes = in_.view(start->pos, static_cast<size_t>(end - start->pos));
        return true;
    }
}

bool wellFormed(const PesPacket& packet, PesStream stream) {
    const auto& b = packet.bytes;
    // Video needs byte 40 for the size code, and the header data length must fit inside the
    // packet, as videoPayload relies on.
    if (isVideo(stream))
        return b.size() > kSizeCodeAt && 9 + size_t{b[kHeaderDataLengthAt]} <= b.size();
    // With exactly 32 bytes the audio payload is empty.
    if (stream == PesStream::Audio) return b.size() >= kAudioPayloadAt;
    return true;
}

// Reads bytes 32 to 35, which a well-formed video packet (more than 40 bytes) always holds.
uint32_t timeStamp(const PesPacket& packet) { return getBe32(packet.bytes, kTimeStampAt); }

uint8_t pictureSizeCode(const PesPacket& packet) { return packet.bytes[kSizeCodeAt]; }

std::span<const uint8_t> videoPayload(const PesPacket& packet) {
    const auto& b = packet.bytes;
    const size_t begin = 9 + size_t{b[kHeaderDataLengthAt]};
    size_t end = b.size();
    while (end > begin && b[end - 1] == 0) --end;  // the recorder pads frames with zeros
    return b.subspan(begin, end - begin);
}

std::span<const uint8_t> audioPayload(const PesPacket& packet) { return packet.bytes.subspan(kAudioPayloadAt); }

PictureSize pictureSize(uint8_t code) {
    static constexpr PictureSize k480[] = {{720, 480}, {640, 480}, {352, 240}, {320, 240},
                                           {704, 480}, {704, 240}, {224, 160}, {176, 112}};
    static constexpr PictureSize k576[] = {{720, 576}, {640, 576}, {352, 288}, {320, 288},
                                           {704, 576}, {704, 288}, {224, 192}, {176, 144}};
    const int line = code >> 4;
    const int size = code & 0x0F;
    if (size < 1 || size > 8) return {};
    if (line == 1) return k480[size - 1];
    if (line == 2) return k576[size - 1];
    return {};
}

}  // namespace ksw
