/*
 * Converts Ethernet and IPv4 addresses between bytes and operator text. IPv4 values stay in
 * network order on both sides and become a host number only while digits are assembled or printed.
 */
#include "common/net_text.h"

#include <arpa/inet.h>

#include <cctype>

#include "common/format.h"

namespace ksw {

std::string formatMac(const uint8_t* mac) {
    return formatString("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                        mac[4], mac[5]);
}

std::optional<MacAddress> parseMac(std::string_view text) {
    // Exactly 17 characters: six pairs and five separators, as in 00-1A-2B-3C-4D-5E.
    if (text.size() != 17) return std::nullopt;
    MacAddress mac{};
    auto hexValue = [](char c) -> int {
        if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < 6; ++i) {
        int hi = hexValue(text[i * 3]);
        int lo = hexValue(text[i * 3 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The last pair has no separator after it, so only the first five pairs are checked for
        // one.
        if (i < 5 && text[i * 3 + 2] != ':' && text[i * 3 + 2] != '-') return std::nullopt;
        mac[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return mac;
}

std::string formatIp(uint32_t networkOrder) {
    uint32_t h = ntohl(networkOrder);
    return formatString("%u.%u.%u.%u", h >> 24, (h >> 16) & 0xFF, (h >> 8) & 0xFF, h & 0xFF);
}

std::optional<uint32_t> parseIp(std::string_view text) {
    uint32_t value = 0;
    size_t pos = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        size_t start = pos;
        unsigned part = 0;
        // Three digits at most per octet, so "1234" leaves its fourth digit for the separator
        // check, which rejects it; "256" fails the range check below.
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
               pos - start < 3) {
            part = part * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
        }
        if (pos == start || part > 255) return std::nullopt;
        value = (value << 8) | part;
    }
    if (pos != text.size()) return std::nullopt;
    return htonl(value);
}

uint32_t toHostOrder(uint32_t networkOrder) { return ntohl(networkOrder); }
uint32_t toNetworkOrder(uint32_t hostOrder) { return htonl(hostOrder); }

}  // namespace ksw
