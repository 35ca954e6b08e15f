#pragma once
// H.264 recordings: a raw byte stream that the recorder cuts into units, one AVI chunk each.
//
// Units are cut at four 5-byte patterns (00 00 00 01 and a NAL header byte). A unit that
// starts with an SEI runs to the next SPS or SEI. A unit that starts with an SPS runs to the
// next SPS, or, at the first non-IDR slice, back to the last SEI seen after the last IDR
// slice, which starts that slice's unit.

#include <cstdint>
#include <optional>
#include <span>

#include "convert/input_file.h"

namespace ksw {

enum class H264Mark : uint8_t { Sps = 0x67, Sei = 0x26, Idr = 0x65, NonIdr = 0x41 };

// A file whose first five bytes are 00 00 00 01 67 (a sequence parameter set).
bool isH264Recording(InputFile& in);

struct H264Unit {
    uint64_t begin = 0;
    uint64_t end = 0;
    uint64_t size() const { return end - begin; }
};

class H264UnitCutter {
public:
    explicit H264UnitCutter(InputFile& in) : in_(in) {}

    void rewind();
    // The next unit, or false when the units end: at the end of the file, at a unit that
    // starts with neither an SPS nor an SEI, or at a non-IDR slice with no SEI to end at.
    // The unit that reaches the end of the file is the last one and is kept whole.
    bool next(H264Unit& unit);

private:
    std::optional<uint64_t> endOfSeiUnit(uint64_t begin);
    std::optional<uint64_t> endOfSpsUnit(uint64_t begin);

    InputFile& in_;
    uint64_t pos_ = 0;
    bool ended_ = false;
};

// The recorder's private SEI: the first 00 00 00 01 26 in a unit's first 100 bytes, with
// picture size and a 90 kHz time stamp in its payload.
struct PrivateSei {
    size_t payloadAt = 0;  // offset of the payload in the unit
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t time90k = 0;
    uint32_t seconds() const { return time90k / 90 / 1000; }
};

// Bytes of a unit's start that findPrivateSei needs to see.
inline constexpr size_t kPrivateSeiSpan = 128;

// Looks for the private SEI in the first bytes of a unit (head). A payload shorter than the
// 21 bytes read from it (cut by the unit's end or by the next start code) counts as absent,
// so the time stamp write-back never reaches into the next NAL unit.
std::optional<PrivateSei> findPrivateSei(std::span<const uint8_t> head);

// Writes the decoded time stamp back over payload bytes 12 to 15, big-endian.
void writeBackTimeStamp(std::span<uint8_t> head, const PrivateSei& sei);

}  // namespace ksw
