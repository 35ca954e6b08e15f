// The H.264 unit cutter on hand-made streams, and the private SEI.

#include <gtest/gtest.h>

#include "convert/h264_units.h"
#include "recordings.h"

namespace ksw::test {
namespace {

// A stream of marks, one letter each: S = SPS, P = PPS (no mark), E = SEI, I = IDR slice,
// N = non-IDR slice; each mark is 00 00 00 01, its byte and five bytes of data.
Bytes marks(const std::string& letters) {
    Bytes out;
    for (char c : letters) {
        const uint8_t tag = c == 'S' ? 0x67 : c == 'P' ? 0x68 : c == 'E' ? 0x26 : c == 'I' ? 0x65 : 0x41;
        out.insert(out.end(), {0, 0, 0, 1, tag, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB});
    }
    return out;
}

// The units as letter strings.
std::vector<std::string> cut(const std::string& letters) {
    ScratchDir dir;
    writeFile(dir.file("u.pes"), marks(letters));
    InputFile in;
    EXPECT_TRUE(in.open(dir.file("u.pes")));
    EXPECT_TRUE(isH264Recording(in));
    H264UnitCutter cutter(in);
    std::vector<std::string> units;
    for (H264Unit u; cutter.next(u);) {
        EXPECT_EQ(u.begin % 10, 0u);
        EXPECT_EQ(u.end % 10, 0u);
        units.push_back(letters.substr(u.begin / 10, u.size() / 10));
    }
    return units;
}

TEST(H264Units, CutsAtTheRecorderBoundaries) {
    struct {
        const char* stream;
        std::vector<std::string> units;
    } const cases[] = {
        // An SPS unit ends at the SEI before the first non-IDR slice; SEI units run to the
        // next SEI or SPS; the last unit runs to the end of the file.
        {"SPEIENENSPEIEN", {"SPEI", "EN", "EN", "SPEI", "EN"}},
        {"SEIEIEISEI", {"SEIEIEI", "SEI"}},  // IDR only: an SPS unit runs to the next SPS
        {"SEIENEIEN", {"SEI", "EN", "EI", "EN"}},  // an IDR inside an SEI unit does not cut
        {"SPEI", {"SPEI"}},  // a recording ending in its first unit keeps it
        {"SPIN", {}},  // a non-IDR slice with no SEI since the IDR ends the units
        {"SPEIENSPINEN", {"SPEI", "EN"}},  // ... also later in the file
    };
    for (const auto& c : cases) EXPECT_EQ(cut(c.stream), c.units) << c.stream;
}

TEST(H264Units, RecognisesAnH264RecordingByItsFirstFiveBytes) {
    ScratchDir dir;
    const std::pair<Bytes, bool> cases[] = {
        {{0, 0, 0, 1, 0x67, 1}, true}, {{0, 0, 0, 1, 0x65, 1}, false}, {{0, 0, 1, 0x67, 1}, false}, {{0, 0, 0, 1}, false}};
    for (const auto& [bytes, h264] : cases) {
        writeFile(dir.file("r.pes"), bytes);
        InputFile in;
        ASSERT_TRUE(in.open(dir.file("r.pes")));
        EXPECT_EQ(isH264Recording(in), h264);
    }
}

// 00 00 00 01 26, then the payload: bytes 12-16 hold V = 0x12345678 with marker bits, bytes
// 17-20 the picture size 720 x 480 with marker bits.
const Bytes kSei = {0, 0, 0, 1, 0x26,
                    0x05, 0x14, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,  // payload 0-11
                    0x89,        // 1 | V bits 31-25 (0001001)
                    0x8D,        // 1 | V bits 24-18 (0001101)
                    0x8A,        // 1 | V bits 17-11 (0001010)
                    0xE7,        // 1 | V bits 10-4  (1100111)
                    0xF8,        // ignored nibble | V bits 3-0 (1000)
                    0x82, 0xD0,  // width 0x2D0 with the top bit ignored
                    0x81, 0xE0,  // height 0x1E0
                    0xAA, 0x80};

TEST(H264Units, DecodesThePrivateSeiAndWritesTheTimeStampBack) {
    Bytes unit = concat({Bytes{0, 0, 0, 1, 0x67, 1, 2, 3}, kSei});
    const auto sei = findPrivateSei(unit);
    ASSERT_TRUE(sei);
    EXPECT_EQ(sei->payloadAt, 13u);
    EXPECT_EQ(sei->time90k, 0x12345678u);
    EXPECT_EQ(sei->seconds(), 3393u);  // 305419896 / 90 / 1000
    EXPECT_EQ(sei->width, 720u);
    EXPECT_EQ(sei->height, 480u);
    Bytes expected = unit;  // payload bytes 12-15 become V big-endian, byte 16 stays
    std::copy_n(Bytes{0x12, 0x34, 0x56, 0x78}.begin(), 4, expected.begin() + 13 + 12);
    writeBackTimeStamp(unit, *sei);
    EXPECT_EQ(unit, expected);
}

TEST(H264Units, AnSeiThatCannotBeReadIsAbsent) {
    const Bytes shortSei(kSei.begin(), kSei.begin() + 5 + 15);
    struct {
        const char* name;
        Bytes unit;
        bool found;
    } const cases[] = {
        {"SEI starting at byte 95", concat({Bytes(95, 0xAB), kSei}), true},
        {"SEI starting at byte 96", concat({Bytes(96, 0xAB), kSei}), false},
        {"unit ends inside the 21 bytes", shortSei, false},
        {"next NAL unit starts inside the 21 bytes", concat({shortSei, Bytes{0, 0, 0, 1, 0x41, 0x9A, 0x9A, 0x9A, 0x9A}}),
         false},
        {"3-byte start code right after the 21 bytes", concat({Bytes(kSei.begin(), kSei.begin() + 26), Bytes{0, 0, 1, 0x41}}),
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(findPrivateSei(c.unit).has_value(), c.found) << c.name;
}

}  // namespace
}  // namespace ksw::test
