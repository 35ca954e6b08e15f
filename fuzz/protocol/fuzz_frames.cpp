// libFuzzer target: every answer parser of the switch command channel, and the switch side's
// decoders of the scrambled and fixed requests. The first byte chooses the parser; what a
// parser accepts must have its frame's shape, and must come back the same when built again.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "protocol/frames.h"

using namespace ksw;
using ksw::fuzz::check;

namespace {

constexpr std::string_view kPassword = "secret";

bool sameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

// The input is laid out as one choice byte, one command code, a little-endian serial number, then
// the frame; InputReader gives 0 once the input runs out, so even short inputs reach a parser.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const uint8_t choice = in.byte();
    const uint8_t code = in.byte();
    const uint16_t serialNo = in.le16();
    const auto bytes = in.rest();
    switch (choice % 8) {
        case 0:
            // An accepted challenge answer has exactly the fixed size and starts with the command,
            // and its nonce is the bytes from index 2 on; that nonce is then fed to the login
            // builder.
            if (auto nonce = parseChallengeAnswer(bytes)) {
                check(bytes.size() == kChallengeAnswerSize && bytes[0] == CMD_GET_CHALLENGE);
                check(sameBytes(*nonce, bytes.subspan(2)));
                (void)buildLoginFrame("admin", loginDigest(kPassword, *nonce));
            }
            break;
        case 1:
            // Only the serial number's low byte is compared, so it is truncated here the same way.
            if (isAcknowledgement(bytes, code, static_cast<uint8_t>(serialNo)))
                check(bytes.size() == kAckSize && bytes[0] == code && bytes[1] == static_cast<uint8_t>(serialNo));
            break;
        case 2:
            if (auto length = parseLengthHead(bytes, code)) check(bytes.size() >= 3 && bytes[0] == code);
            break;
        case 3:
            if (auto password = decodeSetPasswordFrame(bytes, kPassword, serialNo)) {
                check(password->size() <= kPasswordMax && password->find('\0') == std::string::npos);
                // Rebuilt with a fixed fourth value, then decoded again; the result must be the
                // same password, so decoding and building agree.
                const auto again = buildSetPasswordFrame(kPassword, *password, serialNo, 0x01020304);
                check(decodeSetPasswordFrame(again, kPassword, serialNo) == *password);
            }
            break;
        case 4:
            // The same bytes are tried under both SMTP codes, each on its own; a decode that fails
            // for one code does not skip the other.
            for (uint8_t smtpCode : {CMD_GET_SMTP_PASSWORD, CMD_PUT_SMTP_PASSWORD}) {
                auto text = decodeSmtpPasswordFrame(bytes, smtpCode, kPassword, serialNo);
                if (!text) continue;
                check(bytes.size() <= 3 + kSmtpLengthMax && text->size() <= kSmtpPasswordMax);
                check(text->find('\0') == std::string::npos);
                const Bytes again = buildSmtpPasswordFrame(smtpCode, kPassword, *text, serialNo, 0x01020304);
                check(decodeSmtpPasswordFrame(again, smtpCode, kPassword, serialNo) == *text);
            }
            break;
        case 5:
            if (auto words = parseModuleWordsAnswer(bytes)) {
                check(bytes.size() == kModuleWordsAnswerSize);
                auto again = buildModuleWordsAnswer(*words);
                // The parser does not look at byte 1, so the input's byte is copied over before
                // the byte-for-byte comparison.
                again[1] = bytes[1];  // not examined
                check(sameBytes(again, bytes));
            }
            break;
        case 6:
            if (auto settings = parseSetNetworkFrame(bytes)) {
                check(bytes.size() == kSetNetworkFrameSize);
                // Parsing the rebuilt frame must give the same settings back.
                check(parseSetNetworkFrame(buildSetNetworkFrame(*settings)) == *settings);
            }
            break;
        case 7:
            if (auto header = parseImportHeader(bytes)) {
                check(bytes.size() >= kImportHeaderSize);
                auto again = parseImportHeader(buildImportHeader(header->fileSize, header->settings));
                // Only fileSize and settings are compared after the header is rebuilt and parsed
                // again.
                check(again && again->fileSize == header->fileSize && again->settings == header->settings);
            }
            break;
    }
    return 0;
}
