#pragma once
// How importers read the value texts that the lookups return. Numbers come from the leading
// digits only, so the units the exporters append ("80%", "300 sec", "2sec.", "20(sec.)") read
// back as the number; values too large for any item saturate instead of wrapping, so a range
// test always sees a number at least as large as the one written.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ksw {

// Optional leading whitespace and sign, then decimal digits; 0 when there are none.
int64_t decimalValue(std::string_view text);
// Optional leading whitespace and sign, an optional "0x"/"0X", then hexadecimal digits; 0 when
// there are none. Saturates at 0xFFFFFFFF; a minus sign negates modulo 2^32 ("-1": 0xFFFFFFFF).
uint32_t hexValue(std::string_view text);
// A dotted quad of four decimal parts 0-255, in network order; nothing when it does not parse.
std::optional<uint32_t> addressValue(std::string_view text);

constexpr uint32_t kAllOnesAddress = 0xFFFFFFFFu;

}  // namespace ksw
