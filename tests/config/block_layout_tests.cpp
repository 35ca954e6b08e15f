#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/net_text.h"
#include "config/block_layout.h"
#include "config/generations.h"
#include "config/ksw_items.h"

namespace ksw {
namespace {

using Block = std::vector<uint8_t>;

const ConfigGeneration& row(int r) { return configGenerationTable()[r]; }

uint32_t addr(const char* text) { return parseIp(text).value(); }

// A value the item's encoding can hold, varied by id and salt so neighbours differ.
uint32_t sampleValue(const BlockItem& item, uint32_t salt) {
    const uint32_t seed = static_cast<uint32_t>(item.id) * 2654435761u + salt * 40503u;
    switch (item.encoding) {
        case Encoding::U8: return seed & 0xFF;
        case Encoding::U16:
        case Encoding::Low16:
        case Encoding::High16: return seed & 0xFFFF;
        case Encoding::FlagBit:
        case Encoding::FlagBitOff:
        case Encoding::DisableByte: return (item.id + salt) & 1;
        case Encoding::AutoIpMode: return (item.id + salt) % 3;
        case Encoding::ByteBits: return (item.id + salt) & ((1u << item.bitCount) - 1);
        case Encoding::Hundredths: return seed % 656;  // 655.35 s is the widest
        default: return seed;
    }
}

std::string sampleText(const BlockItem& item, uint32_t salt) {
    if (item.encoding == Encoding::Mac) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "01-00-5E-%02X-%02X-%02X", item.id & 0xFF, (item.id >> 8) & 0xFF, salt & 0xFF);
        return mac;
    }
    std::string text;
    for (int i = 0; i < item.maxChars; ++i)
        text += static_cast<char>('A' + (item.id + i + salt) % 26);
    return text;
}

void writeSample(const ConfigGeneration& gen, const BlockItem& item, Block& block, uint32_t salt) {
    if (isTextEncoding(item.encoding))
        ASSERT_TRUE(gen.setItem(item.id, block, sampleText(item, salt))) << item.id;
    else
        ASSERT_TRUE(gen.setItem(item.id, block, sampleValue(item, salt))) << item.id;
}

class EveryLayout : public ::testing::TestWithParam<int> {
protected:
    const ConfigGeneration& gen() const { return row(GetParam()); }
    std::span<const BlockItem> items() const { return gen().layout->items(); }
    Block filled(uint8_t byte) const { return Block(gen().blockSize(), byte); }
};

TEST_P(EveryLayout, ItemsFitTheBlockAndShareNoBit) {
    std::map<uint32_t, uint8_t> claimed;
    std::set<int> ids;
    for (const BlockItem& item : items()) {
        EXPECT_TRUE(ids.insert(item.id).second) << "item " << item.id << " defined twice";
        for (ByteClaim claim : claimedBits(item)) {
            EXPECT_LT(claim.offset, gen().blockSize()) << "item " << item.id;
            EXPECT_EQ(claimed[claim.offset] & claim.mask, 0)
                << "item " << item.id << " overlaps another at byte " << claim.offset;
            claimed[claim.offset] |= claim.mask;
        }
    }
}

// The items the device commands use, per row, and items a row must not hold (LX6008 rows take
// the mode as item 7, the others as item 446; row 1 has no header sum, length, trap, community).
TEST_P(EveryLayout, HoldsTheItemsItsFamilyUses) {
    struct RowItems {
        std::vector<int> held;
        std::vector<int> absent;
    };
    const RowItems rows[] = {
        {{1, 2, 3, 4, 5, 6, 9, 10, 12, 15, 16, 151, 187, 189, 446, 447, 448}, {7}},
        {{1, 4, 5, 6, 9, 10, 16, 151, 187, 189, 446, 447, 448}, {2, 3, 7, 12, 15}},
        {{1, 2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 16}, {151, 187, 189, 446}},
        {{1, 2, 3, 4, 5, 6, 7, 9, 10, 16, 150, 151}, {187, 189, 446}},
        {{1, 2, 3, 4, 5, 6, 7, 9, 10, 16, 150, 151}, {187, 189, 446}},
        {{1, 2, 3, 4, 5, 6, 7, 9, 10, 16, 150, 151, 187}, {189, 446}},
        {{1, 2, 3, 4, 5, 6, 9, 10, 16, 151, 187, 189, 446, 447, 448}, {7}},
    };
    const int r = GetParam();
    for (int id : rows[r].held) EXPECT_TRUE(gen().hasItem(id)) << "row " << r << " lacks " << id;
    for (int id : rows[r].absent) EXPECT_FALSE(gen().hasItem(id)) << "row " << r << " has " << id;
}

