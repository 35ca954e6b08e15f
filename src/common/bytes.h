#pragma once
// Explicit little- and big-endian access to byte buffers. Every frame on the wire is built and
// parsed through these, never by casting structures.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ksw {

inline uint16_t getLe16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t getLe32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t getBe16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
inline uint32_t getBe32(std::span<const uint8_t> b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | static_cast<uint32_t>(b[at + 3]);
}

inline void putLe16(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(std::span<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putBe16(std::span<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
inline void putBe32(std::span<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// IPv4 addresses held in network order (as in struct in_addr) are read from and written to
// the wire byte for byte: the first octet is the first byte.
inline uint32_t getNetAddr(std::span<const uint8_t> b, size_t at) {
    uint32_t v = 0;
    auto* p = reinterpret_cast<uint8_t*>(&v);
    for (int i = 0; i < 4; ++i) p[i] = b[at + i];
    return v;
}
inline void putNetAddr(std::span<uint8_t> b, size_t at, uint32_t v) {
    auto* p = reinterpret_cast<const uint8_t*>(&v);
    for (int i = 0; i < 4; ++i) b[at + i] = p[i];
}

}  // namespace ksw
