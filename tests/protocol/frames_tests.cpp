// The command frames byte for byte. The digests in the golden frames were computed apart from
// this code base (an independent MD5 over the bytes named beside each array).

#include <gtest/gtest.h>

#include "common/net_text.h"
#include "protocol/frames.h"

namespace ksw {
namespace {

using B = std::vector<uint8_t>;

B bytes(std::initializer_list<B> parts) {
    B out;
    for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
template <size_t N>
B bytes(const std::array<uint8_t, N>& a) {
    return B(a.begin(), a.end());
}

constexpr uint16_t kSerial = 0x1234;       // S = 34 12
constexpr uint32_t kTick = 0x01020304;     // tL = 04 03 02 01, tB = 01 02 03 04

TEST(Frames, LoginFrameCarriesUserAndDigestOfPasswordAndNonce) {
    const Nonce nonce{0x9A, 0x0B, 0x7C, 0x11};
    auto parsed = parseChallengeAnswer(B{0x14, 0x04, 0x9A, 0x0B, 0x7C, 0x11});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, nonce);
    const B expected = bytes({
        {0x00},                                            // CMD_LOGIN
        {'a', 'd', 'm', 'i', 'n'}, B(11, 0),               // user name, NUL-padded to 16
        {0x16, 0x88, 0xBE, 0x73, 0x7C, 0x3E, 0xF1, 0x9C,   // MD5("secret" 9A 0B 7C 11)
         0x86, 0x6E, 0xE2, 0x12, 0x48, 0x3C, 0x4C, 0xF4},
    });
    EXPECT_EQ(bytes(buildLoginFrame("admin", loginDigest("secret", nonce))), expected);

    EXPECT_FALSE(parseChallengeAnswer(B{0x14, 0x05, 1, 2, 3, 4}));  // second byte not 4
    EXPECT_FALSE(parseChallengeAnswer(B{0x15, 0x04, 1, 2, 3, 4}));
    EXPECT_FALSE(parseChallengeAnswer(B{0x14, 0x04, 1, 2, 3}));
}

TEST(Frames, SetPasswordCarriesBothDigests) {
    const B expected = bytes({
        {0x15},                                            // CMD_SET_PASSWORD
        {0x04, 0x03, 0x02, 0x01},                          // tL
        {0x87, 0x5D, 0x0E, 0xFC, 0x8C, 0x40, 0x27, 0x09,   // MD5("admin" S tL) XOR "secret"+10 NUL
         0x8E, 0x13, 0xCB, 0xA4, 0x1C, 0xA8, 0x18, 0x85},
        {0x01, 0x02, 0x03, 0x04},                          // tB
        {0x33, 0x5F, 0xDD, 0xDB, 0xFE, 0x82, 0x14, 0x19,   // MD5("secret" S tB)
         0x96, 0xC9, 0x97, 0x49, 0x41, 0xDB, 0x9A, 0xB6},
    });
    auto frame = buildSetPasswordFrame("admin", "secret", kSerial, kTick);
    EXPECT_EQ(bytes(frame), expected);

    // The switch recovers the new password only with the password it has now.
    EXPECT_EQ(decodeSetPasswordFrame(frame, "admin", kSerial), "secret");
    EXPECT_FALSE(decodeSetPasswordFrame(frame, "other", kSerial));
    EXPECT_FALSE(decodeSetPasswordFrame(frame, "admin", kSerial + 1));
    // Passwords are cut to 16 characters; an empty one is all keystream.
    EXPECT_EQ(decodeSetPasswordFrame(buildSetPasswordFrame("a", std::string(20, 'x'), 1, 2), "a", 1),
              std::string(16, 'x'));
    EXPECT_EQ(decodeSetPasswordFrame(buildSetPasswordFrame("a", "", 1, 2), "a", 1), "");
}

TEST(Frames, SmtpPasswordOfAnEmptyItemIsSixteenKeystreamBytes) {
    const B expected = bytes({
        {0x17},                                            // CMD_PUT_SMTP_PASSWORD
        {0x00, 0x28},                                      // 16 + 24 = 40 bytes follow, big-endian
        {0x04, 0x03, 0x02, 0x01},                          // tL
        {0xF4, 0x38, 0x6D, 0x8E, 0xE9, 0x34, 0x27, 0x09,   // MD5("admin" S tL): the keystream itself
         0x8E, 0x13, 0xCB, 0xA4, 0x1C, 0xA8, 0x18, 0x85},
        {0x01, 0x02, 0x03, 0x04},                          // tB
        {0x54, 0xCF, 0x5D, 0x64, 0x7B, 0x29, 0x57, 0xB3,   // MD5(S tB): the empty text
         0x27, 0x24, 0xB1, 0x0D, 0x36, 0x97, 0x4A, 0xB7},
    });
    EXPECT_EQ(buildPutSmtpPasswordFrame("admin", "", kSerial, kTick), expected);
}

TEST(Frames, SmtpPasswordAnswerIsDeciphered) {
    const B answer = bytes({
        {0x18, 0x00, 0x28},                                // CMD_GET_SMTP_PASSWORD, L = 40
        {0xD4, 0xC3, 0xB2, 0xA1},                          // t as the switch sent it
        {0x4E, 0x76, 0x82, 0x5B, 0xEC, 0xDB, 0xF0, 0x6D,   // "mail#Pass"+7 NUL XOR MD5("admin" S t)
         0x02, 0x40, 0xE5, 0x15, 0x3D, 0x19, 0x64, 0xA9},
        B(20, 0xEE),                                       // second tick and digest: not examined
    });
    EXPECT_EQ(decodeSmtpPasswordFrame(answer, CMD_GET_SMTP_PASSWORD, "admin", kSerial), "mail#Pass");
    EXPECT_NE(decodeSmtpPasswordFrame(answer, CMD_GET_SMTP_PASSWORD, "other", kSerial), "mail#Pass");

    for (size_t n : {size_t{0}, size_t{16}, size_t{17}, kSmtpPasswordMax}) {
        std::string text(n, 'p');
        B frame = buildSmtpPasswordFrame(CMD_GET_SMTP_PASSWORD, "pw", text, 7, 99);
        EXPECT_EQ(frame.size(), 3 + 24 + std::max<size_t>(n, 16)) << n;
        EXPECT_EQ(decodeSmtpPasswordFrame(frame, CMD_GET_SMTP_PASSWORD, "pw", 7), text) << n;
    }
}

TEST(Frames, MalformedSmtpPasswordAnswersAreRefused) {
    auto frameOf = [](size_t length, uint8_t fill) {
        B f{CMD_GET_SMTP_PASSWORD, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        f.resize(3 + length, fill);
        return f;
    };
    // A 46th scrambled byte that deciphers to 'q' as well: byte 45 meets keystream byte 13
    // again, under which the frame already carries an enciphered 'q'.
    B tooLong = buildSmtpPasswordFrame(CMD_GET_SMTP_PASSWORD, "pw", std::string(45, 'q'), 7, 99);
    tooLong.insert(tooLong.begin() + 7 + 45, tooLong[7 + 13]);
    tooLong[2] = static_cast<uint8_t>(tooLong.size() - 3);
    const B whole = frameOf(40, 0);
    struct Case {
        const char* why;
        B frame;
    };
    const std::vector<Case> cases = {
        {"L below 24", frameOf(23, 0)},
        {"L above 96", frameOf(97, 0)},
        {"fewer bytes than announced", B(whole.begin(), whole.end() - 1)},
        {"more bytes than announced", bytes({whole, {0}})},
        {"wrong code", bytes({{0x17}, B(whole.begin() + 1, whole.end())})},
        {"head only", {0x18, 0x00}},
        {"text over 45 characters", tooLong},
    };
    EXPECT_TRUE(decodeSmtpPasswordFrame(whole, CMD_GET_SMTP_PASSWORD, "pw", 7));
    for (const Case& c : cases) EXPECT_FALSE(decodeSmtpPasswordFrame(c.frame, CMD_GET_SMTP_PASSWORD, "pw", 7)) << c.why;
}

TEST(Frames, FixedFramesCarryLittleEndianLengthsAndValues) {
    NetworkSettings s{*parseIp("192.168.1.20"), *parseIp("255.255.255.0"), *parseIp("192.168.1.254"),
                      *parseIp("8.8.8.8"),      *parseIp("9.9.9.9"),       0x00010002};
    const B network = bytes({
        {0x22, 0x1B, 0x00},      // CMD_SET_NETWORK, 27 little-endian
        {192, 168, 1, 20},       // addresses as their octets
        {255, 255, 255, 0},
        {192, 168, 1, 254},
        {8, 8, 8, 8},
        {9, 9, 9, 9},
        {0x02, 0x00, 0x01, 0x00},  // mode, little-endian
    });
    EXPECT_EQ(bytes(buildSetNetworkFrame(s)), network);
    EXPECT_EQ(parseSetNetworkFrame(network), s);

    EXPECT_EQ(bytes(buildSetFlagFrame(256, 40)),
              (B{0x23, 0x0B, 0x00, 0x00, 0x01, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytes(buildPlainCommandFrame(CMD_SET_DEFAULT)), bytes({{0x29, 0x0B, 0x00}, B(8, 0)}));
    EXPECT_EQ(bytes(buildPlainCommandFrame(CMD_CLEAR_NOVA30)), bytes({{0x2B, 0x0B, 0x00}, B(8, 0)}));

    const B header = bytes({
        {0x1F},                    // CMD_IMPORT_FILE
        {0x45, 0x23, 0x01, 0x00},  // file size 0x12345, little-endian
        B(network.begin() + 3, network.end()),  // the same settings as CMD_SET_NETWORK
    });
    EXPECT_EQ(bytes(buildImportHeader(0x12345, s)), header);
    auto parsed = parseImportHeader(header);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->fileSize, 0x12345u);
    EXPECT_EQ(parsed->settings, s);

    EXPECT_EQ(buildPutBlockFrame(B{1, 2, 3}), (B{0x09, 0x00, 0x03, 1, 2, 3}));  // big-endian size
    EXPECT_TRUE(buildPutBlockFrame(B(0x10000, 0)).empty());
}

TEST(Frames, AnswersOfFixedSize) {
    EXPECT_TRUE(isAcknowledgement(B{0x00, 0x01}, CMD_LOGIN));
    EXPECT_FALSE(isAcknowledgement(B{0x14, 0x01}, CMD_LOGIN));
    EXPECT_FALSE(isAcknowledgement(B{0x00, 0x00}, CMD_LOGIN));
    EXPECT_FALSE(isAcknowledgement(B{0x00}, CMD_LOGIN));

    auto words = parseModuleWordsAnswer(B{0x1E, 0x77, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x00, 0x00, 0x80});
    ASSERT_TRUE(words);
    EXPECT_EQ(words->a, 0x04030201u);
    EXPECT_EQ(words->b, 0x800000FFu);
    EXPECT_FALSE(parseModuleWordsAnswer(B(9, 0x1E)));
    EXPECT_EQ(parseLengthHead(B{0x21, 0x01, 0x02}, CMD_GET_INFO), 0x0102);
    EXPECT_FALSE(parseLengthHead(B{0x20, 0x01, 0x02}, CMD_GET_INFO));
}

TEST(Frames, ImportFinalAnswers) {
    auto final = [](uint8_t status, B text) {
        B a{CMD_IMPORT_FILE, status};
        text.resize(30, 0);
        return bytes({a, text});
    };
    EXPECT_EQ(parseImportFinal(final(0x00, {})).result, 0);
    ImportOutcome invalid = parseImportFinal(final(0xFD, {'s', 'n', 'm', 'p'}));
    EXPECT_EQ(invalid.result, -2);
    EXPECT_EQ(invalid.function, "snmp");
    // A name that fills all 30 bytes has no terminator: it ends with the answer.
    EXPECT_EQ(parseImportFinal(final(0xFD, B(30, 'f'))).function, std::string(30, 'f'));
    EXPECT_EQ(parseImportFinal(final(0x01, {})).result, -1);
    B shortAnswer = final(0x00, {});
    shortAnswer.pop_back();
    EXPECT_EQ(parseImportFinal(shortAnswer).result, -1);
    EXPECT_EQ(bytes(buildImportFinal(0xFD, "snmp")), final(0xFD, {'s', 'n', 'm', 'p'}));
}

}  // namespace
}  // namespace ksw