TEST_P(EveryLayout, EveryItemRoundTrips) {
    for (uint32_t salt : {0u, 1u}) {
        Block block = filled(salt ? 0xFF : 0x00);
        for (const BlockItem& item : items()) writeSample(gen(), item, block, salt);
        for (const BlockItem& item : items()) {
            if (isTextEncoding(item.encoding)) {
                std::string text;
                ASSERT_TRUE(gen().getItem(item.id, block, text));
                EXPECT_EQ(text, sampleText(item, salt)) << "item " << item.id;
            } else {
                uint32_t value = 0;
                ASSERT_TRUE(gen().getItem(item.id, block, value));
                EXPECT_EQ(value, sampleValue(item, salt)) << "item " << item.id;
            }
        }
    }
}

// Items that split a flag word or a byte keep the bits they do not own.
TEST_P(EveryLayout, WritingAnItemChangesOnlyItsOwnBits) {
    for (const BlockItem& item : items()) {
        Block block = filled(0x5A);
        writeSample(gen(), item, block, 1);
        std::map<uint32_t, uint8_t> owned;
        for (ByteClaim claim : claimedBits(item)) owned[claim.offset] |= claim.mask;
        for (size_t at = 0; at < block.size(); ++at) {
            if (block[at] == 0x5A) continue;
            const uint8_t changed = block[at] ^ 0x5A;
            ASSERT_EQ(changed & ~owned[static_cast<uint32_t>(at)], 0)
                << "item " << item.id << " byte " << at;
        }
    }
}

TEST_P(EveryLayout, UnknownItemsAndMismatchedKindsChangeNothing) {
    const Block pattern = filled(0x77);
    Block block = pattern;
    const int absentId = gen().hasItem(item::AutoIpMode) ? item::Lx6008Dhcp : item::AutoIpMode;
    for (int id : {0, -1, 9999, absentId}) {
        uint32_t number = 1234;
        std::string text = "keep";
        EXPECT_FALSE(gen().getItem(id, block, number));
        EXPECT_FALSE(gen().getItem(id, block, text));
        EXPECT_FALSE(gen().setItem(id, block, 5u));
        EXPECT_FALSE(gen().setItem(id, block, "x"));
        EXPECT_EQ(number, 1234u);
        EXPECT_EQ(text, "keep");
    }
    // A number item is no text and a text item no number.
    uint32_t number = 1234;
    std::string text = "keep";
    EXPECT_FALSE(gen().getItem(item::Name, block, number));
    EXPECT_FALSE(gen().setItem(item::Name, block, 5u));
    EXPECT_FALSE(gen().getItem(item::IpAddress, block, text));
    EXPECT_FALSE(gen().setItem(item::IpAddress, block, "10.0.0.1"));
    EXPECT_EQ(number, 1234u);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(block, pattern);
}

// A buffer shorter than the block (a short CMD_GET_BLOCK answer) is never read or written
// beyond its end.
TEST_P(EveryLayout, ItemsBeyondAShortBufferAreRefused) {
    for (const BlockItem& item : items()) {
        Block shortBlock(item.offset + item.size - 1, 0x33);
        const Block before = shortBlock;
        uint32_t number = 9;
        std::string text = "keep";
        EXPECT_FALSE(gen().getItem(item.id, shortBlock, number)) << item.id;
        EXPECT_FALSE(gen().getItem(item.id, shortBlock, text)) << item.id;
        EXPECT_FALSE(gen().setItem(item.id, shortBlock, 1u)) << item.id;
        EXPECT_FALSE(gen().setItem(item.id, shortBlock, "abc")) << item.id;
        EXPECT_EQ(number, 9u);
        EXPECT_EQ(text, "keep");
        EXPECT_EQ(shortBlock, before);
    }
}

