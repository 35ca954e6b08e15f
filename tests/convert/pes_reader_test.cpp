// The PES packet reader on hand-made byte streams, and the picture size table.

#include <gtest/gtest.h>

#include "convert/pes_reader.h"
#include "recordings.h"

namespace ksw::test {
namespace {

// Offset of the start code, stream id, and total packet size including the six-byte header.
struct ReadPacket {
    uint64_t offset;
    uint8_t id;
    size_t size;
    bool operator==(const ReadPacket&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ReadPacket& p) {
    return os << "{" << p.offset << ", 0x" << std::hex << int(p.id) << std::dec << ", " << p.size << "}";
}

// Every packet the reader returns, in file order, from the bytes written into a scratch file.
std::vector<ReadPacket> readAll(const Bytes& bytes) {
    ScratchDir dir;
    writeFile(dir.file("r.pes"), bytes);
    InputFile in;
    EXPECT_TRUE(in.open(dir.file("r.pes")));
    PesReader reader(in);
    std::vector<ReadPacket> packets;
    PesPacket p;
    while (reader.next(p)) packets.push_back({p.offset, p.streamId, p.bytes.size()});
    return packets;
}

Bytes fill(size_t n, uint8_t v = 0xAB) { return Bytes(n, v); }
// A start code with the given id and a big-endian 16-bit length. Example: code(0xC0, 10) is 00 00
// 01 C0 00 0A.
Bytes code(uint8_t id, uint16_t length) { return {0, 0, 1, id, uint8_t(length >> 8), uint8_t(length)}; }

struct ReaderCase {
    const char* name;
    Bytes stream;
    std::vector<ReadPacket> packets;
};

// Example, first case: 7 zero bytes, then a 0xBA packet of 6 + 4 bytes, so the 0xC0 packet starts
// at 17 and is 6 + 10 = 16 bytes.
TEST(PesReader, FindsPacketsByStartCodeAndLength) {
    const ReaderCase cases[] = {
        {"junk and ids up to 0xBA skipped", concat({fill(7, 0), code(0xBA, 4), fill(4), code(0xC0, 10), fill(10)}),
         {{17, 0xC0, 16}}},
        {"a length covers start codes inside the packet",
         concat({code(0xE0, 12), code(0xC0, 0), fill(6), code(0xD0, 2), fill(2)}), {{0, 0xE0, 18}, {18, 0xD0, 8}}},
        // A code whose last byte is byte 32 of the packet (starting at 28) is still header.
        {"a start code 28 bytes into a length 0 packet", concat({code(0xD0, 0), fill(22), code(0xC0, 2), fill(2)}),
         {{0, 0xD0, 36}}},
        {"a start code 29 bytes into a length 0 packet ends it",
         concat({code(0xD0, 0), fill(23), code(0xC0, 2), fill(2)}), {{0, 0xD0, 29}, {29, 0xC0, 8}}},
        {"length 0 at the end of the file", concat({code(0xC0, 2), fill(2), code(0xD0, 0), fill(50)}),
         {{0, 0xC0, 8}, {8, 0xD0, 56}}},
        {"a cut packet keeps what was read", concat({code(0xC0, 100), fill(30)}), {{0, 0xC0, 36}}},
        {"a start code cut by the end of the file", concat({fill(3), code(0xC0, 1), fill(1), {0, 0, 1}}),
         {{3, 0xC0, 7}}},
        {"a length 0 packet outgrowing 256 KiB is dropped",
         concat({code(0xD0, 0), fill(PesReader::kMaxPacket), code(0xC0, 4), fill(4)}),
         {{PesReader::kMaxPacket + 6, 0xC0, 10}}},
        {"a length 0 packet of exactly 256 KiB is kept",
         concat({code(0xD0, 0), fill(PesReader::kMaxPacket - 6), code(0xC0, 4), fill(4)}),
         {{0, 0xD0, PesReader::kMaxPacket}, {PesReader::kMaxPacket, 0xC0, 10}}},
    };
    for (const auto& c : cases) EXPECT_EQ(readAll(c.stream), c.packets) << c.name;
}

// Packets of every size across the reader's buffer boundaries come out whole and in order.
TEST(PesReader, ReadsLongFilesAcrossBufferBoundaries) {
    Bytes stream;
    std::vector<ReadPacket> expected;
    // The stream grows until it spans three of the reader's buffers, so packets cross buffer edges
    // at many offsets.
    for (size_t i = 0; stream.size() < 3 * InputFile::kBuffer; ++i) {
        // Every fifth packet has length 0 and must be ended by the next start code.
        const bool open = i % 5 == 0;
        // The 32 extra bytes put the next start code beyond the part of an open packet that is
        // still read as header.
        const size_t payload = (i * 7919) % 65000 + (open ? 32 : 0);  // long enough to end at the next code
        expected.push_back({stream.size(), uint8_t(0xC0 + i % 0x30), payload + 6});
        const Bytes head = code(uint8_t(0xC0 + i % 0x30), open ? 0 : uint16_t(payload));
        stream.insert(stream.end(), head.begin(), head.end());
        // The fill byte always has its top bit set, so it is never zero and cannot form a start
        // code inside a payload.
        stream.insert(stream.end(), payload, uint8_t(i | 0x80));
    }
    const auto packets = readAll(stream);
    ASSERT_EQ(packets.size(), expected.size());
    EXPECT_EQ(packets, expected);
}

TEST(PesReader, PictureSizeCodes) {
    struct {
        uint8_t code;
        uint32_t width, height;
    } const table[] = {{0x11, 720, 480}, {0x14, 320, 240}, {0x18, 176, 112}, {0x21, 720, 576},
                       {0x23, 352, 288}, {0x27, 224, 192}, {0x10, 720, 480}, {0x19, 720, 480},
                       {0x34, 720, 480}, {0x04, 720, 480}};
    for (const auto& row : table) {
        const PictureSize size = pictureSize(row.code);
        EXPECT_EQ(size.width, row.width) << int(row.code);
        EXPECT_EQ(size.height, row.height) << int(row.code);
    }
}

}  // namespace
}  // namespace ksw::test
