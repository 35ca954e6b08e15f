#pragma once
// Text forms of Ethernet and IPv4 addresses as the operator sees them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ksw {

using MacAddress = std::array<uint8_t, 6>;

// "%02X:%02X:%02X:%02X:%02X:%02X"
std::string formatMac(const uint8_t* mac);
inline std::string formatMac(const MacAddress& mac) { return formatMac(mac.data()); }
// Accepts six hexadecimal pairs in any case, separated by ':' or '-'.
std::optional<MacAddress> parseMac(std::string_view text);

// Dotted decimal of an address held in network order.
std::string formatIp(uint32_t networkOrder);
// Strict dotted decimal (four decimal octets 0-255); the result is in network order.
std::optional<uint32_t> parseIp(std::string_view text);

// Conversions between network order and a number with the first octet in the most
// significant byte.
uint32_t toHostOrder(uint32_t networkOrder);
uint32_t toNetworkOrder(uint32_t hostOrder);

}  // namespace ksw