TEST_P(EveryLayout, TextsAreCutAtTheirLimits) {
    for (const BlockItem& item : items()) {
        if (!isTextEncoding(item.encoding) || item.encoding == Encoding::Mac) continue;
        Block block = filled(0xEE);
        const std::string longText(item.maxChars + 7, 'q');
        ASSERT_TRUE(gen().setItem(item.id, block, longText));
        std::string text;
        ASSERT_TRUE(gen().getItem(item.id, block, text));
        EXPECT_EQ(text, std::string(item.maxChars, 'q')) << "item " << item.id;
        // The field's bytes were replaced whole: nothing of the old contents survives.
        for (size_t at = item.offset + item.maxChars; at < item.offset + item.size; ++at)
            EXPECT_NE(block[at], 0xEE) << "item " << item.id << " byte " << at;
        // A field filled to its width without terminator still reads at most maxChars.
        std::fill_n(block.begin() + item.offset, item.size, uint8_t{'z'});
        ASSERT_TRUE(gen().getItem(item.id, block, text));
        EXPECT_EQ(text, std::string(item.maxChars, 'z')) << "item " << item.id;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryLayout, ::testing::Range(0, 7),
                         [](const auto& info) { return "Row" + std::to_string(info.param); });

TEST(TextItems, ThirtyCharacterRule) {
    const ConfigGeneration& lx = row(2);
    Block block(lx.blockSize(), 0xEE);
    std::string text;
    // Trailing blanks are stripped, leading ones kept; the rest of the field is zeroed.
    ASSERT_TRUE(lx.setItem(item::Name, block, "  Hall 3   "));
    ASSERT_TRUE(lx.getItem(item::Name, block, text));
    EXPECT_EQ(text, "  Hall 3");
    EXPECT_EQ(block[136 + 8], 0);
    EXPECT_EQ(block[136 + 39], 0);
    EXPECT_EQ(block[176], 0xEE);  // the next field is untouched
    // Blanks that end up last after the cut to 30 are stripped too.
    ASSERT_TRUE(lx.setItem(item::Name, block, std::string(29, 'a') + " b"));
    ASSERT_TRUE(lx.getItem(item::Name, block, text));
    EXPECT_EQ(text, std::string(29, 'a'));
}

TEST(TextItems, SixteenCharacterFieldsAreBlankPadded) {
    const ConfigGeneration& lx = row(2);
    Block block(lx.blockSize(), 0xEE);
    ASSERT_TRUE(lx.setItem(item::UserName, block, "abc"));
    const std::string stored(block.begin() + 72, block.begin() + 88);  // user name field
    EXPECT_EQ(stored, "abc" + std::string(13, ' '));
    EXPECT_EQ(block[88], 0xEE);  // no terminator: the password field follows directly
    std::string text;
    ASSERT_TRUE(lx.getItem(item::UserName, block, text));
    EXPECT_EQ(text, "abc");
    // A field written by the device with NUL padding reads the same.
    std::fill_n(block.begin() + 72, 16, uint8_t{0});
    std::copy_n("abc  ", 5, block.begin() + 72);
    ASSERT_TRUE(lx.getItem(item::UserName, block, text));
    EXPECT_EQ(text, "abc");
    // The KSW user password follows the same rule.
    Block ksw(row(0).blockSize(), 0);
    ASSERT_TRUE(row(0).setItem(item::UserPassword, ksw, "pw"));
    EXPECT_EQ(std::string(ksw.begin() + 76, ksw.begin() + 92), "pw" + std::string(14, ' '));
}

// A static MAC record's address: six bytes, read as the file writes it, "" for a free record.
TEST(TextItems, MacAddressesOfStaticRecords) {
    const ConfigGeneration& ksw = row(1);
    const int id = item::multicastMac(0);
    Block block(ksw.blockSize(), 0);
    std::string text = "keep";
    ASSERT_TRUE(ksw.getItem(id, block, text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(ksw.setItem(id, block, "01-00-5e-7f-00-0a"));
    ASSERT_TRUE(ksw.getItem(id, block, text));
    EXPECT_EQ(text, "01-00-5E-7F-00-0A");
    const Block before = block;
    EXPECT_FALSE(ksw.setItem(id, block, "01-00-5E-7F-00"));
    EXPECT_EQ(block, before);
    ASSERT_TRUE(ksw.setItem(id, block, ""));
    EXPECT_EQ(block, Block(ksw.blockSize(), 0));
}

TEST(NumberItems, HelloTimeIsStoredInHundredths) {
    const ConfigGeneration& lx = row(2);
    Block block(lx.blockSize(), 0);
    ASSERT_TRUE(lx.setItem(item::HelloTime, block, 2u));
    EXPECT_EQ(block[640], 200);  // 200 hundredths, little-endian
    EXPECT_EQ(block[641], 0);
    uint32_t value = 0;
    ASSERT_TRUE(lx.getItem(item::HelloTime, block, value));
    EXPECT_EQ(value, 2u);
}

TEST(NumberItems, ValuesAreCutToTheItemWidth) {
    const ConfigGeneration& lx = row(2);
    Block block(lx.blockSize(), 0);
    uint32_t value = 0;
    ASSERT_TRUE(lx.setItem(22, block, 0x1234u));  // mirror port, one byte
    ASSERT_TRUE(lx.getItem(22, block, value));
    EXPECT_EQ(value, 0x34u);
    EXPECT_EQ(block[297], 0);
    ASSERT_TRUE(lx.setItem(140, block, 0x12345u));  // bridge id, 16 bits
    ASSERT_TRUE(lx.getItem(140, block, value));
    EXPECT_EQ(value, 0x2345u);
}

TEST(FlagItems, KswAutoIpMode) {
    const ConfigGeneration& ksw = row(0);
    struct Case {
        uint32_t flagWord;
        uint32_t mode;
    } reads[] = {{0x00, 0}, {0x01, 1}, {0x02, 2}, {0x03, 1}, {0xFC, 0}};
    for (auto c : reads) {
        Block block(ksw.blockSize(), 0);
        block[24] = static_cast<uint8_t>(c.flagWord);
        uint32_t mode = 99;
        ASSERT_TRUE(ksw.getItem(item::AutoIpMode, block, mode));
        EXPECT_EQ(mode, c.mode) << "flag word " << c.flagWord;
    }
    // Writing sets exactly the mode's bit and keeps the other flags.
    struct Write {
        uint32_t mode;
        uint8_t flagByte;
    } writes[] = {{0, 0x3C}, {1, 0x3D}, {2, 0x3E}, {3, 0x3D}};
    for (auto w : writes) {
        Block block(ksw.blockSize(), 0);
        block[24] = 0x3F;
        block[27] = 0x80;
        ASSERT_TRUE(ksw.setItem(item::AutoIpMode, block, w.mode));
        EXPECT_EQ(block[24], w.flagByte) << "mode " << w.mode;
        EXPECT_EQ(block[27], 0x80);
    }
}

TEST(FlagItems, OffBitsAndDisabledPortsReadInverted) {
    const ConfigGeneration& ksw = row(0);
    Block block(ksw.blockSize(), 0);
    uint32_t web = 9, telnet = 9;
    block[24] = 0x10;  // web configuration off
    ASSERT_TRUE(ksw.getItem(447, block, web));
    ASSERT_TRUE(ksw.getItem(448, block, telnet));
    EXPECT_EQ(web, 0u);
    EXPECT_EQ(telnet, 1u);
    ASSERT_TRUE(ksw.setItem(448, block, 0u));  // telnet disabled
    EXPECT_EQ(block[24], 0x30);

    // Port 2 enable: a stored 1 means disabled.
    const size_t port2 = 3448 + 68;
    const int enable2 = 26 + 6;
    uint32_t enabled = 9;
    block[port2] = 1;
    ASSERT_TRUE(ksw.getItem(enable2, block, enabled));
    EXPECT_EQ(enabled, 0u);
    block[port2] = 0;
    ASSERT_TRUE(ksw.getItem(enable2, block, enabled));
    EXPECT_EQ(enabled, 1u);
    ASSERT_TRUE(ksw.setItem(enable2, block, 0u));
    EXPECT_EQ(block[port2], 1);
    ASSERT_TRUE(ksw.setItem(enable2, block, 1u));
    EXPECT_EQ(block[port2], 0);
    // The LX6008 disable byte is read as stored.
    Block lx(row(2).blockSize(), 0);
    lx[300] = 1;
    ASSERT_TRUE(row(2).getItem(26, lx, enabled));
    EXPECT_EQ(enabled, 1u);
}

TEST(FlagItems, MdiFlagKeepsTheOtherBitsOfItsByte) {
    // LX6008 port 3: low four bits of byte 317.
    Block lx(row(2).blockSize(), 0);
    lx[317] = 0xA5;
    ASSERT_TRUE(row(2).setItem(27 + 12, lx, 2u));
    EXPECT_EQ(lx[317], 0xA2);
    uint32_t mdi = 0;
    ASSERT_TRUE(row(2).getItem(27 + 12, lx, mdi));
    EXPECT_EQ(mdi, 2u);
    // KSW port 1: MDI in bits 0-1, flow control (item 29) in bit 2 of the same byte.
    Block ksw(row(0).blockSize(), 0);
    ksw[3449] = 0xF4;
    ASSERT_TRUE(row(0).setItem(27, ksw, 1u));
    EXPECT_EQ(ksw[3449], 0xF5);
    ASSERT_TRUE(row(0).setItem(29, ksw, 0u));
    EXPECT_EQ(ksw[3449], 0xF1);
}

// Row 2 written item by item; the expected bytes are placed at the documented offsets
// independently of the layout table.
TEST(Row2Layout, GoldenOffsets) {
    const ConfigGeneration& lx = row(2);
    Block block(656, 0);
    Block expected(656, 0);
    auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), expected.begin() + at);
    };
    auto putText = [&](size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), expected.begin() + at);
    };
    auto set = [&](int id, uint32_t v) { ASSERT_TRUE(lx.setItem(id, block, v)) << id; };
    auto setText = [&](int id, const char* v) { ASSERT_TRUE(lx.setItem(id, block, v)) << id; };

    set(1, 0x44332211);  put(0, {0x11, 0x22, 0x33, 0x44});       // mark, u32 LE
    set(2, 0xBEEF);      put(4, {0xEF, 0xBE});                   // sum, u16 LE
    set(3, 656);         put(6, {0x90, 0x02});                   // length, u16 LE
    set(4, addr("192.168.127.253"));  put(8, {192, 168, 127, 253});  // IP, network order
    set(5, addr("255.255.255.0"));    put(12, {255, 255, 255, 0});   // netmask
    set(6, addr("192.168.127.1"));    put(16, {192, 168, 127, 1});   // gateway
    set(7, 1); set(8, 0); set(112, 1); set(20, 1); set(21, 0);
    put(20, {0x0D, 0, 0, 0});       // flag word: DHCP bit 0, hide bit 2, web off bit 3
    set(9, addr("10.0.0.53"));        put(24, {10, 0, 0, 53});       // DNS
    set(10, addr("10.0.0.54"));       put(28, {10, 0, 0, 54});       // second DNS
    setText(12, "trap.example");      putText(32, "trap.example");   // char[40]
    setText(13, "op");                putText(72, "op" + std::string(14, ' '));  // blank-padded
    setText(14, "secret");            putText(88, "secret" + std::string(10, ' '));
    setText(15, "public");            putText(104, "public");        // char[32]
    setText(16, "LX-hall");           putText(136, "LX-hall");
    setText(17, "Line 4");            putText(176, "Line 4");
    setText(18, "Core");              putText(216, "Core");
    setText(19, "Maintenance");       putText(256, "Maintenance");
    set(22, 3); set(23, 5); set(24, 2);  put(296, {3, 5, 2});         // mirror, mirrored, dir
    for (int n = 1; n <= 8; ++n) {
        const uint8_t u = static_cast<uint8_t>(n);
        set(26 + 6 * (n - 1), n & 1);      expected[300 + 8 * (n - 1)] = u & 1;  // disable
        set(27 + 6 * (n - 1), n % 3);      expected[301 + 8 * (n - 1)] = u % 3;  // MDI
        set(28 + 6 * (n - 1), n % 5);      expected[302 + 8 * (n - 1)] = u % 5;  // speed
        set(651 + (n - 1), addr(("10.1.1." + std::to_string(n)).c_str()));      // device IP
        put(304 + 8 * (n - 1), {10, 1, 1, u});
    }
    const char* mails[] = {"mail.example", "a@example", "b@example", "c@example", "d@example"};
    for (int k = 0; k < 5; ++k) {
        setText(74 + k, mails[k]);
        putText(364 + 40 * k, mails[k]);
    }
    set(79, 0x3F);  put(564, {0x3F, 0, 0, 0});                       // system events
    for (int n = 1; n <= 8; ++n) {
        const uint8_t u = static_cast<uint8_t>(n);
        set(88 + (n - 1), 7 - (n % 8));    expected[568 + (n - 1)] = 7 - (u % 8);  // port events
        set(80 + (n - 1), 10 * n);         // threshold %, low half
        set(142 + (n - 1), 300 - n);       // duration s, high half
        put(576 + 4 * (n - 1), {static_cast<uint8_t>(10 * n), 0, static_cast<uint8_t>(300 - n),
                                static_cast<uint8_t>((300 - n) >> 8)});
        set(501 + (n - 1), n & 1);         expected[608 + (n - 1)] = u & 1;  // STP enable
        set(551 + (n - 1), 128 + n);       expected[616 + (n - 1)] = 128 + u;  // port id
        set(601 + (n - 1), 0x100 * n + 1); put(624 + 2 * (n - 1), {1, u});    // path cost
    }
    set(137, 2);     put(640, {200, 0});        // hello 2 s
    set(138, 20);    put(642, {0xD0, 0x07});    // max age 2000
    set(139, 15);    put(644, {0xDC, 0x05});    // forwarding delay 1500
    set(140, 32768); put(646, {0x00, 0x80});    // bridge priority
    set(141, 1);     put(648, {1, 0, 0, 0});    // redundancy
    set(104, 0xA1A2); put(652, {0xA2, 0xA1});   // reserved items
    set(105, 0xB1B2); put(654, {0xB2, 0xB1});

    for (size_t at = 0; at < expected.size(); ++at)
        ASSERT_EQ(block[at], expected[at]) << "byte " << at;
}

