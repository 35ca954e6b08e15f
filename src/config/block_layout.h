#pragma once
// The item map of a settings-block layout: where each item lives in the block and how its
// bytes encode the value. Each layout is one declarative table (layout_*.cpp); the device
// commands, the configuration-file engine and the simulator all read and write blocks
// through these same tables, so a block built by one is understood by the others.
//
// Adding an item to a layout: add one line to that layout's table, for example
//     u16(140, 646),                      // D_CONF_ETH_SPAN_BRIDGE_ID
//     repeat(u8(501, 608), 8, 1, 1),      // D_CONF_ETH_SPAN_PORTn_EN, n = 1..8
// The layout tests then prove that the new item fits the block, shares no bit with another
// item and round-trips.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ksw {

enum class Encoding : uint8_t {
    U8,            // little-endian numbers of 8, 16 and 32 bits; wider values are cut
    U16,
    U32,
    Ipv4,          // an address in network order, copied byte for byte
    FlagBit,       // one bit of a 32-bit flag word: reads 0 or 1, writes bit 0 of the value
    FlagBitOff,    // a bit that means "off": reads 0 when set, 1 when clear
    AutoIpMode,    // bits 0 (DHCP) and 1 (BOOTP) of a flag word as mode 0 off, 1 DHCP, 2 BOOTP
    DisableByte,   // a byte holding 1 for "disabled": reads 0 for a stored 1, else 1
    ByteBits,      // bitCount bits from bit `bit` of a byte; the byte's other bits are kept
    Hundredths,    // a 16-bit count of hundredths of a second: reads value/100, writes value*100
    Low16,         // the low or high half of a little-endian 32-bit word; the other half is kept
    High16,
    Text,          // at most maxChars characters, NUL-padded field of `size` bytes
    BlankPadded,   // exactly `size` bytes padded with blanks, no terminator
    Mac,           // six bytes of an Ethernet address, as the text "%02X-%02X-%02X-%02X-%02X-%02X";
                   // an all-zero address reads as "" (a free record), "" writes zeros
};

// Items read and written as texts (the MAC address among them).
bool isTextEncoding(Encoding encoding);

struct BlockItem {
    int id = 0;
    uint32_t offset = 0;
    Encoding encoding = Encoding::U8;
    uint16_t size = 0;      // bytes of the field (numbers: their width)
    uint16_t maxChars = 0;  // texts: most characters kept
    uint8_t bit = 0;        // bit encodings: first bit within the word or byte
    uint8_t bitCount = 1;   // ByteBits: bits of the field
};

// One line of a layout table: an item, or a run of `count` items whose ids step by idStep and
// whose offsets step by offsetStep (the per-port settings).
struct ItemRange {
    BlockItem first;
    int count = 1;
    int idStep = 1;
    uint32_t offsetStep = 0;
};

// Table-line builders, named after the encodings.
constexpr ItemRange u8(int id, uint32_t at) { return {{id, at, Encoding::U8, 1}}; }
constexpr ItemRange u16(int id, uint32_t at) { return {{id, at, Encoding::U16, 2}}; }
constexpr ItemRange u32(int id, uint32_t at) { return {{id, at, Encoding::U32, 4}}; }
constexpr ItemRange ipv4(int id, uint32_t at) { return {{id, at, Encoding::Ipv4, 4}}; }
constexpr ItemRange flagBit(int id, uint32_t word, uint8_t bit) {
    return {{id, word, Encoding::FlagBit, 4, 0, bit}};
}
constexpr ItemRange flagBitOff(int id, uint32_t word, uint8_t bit) {
    return {{id, word, Encoding::FlagBitOff, 4, 0, bit}};
}
constexpr ItemRange autoIpMode(int id, uint32_t word) {
    return {{id, word, Encoding::AutoIpMode, 4, 0, 0, 2}};
}
constexpr ItemRange disableByte(int id, uint32_t at) {
    return {{id, at, Encoding::DisableByte, 1}};
}
constexpr ItemRange byteBits(int id, uint32_t at, uint8_t bit, uint8_t count) {
    return {{id, at, Encoding::ByteBits, 1, 0, bit, count}};
}
constexpr ItemRange hundredths(int id, uint32_t at) { return {{id, at, Encoding::Hundredths, 2}}; }
constexpr ItemRange low16(int id, uint32_t word) { return {{id, word, Encoding::Low16, 4}}; }
constexpr ItemRange high16(int id, uint32_t word) { return {{id, word, Encoding::High16, 4}}; }
// A text of at most maxChars characters in a NUL-padded field of fieldSize bytes.
constexpr ItemRange text(int id, uint32_t at, uint16_t fieldSize, uint16_t maxChars) {
    return {{id, at, Encoding::Text, fieldSize, maxChars}};
}
// A 16-character user name or password: blank-padded to 16 bytes, no terminator.
constexpr ItemRange blankPadded16(int id, uint32_t at) {
    return {{id, at, Encoding::BlankPadded, 16, 16}};
}
// An Ethernet address of a static MAC record.
constexpr ItemRange mac(int id, uint32_t at) { return {{id, at, Encoding::Mac, 6, 17}}; }
constexpr ItemRange repeat(ItemRange item, int count, int idStep, uint32_t offsetStep) {
    item.count = count;
    item.idStep = idStep;
    item.offsetStep = offsetStep;
    return item;
}

// Codecs of one item over a block. False when the block is too short for the item or the
// value kind does not match the encoding; the block or `out` is then left unchanged.
bool readNumber(const BlockItem& item, std::span<const uint8_t> block, uint32_t& out);
bool writeNumber(const BlockItem& item, std::span<uint8_t> block, uint32_t value);
bool readText(const BlockItem& item, std::span<const uint8_t> block, std::string& out);
bool writeText(const BlockItem& item, std::span<uint8_t> block, std::string_view value);

// The bits of the block an item occupies, byte by byte. Items that split one flag word or
// byte between them claim disjoint bits; the layout tests rely on this.
struct ByteClaim {
    uint32_t offset;
    uint8_t mask;
};
std::vector<ByteClaim> claimedBits(const BlockItem& item);

class BlockLayout {
public:
    // The tables are expanded and indexed by item id; later tables extend earlier ones.
    BlockLayout(size_t blockSize, std::initializer_list<std::span<const ItemRange>> tables);

    size_t blockSize() const { return blockSize_; }
    const BlockItem* find(int id) const;
    std::span<const BlockItem> items() const { return items_; }  // sorted by id

    bool getItem(int id, std::span<const uint8_t> block, uint32_t& out) const;
    bool getItem(int id, std::span<const uint8_t> block, std::string& out) const;
    bool setItem(int id, std::span<uint8_t> block, uint32_t value) const;
    bool setItem(int id, std::span<uint8_t> block, std::string_view value) const;

private:
    size_t blockSize_;
    std::vector<BlockItem> items_;
};

// The items rows 0, 1 and 6 keep at the same offsets, and the header items rows 0 and 6 share.
std::span<const ItemRange> kswCommonItems();
std::span<const ItemRange> kswHeaderItems();
// The global settings (accessible IP, time, QoS, VLAN and redundancy globals, the VLAN table's
// id words) rows 0, 1 and 6 keep at the same offsets.
std::span<const ItemRange> kswGlobalItems();

// The six layouts of the generation table (rows 3 and 4 share one).
const BlockLayout& kswRow0Layout();
const BlockLayout& kswRow1Layout();
const BlockLayout& lx6008Row2Layout();
const BlockLayout& lx6008Row3And4Layout();
const BlockLayout& lx6008Row5Layout();
const BlockLayout& ksw726Layout();

}  // namespace ksw
