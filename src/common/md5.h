#pragma once
// MD5 digest (RFC 1321). The switch login and the scrambled password frames are built on it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ksw {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest md5(std::span<const uint8_t> data);
Md5Digest md5(std::string_view text);

}  // namespace ksw
