/*
 * Unit tests of the common helpers: MD5 and Base64 against their RFC test vectors, little- and
 * big-endian byte access and network-order addresses, MAC and dotted-IP text parsing and
 * formatting, and printf-style formatting. Each test calls the helpers directly with fixed inputs
 * and shares no state.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "common/base64.h"
#include "common/bytes.h"
#include "common/format.h"
#include "common/md5.h"
#include "common/net_text.h"

namespace ksw {
namespace {

// Lowercase hex of a digest, two digits per byte in byte order, to match the expected strings.
std::string hex(const Md5Digest& d) {
    std::string out;
    for (uint8_t b : d) out += formatString("%02x", b);
    return out;
}

TEST(Md5, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : vectors) EXPECT_EQ(hex(md5(std::string_view(input))), expected) << input;
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    // Each vector is checked both ways: the plain text encodes to the expected string, which
    // decodes back to the same bytes.
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(std::string_view(plain)), encoded);
        auto decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // Decoding refuses a length that is not a multiple of four and a character outside the
    // alphabet.
    EXPECT_FALSE(base64Decode("Zm9").has_value());
    EXPECT_FALSE(base64Decode("Zm9*").has_value());
}

// Example: 0x1234 is stored as 34 12 little-endian and 12 34 big-endian. Reading the little-endian
// bytes D4 C3 B2 A1 as big-endian gives 0xD4C3B2A1.
TEST(Bytes, ByteOrders) {
    uint8_t buffer[8] = {};
    putLe16(buffer, 0, 0x1234);
    putBe16(buffer, 2, 0x1234);
    putLe32(buffer, 4, 0xA1B2C3D4);
    const uint8_t expected[8] = {0x34, 0x12, 0x12, 0x34, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(0, memcmp(buffer, expected, 8));
    EXPECT_EQ(getLe16(buffer, 0), 0x1234);
    EXPECT_EQ(getBe16(buffer, 2), 0x1234);
    EXPECT_EQ(getLe32(buffer, 4), 0xA1B2C3D4u);
    EXPECT_EQ(getBe32(buffer, 4), 0xD4C3B2A1u);
    // inet_addr already yields network order, and putNetAddr keeps that byte order, so 10 lands
    // first and 3 last.
    putNetAddr(buffer, 0, inet_addr("10.1.2.3"));
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(getNetAddr(buffer, 0), inet_addr("10.1.2.3"));
}

TEST(NetText, MacFormsAndErrors) {
    const uint8_t mac[6] = {0x00, 0x0a, 0xBC, 0xde, 0xF0, 0x01};
    // Formatting gives uppercase with colons, while parsing accepts either case and colon or dash
    // separators.
    EXPECT_EQ(formatMac(mac), "00:0A:BC:DE:F0:01");
    for (const char* text : {"00:0a:bc:de:f0:01", "00-0A-BC-DE-F0-01"}) {
        auto parsed = parseMac(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(0, memcmp(parsed->data(), mac, 6));
    }
    // Refused inputs: empty, only five groups, a non-hex digit, a three-digit group, and misplaced
    // separators.
    for (const char* bad : {"", "00:0A:BC:DE:F0", "00:0A:BC:DE:F0:0G", "00:0A:BC:DE:F0:011", "000A:BC:DE:F0:01:"})
        EXPECT_FALSE(parseMac(bad)) << bad;
}

TEST(NetText, DottedAddresses) {
    EXPECT_EQ(formatIp(inet_addr("192.168.1.254")), "192.168.1.254");
    EXPECT_EQ(formatIp(0xFFFFFFFFu), "255.255.255.255");
    EXPECT_EQ(parseIp("10.0.0.1"), inet_addr("10.0.0.1"));
    EXPECT_EQ(parseIp("0.0.0.0"), 0u);
    // Refused inputs: too few or too many parts, an octet over 255, an empty or four-digit octet,
    // and trailing or leading characters.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.", "256.1.1.1", "1..2.3", "1.2.3.4x", "1234.1.1.1", " 1.2.3.4"})
        EXPECT_FALSE(parseIp(bad)) << bad;
}

TEST(Format, SystemFormatStrings) {
    EXPECT_EQ(formatString("Total Count = %d, timeout = %dsec\n", 3, 4), "Total Count = 3, timeout = 4sec\n");
    EXPECT_EQ(formatString("%05d", 42), "00042");
    // A 5000-character argument comes back whole, so the output is not cut to a fixed buffer size.
    EXPECT_EQ(formatString("%s", std::string(5000, 'x').c_str()).size(), 5000u);
}

}  // namespace
}  // namespace ksw
