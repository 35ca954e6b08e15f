/*
 * Reads the leading number of a value text as the C conversions do: whitespace, an optional sign,
 * then digits up to the first other character. Both number parsers saturate instead of
 * overflowing, and addresses are read by parseIp.
 */
#include "config/value_parse.h"

#include "common/net_text.h"

namespace ksw {
namespace {

// 2^40 is 1099511627776.
constexpr int64_t kDecimalCap = int64_t{1} << 40;  // far above every item, far below overflow

size_t skipSpace(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    return at;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int64_t decimalValue(std::string_view text) {
    size_t at = skipSpace(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (value < kDecimalCap) value = value * 10 + (text[at] - '0');
    if (value > kDecimalCap) value = kDecimalCap;
    return negative ? -value : value;
}

uint32_t hexValue(std::string_view text) {
    size_t at = skipSpace(text);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // "0x" is skipped only when a hex digit follows, so "0x" or "0xg" reads as the single digit 0.
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        at + 2 < text.size() && hexDigit(text[at + 2]) >= 0)
        at += 2;
    uint64_t value = 0;
    for (int d; at < text.size() && (d = hexDigit(text[at])) >= 0; ++at)
        if (value <= 0xFFFFFFFFu) value = value * 16 + static_cast<uint64_t>(d);
    // The sign is ignored on saturation: "-100000000" gives 0xFFFFFFFF.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    // As the C conversions do, a minus sign negates in unsigned arithmetic: "-1" is 0xFFFFFFFF.
    return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

std::optional<uint32_t> addressValue(std::string_view text) { return parseIp(text); }

}  // namespace ksw
