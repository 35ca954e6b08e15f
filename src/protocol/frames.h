#pragma once
// The frames of the switch command channel, built and parsed by pure functions over byte
// spans; sockets live in channel.h. Both the program and the simulator's switch use them.
//
// Byte order differs by field and is part of the protocol: answer lengths and the lengths of
// CMD_PUT_BLOCK and the SMTP-password frames are big-endian; the length of the 11- and
// 27-byte fixed frames, file sizes, modes and flag values are little-endian; addresses go as
// their four octets a.b.c.d. The scrambled frames take the 32-bit tick as a parameter.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/md5.h"
#include "discovery/device_record.h"

namespace ksw {

// Operation codes: the first byte of every request; answers echo them (the login answer's
// first byte is 0x00).
constexpr uint8_t CMD_LOGIN = 0x00;
constexpr uint8_t CMD_GET_BLOCK = 0x08;
constexpr uint8_t CMD_PUT_BLOCK = 0x09;
constexpr uint8_t CMD_SAVE = 0x0C;
constexpr uint8_t CMD_GET_CHALLENGE = 0x14;
constexpr uint8_t CMD_SET_PASSWORD = 0x15;
constexpr uint8_t CMD_PUT_SMTP_PASSWORD = 0x17;
constexpr uint8_t CMD_GET_SMTP_PASSWORD = 0x18;
constexpr uint8_t CMD_GET_MODULE_WORDS = 0x1E;
constexpr uint8_t CMD_IMPORT_FILE = 0x1F;
constexpr uint8_t CMD_EXPORT_FILE = 0x20;
constexpr uint8_t CMD_GET_INFO = 0x21;
constexpr uint8_t CMD_SET_NETWORK = 0x22;
constexpr uint8_t CMD_SET_FLAG = 0x23;
constexpr uint8_t CMD_SET_DEFAULT = 0x29;
constexpr uint8_t CMD_CLEAR_NOVA30 = 0x2B;

constexpr uint8_t kStatusOk = 0x01;        // every acknowledgement but the import's
constexpr uint8_t kImportStatusOk = 0x00;
constexpr uint8_t kImportStatusInvalid = 0xFD;  // the switch names the function concerned

constexpr size_t kPasswordMax = 16;        // width of the password fields
// The one user every login of the command channel names.
constexpr const char* kAdminUser = "admin";
constexpr size_t kSmtpPasswordMax = 45;    // characters of the SMTP-password text
constexpr size_t kLoginFrameSize = 33;
constexpr size_t kChallengeAnswerSize = 6;
constexpr size_t kAckSize = 2;
constexpr size_t kSetPasswordFrameSize = 41;
constexpr size_t kSetNetworkFrameSize = 27;
constexpr size_t kShortFrameSize = 11;     // CMD_SET_FLAG and the plain commands
constexpr size_t kModuleWordsAnswerSize = 10;
constexpr size_t kImportHeaderSize = 29;
constexpr size_t kImportFinalSize = 32;
constexpr size_t kImportFunctionMax = 30;  // bytes 2-31 of the final answer
// The scrambled SMTP frames carry L = m + 24 after their 3-byte head; an answer of more than
// 99 bytes in all is not one.
constexpr size_t kSmtpLengthMin = 24;
constexpr size_t kSmtpLengthMax = 96;

using Bytes = std::vector<uint8_t>;
using Nonce = std::array<uint8_t, 4>;

// The network settings that CMD_SET_NETWORK and the CMD_IMPORT_FILE header carry.
struct NetworkSettings {
    uint32_t ipAddr = 0;  // addresses in network order
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint32_t ipConfigMode = 0;
    bool operator==(const NetworkSettings&) const = default;
};
NetworkSettings networkSettingsOf(const DeviceRecord& record);
// Writes the settings into the record's address, netmask, gateway, name servers and mode.
void setNetworkSettings(DeviceRecord& record, const NetworkSettings& settings);

// --- login ---------------------------------------------------------------------------------
// The challenge answer is 0x14, 0x04 and the nonce; anything else is no challenge.
std::optional<Nonce> parseChallengeAnswer(std::span<const uint8_t> answer);
// MD5 of the password's characters (at most 16) followed by the nonce as received.
Md5Digest loginDigest(std::string_view password, const Nonce& nonce);
// 0x00, the user name NUL-padded to 16 bytes, the digest.
std::array<uint8_t, kLoginFrameSize> buildLoginFrame(std::string_view user, const Md5Digest& digest);

// An acknowledgement: exactly the code and the expected status.
bool isAcknowledgement(std::span<const uint8_t> answer, uint8_t code, uint8_t status = kStatusOk);

// --- length-prefixed answers (CMD_GET_BLOCK, CMD_EXPORT_FILE, CMD_GET_INFO) ------------------
// The 16-bit big-endian length of a 3-byte answer head, or nothing when byte 0 is not code.
std::optional<uint16_t> parseLengthHead(std::span<const uint8_t> head, uint8_t code);

// --- settings block ------------------------------------------------------------------------
// 0x09, the block size big-endian, the block. Empty when the block does not fit 16 bits.
Bytes buildPutBlockFrame(std::span<const uint8_t> block);

// --- scrambled frames ----------------------------------------------------------------------
// CMD_SET_PASSWORD from current to newPassword (each cut to 16 characters).
std::array<uint8_t, kSetPasswordFrameSize> buildSetPasswordFrame(std::string_view current,
                                                                  std::string_view newPassword,
                                                                  uint16_t serialNo, uint32_t tick);
// The switch's side: the new password a frame carries when it was keyed with current and its
// check digest holds; nothing otherwise.
std::optional<std::string> decodeSetPasswordFrame(std::span<const uint8_t> frame,
                                                  std::string_view current, uint16_t serialNo);

// CMD_PUT_SMTP_PASSWORD of text (cut to 45 characters), keyed with the login password.
Bytes buildPutSmtpPasswordFrame(std::string_view loginPassword, std::string_view text,
                                uint16_t serialNo, uint32_t tick);
// The same layout under another code: the switch's CMD_GET_SMTP_PASSWORD answer.
Bytes buildSmtpPasswordFrame(uint8_t code, std::string_view loginPassword, std::string_view text,
                             uint16_t serialNo, uint32_t tick);
// The text of a CMD_GET_SMTP_PASSWORD answer (or, with code CMD_PUT_SMTP_PASSWORD, of the
// request). Nothing unless the frame is whole: byte 0 the code, 24 <= L <= 96, exactly 3 + L
// bytes, and a text (up to its first NUL) of at most 45 characters. The trailing tick and
// digest are not examined.
std::optional<std::string> decodeSmtpPasswordFrame(std::span<const uint8_t> frame, uint8_t code,
                                                   std::string_view loginPassword, uint16_t serialNo);

// --- module words --------------------------------------------------------------------------
struct ModuleWords {
    uint32_t a = 0;  // ext726A
    uint32_t b = 0;  // ext726B
};
// Exactly 10 bytes: 0x1E, one byte not examined, two 32-bit words little-endian.
std::optional<ModuleWords> parseModuleWordsAnswer(std::span<const uint8_t> answer);
std::array<uint8_t, kModuleWordsAnswerSize> buildModuleWordsAnswer(const ModuleWords& words);

// --- fixed frames --------------------------------------------------------------------------
std::array<uint8_t, kSetNetworkFrameSize> buildSetNetworkFrame(const NetworkSettings& settings);
std::optional<NetworkSettings> parseSetNetworkFrame(std::span<const uint8_t> frame);
std::array<uint8_t, kShortFrameSize> buildSetFlagFrame(uint32_t first, uint32_t second);
// CMD_SET_DEFAULT or CMD_CLEAR_NOVA30: the code, 11 little-endian, eight zero bytes.
std::array<uint8_t, kShortFrameSize> buildPlainCommandFrame(uint8_t code);

// --- configuration file import -------------------------------------------------------------
std::array<uint8_t, kImportHeaderSize> buildImportHeader(uint32_t fileSize, const NetworkSettings& settings);
struct ImportHeader {
    uint32_t fileSize = 0;
    NetworkSettings settings;
};
std::optional<ImportHeader> parseImportHeader(std::span<const uint8_t> header);

struct ImportOutcome {
    int result = -1;           // 0 accepted, -2 invalid settings in `function`, -1 otherwise
    std::string function;      // at most 30 characters, also when the switch sent no NUL
};
ImportOutcome parseImportFinal(std::span<const uint8_t> answer);
std::array<uint8_t, kImportFinalSize> buildImportFinal(uint8_t status, std::string_view function);

}  // namespace ksw
