/*
 * Cuts an H.264 recording into units and reads the recorder's private SEI. H264UnitCutter::next()
 * looks at the five bytes at its position and, for an SEI or an SPS mark, asks endOfSeiUnit() or
 * endOfSpsUnit() to search forward with nextMark() for where the unit stops. Each unit begins
 * where the previous one ended. findPrivateSei() and writeBackTimeStamp() work on a span of a
 * unit's first bytes.
 */
#include "convert/h264_units.h"

#include <algorithm>

#include "common/bytes.h"
#include "convert/start_code.h"

namespace ksw {

namespace {

constexpr size_t kMarkLength = 5;
constexpr size_t kSeiSearch = 100;
constexpr size_t kSeiPayloadUsed = 21;

bool isMark(uint8_t tag) {
    return tag == uint8_t(H264Mark::Sps) || tag == uint8_t(H264Mark::Sei) || tag == uint8_t(H264Mark::Idr) ||
           tag == uint8_t(H264Mark::NonIdr);
}

bool isMarkAt(std::span<const uint8_t> b, size_t at, uint8_t tag) {
    return at + kMarkLength <= b.size() && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0 && b[at + 3] == 1 &&
           b[at + 4] == tag;
}

std::optional<StartCode> nextMark(InputFile& in, uint64_t from) { return findStartCode(in, from, 3, isMark); }

// Payload bits with the top bit of bytes 12 to 15 and the high nibble of byte 16 left out
// (they keep the payload free of start-code look-alikes): 7 + 7 + 7 + 7 + 4 bits, high first.
uint32_t decodeTime(std::span<const uint8_t> p) {
    // For example, bytes 12 to 16 of 00 00 02 03 05 give (2 << 11) | (3 << 4) | 5 = 4149.
    return (uint32_t(p[12] & 0x7F) << 25) | (uint32_t(p[13] & 0x7F) << 18) | (uint32_t(p[14] & 0x7F) << 11) |
           (uint32_t(p[15] & 0x7F) << 4) | uint32_t(p[16] & 0x0F);
}

// Fifteen bits, the low seven of the first byte above all eight of the second: 0x81 0x40 gives (1
// << 8) | 0x40 = 320.
uint32_t decode15(std::span<const uint8_t> p, size_t at) { return (uint32_t(p[at] & 0x7F) << 8) | p[at + 1]; }

}  // namespace

bool isH264Recording(InputFile& in) { return isMarkAt(in.view(0, kMarkLength), 0, uint8_t(H264Mark::Sps)); }

void H264UnitCutter::rewind() {
    pos_ = 0;
    ended_ = false;
}

bool H264UnitCutter::next(H264Unit& unit) {
    if (ended_) return false;
    const auto head = in_.view(pos_, kMarkLength);
    std::optional<uint64_t> end;
    if (isMarkAt(head, 0, uint8_t(H264Mark::Sei)))
        end = endOfSeiUnit(pos_);
    else if (isMarkAt(head, 0, uint8_t(H264Mark::Sps)))
        end = endOfSpsUnit(pos_);
    if (!end) {
        ended_ = true;
        return false;
    }
    unit = {pos_, *end};
    pos_ = *end;
    // Once a unit reaches the file's end, the next call returns false without reading.
    ended_ = pos_ >= in_.size();
    return true;
}

std::optional<uint64_t> H264UnitCutter::endOfSeiUnit(uint64_t begin) {
    for (uint64_t from = begin + kMarkLength;;) {
        const auto mark = nextMark(in_, from);
        // With no further mark the unit runs to the end of the file, which is the readable part if
        // a read failed.
        if (!mark) return in_.size();
        if (mark->tag == uint8_t(H264Mark::Sps) || mark->tag == uint8_t(H264Mark::Sei)) return mark->pos;
        from = mark->pos + kMarkLength;
    }
}

std::optional<uint64_t> H264UnitCutter::endOfSpsUnit(uint64_t begin) {
    std::optional<uint64_t> lastSei;
    for (uint64_t from = begin + kMarkLength;;) {
        const auto mark = nextMark(in_, from);
        if (!mark) return in_.size();
        switch (H264Mark(mark->tag)) {
        case H264Mark::Sps: return mark->pos;
        case H264Mark::Sei: lastSei = mark->pos; break;
        case H264Mark::Idr: lastSei.reset(); break;
        case H264Mark::NonIdr: return lastSei;  // nothing remembered: the units end here
        }
        from = mark->pos + kMarkLength;
    }
}

std::optional<PrivateSei> findPrivateSei(std::span<const uint8_t> head) {
    const size_t searchEnd = std::min(head.size(), kSeiSearch);
    for (size_t at = 0; at + kMarkLength <= searchEnd; ++at) {
        if (!isMarkAt(head, at, uint8_t(H264Mark::Sei))) continue;
        const size_t payload = at + kMarkLength;
        // A payload cut off by the end of head counts as absent, and the search stops at this
        // first SEI mark without trying later ones.
        if (payload + kSeiPayloadUsed > head.size()) return std::nullopt;
        // A start code (00 00 01) beginning inside the 21 bytes ends the SEI before them.
        for (size_t i = payload; i < payload + kSeiPayloadUsed; ++i)
            if (i + 2 < head.size() && head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1) return std::nullopt;
        const auto p = head.subspan(payload);
        return PrivateSei{payload, decode15(p, 17), decode15(p, 19), decodeTime(p)};
    }
    return std::nullopt;
}

// The offset is the one decodeTime read from, so the masked encoding there is replaced by the
// decoded value in plain big-endian form.
void writeBackTimeStamp(std::span<uint8_t> head, const PrivateSei& sei) { putBe32(head, sei.payloadAt + 12, sei.time90k); }

}  // namespace ksw