// The documented offsets of the KSW rows (row 1 keeps row 0's), and our KSW-726 choice of the
// same offsets.
TEST(KswLayouts, DocumentedOffsets) {
    struct Case {
        int id;
        size_t offset;
    };
    const Case addresses[] = {{4, 12}, {5, 16}, {6, 20}, {9, 28}, {10, 32}};
    const Case bytes[] = {{22, 3444}, {23, 3445}, {24, 3446}, {28 + 6 * 7, 3450 + 68 * 7}};
    for (int r : {0, 1, 6}) {
        Block block(row(r).blockSize(), 0);
        for (auto c : addresses) {
            ASSERT_TRUE(row(r).setItem(c.id, block, addr("1.2.3.4"))) << r << " " << c.id;
            EXPECT_EQ(Block(block.begin() + c.offset, block.begin() + c.offset + 4),
                      (Block{1, 2, 3, 4}))
                << "row " << r << " item " << c.id;
        }
        for (auto c : bytes) {
            if (!row(r).hasItem(c.id)) continue;  // the KSW-726 has its own port items
            ASSERT_TRUE(row(r).setItem(c.id, block, 7u)) << r << " " << c.id;
            EXPECT_EQ(block[c.offset], 7) << "row " << r << " item " << c.id;
        }
    }
    struct TextCase {
        int id;
        size_t offset;
    } texts[] = {{16, 224}, {187, 264}, {18, 348}, {19, 388}, {74, 4996}, {151, 5286}};
    for (int r : {0, 1}) {
        for (auto t : texts) {
            Block block(row(r).blockSize(), 0);
            ASSERT_TRUE(row(r).setItem(t.id, block, "Txt"));
            EXPECT_EQ(std::string(block.begin() + t.offset, block.begin() + t.offset + 4),
                      std::string("Txt\0", 4))
                << "row " << r << " item " << t.id;
        }
    }
    Block block(row(0).blockSize(), 0);
    ASSERT_TRUE(row(0).setItem(12, block, "trap"));
    ASSERT_TRUE(row(0).setItem(15, block, "comm"));
    EXPECT_EQ(std::string(block.begin() + 36, block.begin() + 40), "trap");
    EXPECT_EQ(std::string(block.begin() + 192, block.begin() + 196), "comm");
}

}  // namespace
}  // namespace ksw
