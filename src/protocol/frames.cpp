/*
 * Builds and parses the command channel's frames as pure functions over byte arrays, writing every
 * field at a fixed offset in the byte order its helper names. The scrambled frames (new password,
 * SMTP password) XOR their text with an MD5 keystream keyed by a password, the serial number and
 * the little-endian tick. They then append the big-endian tick and a check digest of the plain
 * text, and the decoders undo the XOR with the same key. Parsers check size and leading code and
 * give nothing otherwise; several builders sit beside the parser of the same layout for the
 * simulated switch.
 */
#include "protocol/frames.h"

#include <algorithm>

#include "common/bytes.h"
#include "protocol/result_codes.h"

namespace ksw {

namespace {

// Keeps at most max characters, so a text is cut the same way before it is hashed and before it is
// copied into a field; cut("abc", 16) is "abc".
std::string_view cut(std::string_view text, size_t max) { return text.substr(0, std::min(text.size(), max)); }

void append(Bytes& out, std::span<const uint8_t> part) { out.insert(out.end(), part.begin(), part.end()); }
void append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Serial number, least significant byte first.
void appendSerial(Bytes& out, uint16_t serialNo) {
    // 0x1234 goes out as 34 12.
    out.push_back(static_cast<uint8_t>(serialNo));
    out.push_back(static_cast<uint8_t>(serialNo >> 8));
}

// The same tick in both orders: tick 0x01020304 is 04 03 02 01 here and 01 02 03 04 from tickBe;
// the little-endian form keys the keystream, the big-endian one goes into the check digest.
std::array<uint8_t, 4> tickLe(uint32_t tick) {
    std::array<uint8_t, 4> b{};
    putLe32(b, 0, tick);
    return b;
}
std::array<uint8_t, 4> tickBe(uint32_t tick) {
    std::array<uint8_t, 4> b{};
    putBe32(b, 0, tick);
    return b;
}

// MD5 of text's characters, the serial number and four tick bytes: the key of a keystream or
// the check digest of a scrambled frame.
Md5Digest scrambleDigest(std::string_view text, uint16_t serialNo, std::span<const uint8_t> tick) {
    // A 5-character text gives an 11-byte input: 5 text bytes, 2 serial bytes, 4 tick bytes.
    Bytes input;
    append(input, text);
    appendSerial(input, serialNo);
    append(input, tick);
    return md5(input);
}

// XORs data with the keystream of key: the 16 digest bytes repeated.
void applyKeystream(std::span<uint8_t> data, const Md5Digest& key) {
    // Byte 16 uses key[0] again; XOR undoes itself, so the same call scrambles and unscrambles.
    for (size_t i = 0; i < data.size(); ++i) data[i] ^= key[i % key.size()];
}

// Stops at the first zero byte or at the span's end, so NUL padding is dropped and a field with no
// NUL is taken whole.
std::string textUpToNul(std::span<const uint8_t> bytes) {
    auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

// 24 bytes: five addresses at at..at+19, then the mode little-endian at at+20; at 3 this fills
// bytes 3..26 of the 27-byte network frame, at 5 bytes 5..28 of the 29-byte import header.
void putSettings(std::span<uint8_t> frame, size_t at, const NetworkSettings& s) {
    putNetAddr(frame, at, s.ipAddr);
    putNetAddr(frame, at + 4, s.netmask);
    putNetAddr(frame, at + 8, s.gateway);
    putNetAddr(frame, at + 12, s.dns1);
    putNetAddr(frame, at + 16, s.dns2);
    putLe32(frame, at + 20, s.ipConfigMode);
}

// Reads putSettings' layout back in NetworkSettings' member order.
NetworkSettings getSettings(std::span<const uint8_t> frame, size_t at) {
    return {getNetAddr(frame, at),      getNetAddr(frame, at + 4),  getNetAddr(frame, at + 8),
            getNetAddr(frame, at + 12), getNetAddr(frame, at + 16), getLe32(frame, at + 20)};
}

}  // namespace

NetworkSettings networkSettingsOf(const DeviceRecord& r) {
    return {r.ipAddr, r.netmask, r.gateway, r.dns1, r.dns2, r.ipConfigMode};
}

void setNetworkSettings(DeviceRecord& r, const NetworkSettings& s) {
    r.ipAddr = s.ipAddr;
    r.netmask = s.netmask;
    r.gateway = s.gateway;
    r.dns1 = s.dns1;
    r.dns2 = s.dns2;
    r.ipConfigMode = s.ipConfigMode;
}

// Exactly six bytes with 0x14 and a length byte of 4; the nonce is bytes 2..5 in the order
// received.
std::optional<Nonce> parseChallengeAnswer(std::span<const uint8_t> answer) {
    if (answer.size() != kChallengeAnswerSize || answer[0] != CMD_GET_CHALLENGE || answer[1] != 4)
        return std::nullopt;
    return Nonce{answer[2], answer[3], answer[4], answer[5]};
}

// "secret" gives a 10-byte input: 6 password bytes, then the 4 nonce bytes.
Md5Digest loginDigest(std::string_view password, const Nonce& nonce) {
    Bytes input;
    append(input, cut(password, kPasswordMax));
    append(input, nonce);
    return md5(input);
}

// Byte 0 the code, bytes 1..16 the user cut to 16 and zero-padded by the value-initialised array,
// bytes 17..32 the digest: 33 bytes.
std::array<uint8_t, kLoginFrameSize> buildLoginFrame(std::string_view user, const Md5Digest& digest) {
    std::array<uint8_t, kLoginFrameSize> frame{};
    frame[0] = CMD_LOGIN;
    user = cut(user, 16);
    std::copy(user.begin(), user.end(), frame.begin() + 1);
    std::copy(digest.begin(), digest.end(), frame.begin() + 17);
    return frame;
}

// A longer or shorter answer is refused even when its first two bytes match.
bool isAcknowledgement(std::span<const uint8_t> answer, uint8_t code, uint8_t status) {
    return answer.size() == kAckSize && answer[0] == code && answer[1] == status;
}

// A head 08 01 2C with code 0x08 gives 300.
std::optional<uint16_t> parseLengthHead(std::span<const uint8_t> head, uint8_t code) {
    if (head.size() != 3 || head[0] != code) return std::nullopt;
    return getBe16(head, 1);
}

// An empty block still gives the 3-byte head 09 00 00, so an empty result means only a block
// longer than the 16-bit length can say.
Bytes buildPutBlockFrame(std::span<const uint8_t> block) {
    if (block.size() > 0xFFFF) return {};
    Bytes frame(3, 0);
    frame[0] = CMD_PUT_BLOCK;
    putBe16(frame, 1, static_cast<uint16_t>(block.size()));
    append(frame, block);
    return frame;
}

// Layout: code; tick little-endian at 1..4; the scrambled password at 5..20; tick big-endian at
// 21..24; at 25..40 the MD5 of the new password, serial and big-endian tick; 41 bytes.
std::array<uint8_t, kSetPasswordFrameSize> buildSetPasswordFrame(std::string_view current,
                                                                  std::string_view newPassword,
                                                                  uint16_t serialNo, uint32_t tick) {
    newPassword = cut(newPassword, kPasswordMax);
    std::array<uint8_t, kSetPasswordFrameSize> frame{};
    frame[0] = CMD_SET_PASSWORD;
    auto tL = tickLe(tick);
    auto tB = tickBe(tick);
    std::copy(tL.begin(), tL.end(), frame.begin() + 1);
    // The array starts zeroed, so a shorter password is NUL-padded and the padding is scrambled
    // with it.
    std::span<uint8_t> hidden(frame.data() + 5, kPasswordMax);  // W, NUL-padded to 16
    std::copy(newPassword.begin(), newPassword.end(), hidden.begin());
    // Keyed with the current password, which the decoder has to be given to recover the new one.
    applyKeystream(hidden, scrambleDigest(cut(current, kPasswordMax), serialNo, tL));
    std::copy(tB.begin(), tB.end(), frame.begin() + 21);
    // The digest covers the cut password without its padding, as the decoder recomputes it over
    // the text up to the first NUL.
    Md5Digest check = scrambleDigest(newPassword, serialNo, tB);
    std::copy(check.begin(), check.end(), frame.begin() + 25);
    return frame;
}

std::optional<std::string> decodeSetPasswordFrame(std::span<const uint8_t> frame,
                                                  std::string_view current, uint16_t serialNo) {
    if (frame.size() != kSetPasswordFrameSize || frame[0] != CMD_SET_PASSWORD) return std::nullopt;
    std::array<uint8_t, kPasswordMax> hidden{};
    std::copy_n(frame.begin() + 5, kPasswordMax, hidden.begin());
    // The key takes the tick bytes as they stand at 1..4, so the decoder need not know the tick's
    // value.
    applyKeystream(hidden, scrambleDigest(cut(current, kPasswordMax), serialNo, frame.subspan(1, 4)));
    std::string password = textUpToNul(hidden);
    // A frame keyed with another current password decodes to other text, and its digest then
    // differs from bytes 25..40.
    Md5Digest check = scrambleDigest(password, serialNo, frame.subspan(21, 4));
    if (!std::equal(check.begin(), check.end(), frame.begin() + 25)) return std::nullopt;
    return password;
}

// Layout: code; L = m + 24 big-endian; tick little-endian; m scrambled bytes; tick big-endian;
// 16-byte digest, so 27 + m = 3 + L bytes; a 10-character text gives m 16, L 40, 43 bytes, a
// 45-character one m 45, L 69, 72 bytes.
Bytes buildSmtpPasswordFrame(uint8_t code, std::string_view loginPassword, std::string_view text,
                             uint16_t serialNo, uint32_t tick) {
    text = cut(text, kSmtpPasswordMax);
    const size_t m = std::max<size_t>(text.size(), 16);  // never fewer than 16 scrambled bytes
    auto tL = tickLe(tick);
    auto tB = tickBe(tick);
    Bytes frame(3, 0);
    frame[0] = code;
    putBe16(frame, 1, static_cast<uint16_t>(m + kSmtpLengthMin));
    append(frame, tL);
    Bytes hidden(m, 0);  // X, zero beyond its end
    std::copy(text.begin(), text.end(), hidden.begin());
    // Keyed with the login password cut to 16, as the login itself is.
    applyKeystream(hidden, scrambleDigest(cut(loginPassword, kPasswordMax), serialNo, tL));
    append(frame, hidden);
    append(frame, tB);
    // The digest covers the cut text alone, not the zero padding up to m.
    append(frame, scrambleDigest(text, serialNo, tB));
    return frame;
}

Bytes buildPutSmtpPasswordFrame(std::string_view loginPassword, std::string_view text,
                                uint16_t serialNo, uint32_t tick) {
    return buildSmtpPasswordFrame(CMD_PUT_SMTP_PASSWORD, loginPassword, text, serialNo, tick);
}

std::optional<std::string> decodeSmtpPasswordFrame(std::span<const uint8_t> frame, uint8_t code,
                                                   std::string_view loginPassword, uint16_t serialNo) {
    if (frame.size() < 3 || frame[0] != code) return std::nullopt;
    // L = 40 is accepted only with exactly 43 bytes; any L outside 24..96 is refused before
    // anything is read past the head.
    const size_t length = getBe16(frame, 1);
    if (length < kSmtpLengthMin || length > kSmtpLengthMax || frame.size() != 3 + length) return std::nullopt;
    // n scrambled bytes start at byte 7, after the head and the little-endian tick: L 40 gives
    // bytes 7..22.
    const size_t n = length - kSmtpLengthMin;
    Bytes hidden(frame.begin() + 7, frame.begin() + 7 + static_cast<long>(n));
    applyKeystream(hidden, scrambleDigest(cut(loginPassword, kPasswordMax), serialNo, frame.subspan(3, 4)));
    std::string text = textUpToNul(hidden);
    // n may reach 72, so text without an early NUL can run past 45 characters; such an answer is
    // refused.
    if (text.size() > kSmtpPasswordMax) return std::nullopt;
    return text;
}

// Byte 1 is not read; the words sit at 2..5 and 6..9.
std::optional<ModuleWords> parseModuleWordsAnswer(std::span<const uint8_t> answer) {
    if (answer.size() != kModuleWordsAnswerSize || answer[0] != CMD_GET_MODULE_WORDS) return std::nullopt;
    return ModuleWords{getLe32(answer, 2), getLe32(answer, 6)};
}

std::array<uint8_t, kModuleWordsAnswerSize> buildModuleWordsAnswer(const ModuleWords& words) {
    std::array<uint8_t, kModuleWordsAnswerSize> answer{};
    answer[0] = CMD_GET_MODULE_WORDS;
    putLe32(answer, 2, words.a);
    putLe32(answer, 6, words.b);
    return answer;
}

// The length field holds the frame's own size, 27, little-endian; the settings fill bytes 3..26.
std::array<uint8_t, kSetNetworkFrameSize> buildSetNetworkFrame(const NetworkSettings& settings) {
    std::array<uint8_t, kSetNetworkFrameSize> frame{};
    frame[0] = CMD_SET_NETWORK;
    putLe16(frame, 1, kSetNetworkFrameSize);
    putSettings(frame, 3, settings);
    return frame;
}

// Refused unless the length field says 27 as well.
std::optional<NetworkSettings> parseSetNetworkFrame(std::span<const uint8_t> frame) {
    if (frame.size() != kSetNetworkFrameSize || frame[0] != CMD_SET_NETWORK ||
        getLe16(frame, 1) != kSetNetworkFrameSize)
        return std::nullopt;
    return getSettings(frame, 3);
}

// Code, 11 little-endian at 1..2, first at 3..6, second at 7..10.
std::array<uint8_t, kShortFrameSize> buildSetFlagFrame(uint32_t first, uint32_t second) {
    std::array<uint8_t, kShortFrameSize> frame{};
    frame[0] = CMD_SET_FLAG;
    putLe16(frame, 1, kShortFrameSize);
    putLe32(frame, 3, first);
    putLe32(frame, 7, second);
    return frame;
}

std::array<uint8_t, kShortFrameSize> buildPlainCommandFrame(uint8_t code) {
    std::array<uint8_t, kShortFrameSize> frame{};
    frame[0] = code;
    putLe16(frame, 1, kShortFrameSize);
    return frame;
}

// Code, file size little-endian at 1..4, settings at 5..28.
std::array<uint8_t, kImportHeaderSize> buildImportHeader(uint32_t fileSize, const NetworkSettings& settings) {
    std::array<uint8_t, kImportHeaderSize> header{};
    header[0] = CMD_IMPORT_FILE;
    putLe32(header, 1, fileSize);
    putSettings(header, 5, settings);
    return header;
}

std::optional<ImportHeader> parseImportHeader(std::span<const uint8_t> header) {
    if (header.size() != kImportHeaderSize || header[0] != CMD_IMPORT_FILE) return std::nullopt;
    return ImportHeader{getLe32(header, 1), getSettings(header, 5)};
}

// Wrong size, wrong code or any status other than the two known ones leaves the result at -1 and
// the function empty.
ImportOutcome parseImportFinal(std::span<const uint8_t> answer) {
    ImportOutcome outcome;
    if (answer.size() != kImportFinalSize || answer[0] != CMD_IMPORT_FILE) return outcome;
    if (answer[1] == kImportStatusOk) {
        outcome.result = 0;
    } else if (answer[1] == kImportStatusInvalid) {
        outcome.result = kResultInvalidSettings;
        // The name ends at its NUL or, when the switch sent none, with the answer.
        outcome.function = textUpToNul(answer.subspan(2, kImportFunctionMax));
    }
    return outcome;
}

// The name is cut to 30, so a 30-character name fills bytes 2..31 with no NUL; shorter ones are
// NUL-padded by the zeroed array.
std::array<uint8_t, kImportFinalSize> buildImportFinal(uint8_t status, std::string_view function) {
    std::array<uint8_t, kImportFinalSize> answer{};
    answer[0] = CMD_IMPORT_FILE;
    answer[1] = status;
    function = cut(function, kImportFunctionMax);
    std::copy(function.begin(), function.end(), answer.begin() + 2);
    return answer;
}

}  // namespace ksw
