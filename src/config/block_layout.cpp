/*
 * Encodes and decodes single settings items inside a raw block, and indexes a layout's items by
 * id. BlockLayout expands each table line into its run of items and sorts them by id. It answers
 * getItem and setItem with a binary search followed by the free codecs. The codecs first check
 * that the value kind matches the encoding and that the item fits the block. They then touch only
 * the item's bytes or, for bit encodings, only its bits of a shared word or byte. claimedBits
 * reports those same bits so that tables can be checked for overlap.
 */
#include "config/block_layout.h"

#include <algorithm>

#include "common/bytes.h"
#include "common/format.h"
#include "common/net_text.h"

namespace ksw {
namespace {

// The offset is compared first and the size against the remainder, so offset + size is never
// formed and cannot overflow; an item ending exactly at blockSize fits.
bool fits(const BlockItem& item, size_t blockSize) {
    return item.offset <= blockSize && item.size <= blockSize - item.offset;
}

// bitCount ones shifted up to bit: bit 2 with bitCount 3 gives 0b111 << 2 = 0x1C.
uint8_t byteFieldMask(const BlockItem& item) {
    return static_cast<uint8_t>(((1u << item.bitCount) - 1) << item.bit);
}

// A word with both bits set (0x3) reads as mode 1, because bit 0 is tested first.
uint32_t autoIpModeOf(uint32_t word) {
    if (word & 0x1) return 1;
    if (word & 0x2) return 2;
    return 0;
}

// A mode becomes one bit at most, read back by the same rule (bit 0 wins over bit 1), so
// writing the device's settings word (01 DHCP, 10 BOOTP) works as well as writing a mode.
uint32_t autoIpBitsOf(uint32_t mode) {
    // Mode 3 stores only 0x1 and so reads back as 1; mode 4 stores neither bit and reads back as
    // 0.
    if (mode & 0x1) return 0x1;
    if (mode & 0x2) return 0x2;
    return 0;
}

// Callers have already checked the kind and the fit, so each case reads inside the block; an
// unknown encoding reads as 0.
uint32_t decode(const BlockItem& item, std::span<const uint8_t> b) {
    const size_t at = item.offset;
    switch (item.encoding) {
        case Encoding::U8: return b[at];
        case Encoding::U16: return getLe16(b, at);
        case Encoding::U32: return getLe32(b, at);
        case Encoding::Ipv4: return getNetAddr(b, at);
        case Encoding::FlagBit: return (getLe32(b, at) >> item.bit) & 1u;
        case Encoding::FlagBitOff: return ((getLe32(b, at) >> item.bit) & 1u) ? 0 : 1;
        case Encoding::AutoIpMode: return autoIpModeOf(getLe32(b, at));
        case Encoding::DisableByte: return b[at] == 1 ? 0 : 1;
        case Encoding::ByteBits: return (b[at] & byteFieldMask(item)) >> item.bit;
        // Integer division drops the remainder: 250 hundredths read as 2.
        case Encoding::Hundredths: return getLe16(b, at) / 100u;
        case Encoding::Low16: return getLe32(b, at) & 0xFFFFu;
        case Encoding::High16: return getLe32(b, at) >> 16;
        default: return 0;
    }
}

// Read-modify-write keeps every bit outside mask, so items that share a flag word do not disturb
// each other.
void putWordBits(std::span<uint8_t> b, size_t at, uint32_t mask, uint32_t bits) {
    putLe32(b, at, (getLe32(b, at) & ~mask) | (bits & mask));
}

void encode(const BlockItem& item, std::span<uint8_t> b, uint32_t v) {
    const size_t at = item.offset;
    const uint32_t bitMask = 1u << item.bit;
    switch (item.encoding) {
        case Encoding::U8: b[at] = static_cast<uint8_t>(v); break;
        case Encoding::U16: putLe16(b, at, static_cast<uint16_t>(v)); break;
        case Encoding::U32: putLe32(b, at, v); break;
        case Encoding::Ipv4: putNetAddr(b, at, v); break;
        case Encoding::FlagBit: putWordBits(b, at, bitMask, (v & 1u) ? bitMask : 0); break;
        case Encoding::FlagBitOff: putWordBits(b, at, bitMask, (v & 1u) ? 0 : bitMask); break;
        // Both mode bits are cleared before at most one is set, so changing from BOOTP to DHCP
        // leaves 0x1, not 0x3.
        case Encoding::AutoIpMode: putWordBits(b, at, 0x3, autoIpBitsOf(v)); break;
        case Encoding::DisableByte: b[at] = v == 0 ? 1 : 0; break;
        case Encoding::ByteBits: {
            const uint8_t mask = byteFieldMask(item);
            // Bits of v above bitCount are masked off: v = 9 in a 3-bit field at bit 0 stores 1.
            b[at] = static_cast<uint8_t>((b[at] & ~mask) | ((v << item.bit) & mask));
            break;
        }
        // The product wraps at 16 bits: a value of 700 becomes 70000 and is stored as 4464.
        case Encoding::Hundredths: putLe16(b, at, static_cast<uint16_t>(v * 100u)); break;
        case Encoding::Low16: putWordBits(b, at, 0x0000FFFFu, v); break;
        // The shift drops v's upper half, so only v's low 16 bits land in the word's high half.
        case Encoding::High16: putWordBits(b, at, 0xFFFF0000u, v << 16); break;
        default: break;
    }
}

// Stops at the first NUL or at the smaller of size and maxChars, so a field filled to its end
// without a terminator still yields a bounded text.
std::string textOfField(const BlockItem& item, std::span<const uint8_t> b) {
    const auto* field = reinterpret_cast<const char*>(b.data() + item.offset);
    const size_t limit = std::min<size_t>(item.size, item.maxChars);
    return std::string(field, std::find(field, field + limit, '\0'));
}

void stripTrailingBlanks(std::string& text) {
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
}

std::string macText(std::span<const uint8_t> bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) return {};
    // Bytes print with '-' separators, which parseMac accepts when the text is written back.
    return formatString("%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
}

// Only a whole address (or "" for a free record) is stored; anything else leaves the field.
bool writeMac(std::span<uint8_t> field, std::string_view text) {
    if (text.empty()) {
        std::fill(field.begin(), field.end(), uint8_t{0});
        return true;
    }
    const auto parsed = parseMac(text);
    if (!parsed) return false;
    std::copy(parsed->begin(), parsed->end(), field.begin());
    return true;
}

}  // namespace

bool isTextEncoding(Encoding encoding) {
    return encoding == Encoding::Text || encoding == Encoding::BlankPadded || encoding == Encoding::Mac;
}

bool readNumber(const BlockItem& item, std::span<const uint8_t> block, uint32_t& out) {
    // Text encodings are refused here and numeric ones in readText, so each item has exactly one
    // value kind.
    if (isTextEncoding(item.encoding) || !fits(item, block.size())) return false;
    out = decode(item, block);
    return true;
}

bool writeNumber(const BlockItem& item, std::span<uint8_t> block, uint32_t value) {
    if (isTextEncoding(item.encoding) || !fits(item, block.size())) return false;
    encode(item, block, value);
    return true;
}

bool readText(const BlockItem& item, std::span<const uint8_t> block, std::string& out) {
    if (!isTextEncoding(item.encoding) || !fits(item, block.size())) return false;
    if (item.encoding == Encoding::Mac) {
        // A MAC item reads six bytes from its offset, whatever its maxChars.
        out = macText(block.subspan(item.offset, 6));
        return true;
    }
    out = textOfField(item, block);
    // A blank-padded field has no terminator; the padding is not part of the text.
    if (item.encoding == Encoding::BlankPadded) stripTrailingBlanks(out);
    return true;
}

bool writeText(const BlockItem& item, std::span<uint8_t> block, std::string_view value) {
    if (!isTextEncoding(item.encoding) || !fits(item, block.size())) return false;
    if (item.encoding == Encoding::Mac) return writeMac(block.subspan(item.offset, 6), value);
    // Longer values are cut to the smaller of the field size and maxChars: a 32-byte field with
    // maxChars 31 keeps 31 characters and leaves room for a NUL.
    std::string stored(value.substr(0, std::min<size_t>(item.size, item.maxChars)));
    const bool padded = item.encoding == Encoding::BlankPadded;
    // NUL-padded texts lose trailing blanks on write, as blank-padded ones do on read, so "abc  "
    // is stored and read back as "abc".
    if (!padded) stripTrailingBlanks(stored);
    auto field = block.subspan(item.offset, item.size);
    // The whole field is filled with padding first, so a shorter new value leaves no tail of the
    // old one.
    std::fill(field.begin(), field.end(), padded ? uint8_t{' '} : uint8_t{0});
    std::copy(stored.begin(), stored.end(), field.begin());
    return true;
}

std::vector<ByteClaim> claimedBits(const BlockItem& item) {
    std::vector<ByteClaim> claims;
    // Splits a 32-bit mask into its little-endian bytes: High16 claims offset + 2 and offset + 3,
    // each with 0xFF.
    auto claimWordBits = [&](uint32_t mask) {
        for (uint32_t i = 0; i < 4; ++i) {
            const auto byteMask = static_cast<uint8_t>(mask >> (8 * i));
            if (byteMask) claims.push_back({item.offset + i, byteMask});
        }
    };
    switch (item.encoding) {
        case Encoding::FlagBit:
        case Encoding::FlagBitOff: claimWordBits(1u << item.bit); break;
        case Encoding::AutoIpMode: claimWordBits(0x3); break;
        case Encoding::Low16: claimWordBits(0x0000FFFFu); break;
        case Encoding::High16: claimWordBits(0xFFFF0000u); break;
        case Encoding::ByteBits: claims.push_back({item.offset, byteFieldMask(item)}); break;
        // Whole-byte encodings, numbers and texts alike, claim every byte of their size.
        default:
            for (uint32_t i = 0; i < item.size; ++i) claims.push_back({item.offset + i, 0xFF});
    }
    return claims;
}

BlockLayout::BlockLayout(size_t blockSize, std::initializer_list<std::span<const ItemRange>> tables)
    : blockSize_(blockSize) {
    for (auto table : tables) {
        for (const ItemRange& range : table) {
            // repeat(u8(501, 608), 8, 1, 1) expands to ids 501 to 508 at offsets 608 to 615.
            for (int n = 0; n < range.count; ++n) {
                BlockItem item = range.first;
                item.id += n * range.idStep;
                item.offset += static_cast<uint32_t>(n) * range.offsetStep;
                items_.push_back(item);
            }
        }
    }
    // stable_sort keeps table order among equal ids and find returns the first of them, so for a
    // repeated id the earliest table's item is the one used.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const BlockItem& a, const BlockItem& b) { return a.id < b.id; });
}

// Binary search over items_, which the constructor left sorted by id; nullptr for an id that no
// table lists.
const BlockItem* BlockLayout::find(int id) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), id,
                               [](const BlockItem& item, int key) { return item.id < key; });
    return it != items_.end() && it->id == id ? &*it : nullptr;
}

// False for an unknown id as well as for a kind mismatch or an item outside the block.
bool BlockLayout::getItem(int id, std::span<const uint8_t> block, uint32_t& out) const {
    const BlockItem* item = find(id);
    return item && readNumber(*item, block, out);
}

bool BlockLayout::getItem(int id, std::span<const uint8_t> block, std::string& out) const {
    const BlockItem* item = find(id);
    return item && readText(*item, block, out);
}

bool BlockLayout::setItem(int id, std::span<uint8_t> block, uint32_t value) const {
    const BlockItem* item = find(id);
    return item && writeNumber(*item, block, value);
}

bool BlockLayout::setItem(int id, std::span<uint8_t> block, std::string_view value) const {
    const BlockItem* item = find(id);
    return item && writeText(*item, block, value);
}

}  // namespace ksw
