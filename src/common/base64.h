#pragma once
// Base64 with the RFC 4648 alphabet and '=' padding, as HTTP Basic authorization uses it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ksw {

std::string base64Encode(std::span<const uint8_t> data);
std::string base64Encode(std::string_view text);
// Strict decoding: nullopt for characters outside the alphabet or a length that is not a
// multiple of four.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace ksw
