// The single commands of the channel that the operations and the configuration export and
// import put together. Each expects an open, logged-in channel.

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "platform/clock.h"
#include "protocol/operations.h"
#include "protocol/result_codes.h"

namespace ksw {

int readSettingsBlock(CommandChannel& channel, std::span<uint8_t> block) {
    // A block of another size than the generation's is laid out otherwise than the program
    // expects: items read from it would be wrong, and a block padded or cut and written back
    // would overwrite the switch's settings with garbage. It is refused; a longer one before
    // any of it is read.
    size_t kept = 0;
    auto keep = [&](std::span<const uint8_t> piece) {
        size_t n = std::min(piece.size(), block.size() - kept);
        std::copy_n(piece.begin(), n, block.begin() + static_cast<long>(kept));
        kept += n;
        return true;
    };
    const int64_t length = readLengthPrefixed(channel, {CMD_GET_BLOCK, block.size(), false}, keep);
    return length >= 0 && static_cast<uint64_t>(length) == block.size() ? 0 : -1;
}

int putSettingsBlock(CommandChannel& channel, std::span<const uint8_t> block) {
    Bytes frame = buildPutBlockFrame(block);
    return frame.empty() ? -1 : exchangeAck(channel, frame);
}

int saveSettings(CommandChannel& channel) {
    const uint8_t frame = CMD_SAVE;
    return exchangeAck(channel, {&frame, 1});
}

int setPassword(CommandChannel& channel, uint16_t serialNo, std::string_view current, std::string_view newPassword) {
    return exchangeAck(channel, buildSetPasswordFrame(current, newPassword, serialNo, tickCount()));
}

int putSmtpPassword(CommandChannel& channel, uint16_t serialNo, std::string_view loginPassword,
                    std::string_view text) {
    return exchangeAck(channel, buildPutSmtpPasswordFrame(loginPassword, text, serialNo, tickCount()));
}

int getSmtpPassword(CommandChannel& channel, uint16_t serialNo, std::string_view loginPassword, std::string& text) {
    text.clear();
    const int64_t start = steadyMs();
    const int wait = channel.timeouts().passwordMs;
    const uint8_t request = CMD_GET_SMTP_PASSWORD;
    Bytes answer(3, 0);
    if (sendFrame(channel, {&request, 1}) != 0 || readAnswer(channel, answer, wait) != ReadStatus::Complete ||
        answer[0] != CMD_GET_SMTP_PASSWORD)
        return -1;
    // An announced length outside what the frame can be is refused before anything is read.
    const size_t length = getBe16(answer, 1);
    if (length < kSmtpLengthMin || length > kSmtpLengthMax) return -1;
    answer.resize(3 + length);
    int left = std::max<int>(0, wait - static_cast<int>(steadyMs() - start));
    if (readAnswer(channel, std::span(answer).subspan(3), left) != ReadStatus::Complete) return -1;
    auto decoded = decodeSmtpPasswordFrame(answer, CMD_GET_SMTP_PASSWORD, loginPassword, serialNo);
    if (!decoded) return -1;
    text = *decoded;
    return 0;
}

int readModuleWords(CommandChannel& channel, DeviceRecord& record) {
    const uint8_t request = CMD_GET_MODULE_WORDS;
    std::array<uint8_t, kModuleWordsAnswerSize> answer{};
    if (sendFrame(channel, {&request, 1}) != 0 ||
        readAnswer(channel, answer, channel.timeouts().moduleWordsMs) != ReadStatus::Complete)
        return -1;
    auto words = parseModuleWordsAnswer(answer);
    if (!words) return -1;
    record.ext726A = words->a;
    record.ext726B = words->b;
    return 0;
}

int setNetwork(CommandChannel& channel, const NetworkSettings& settings) {
    if (sendFrame(channel, buildSetNetworkFrame(settings)) != 0) return -1;
    std::array<uint8_t, kAckSize> answer{};
    switch (readAnswer(channel, answer, channel.timeouts().setNetworkMs)) {
    case ReadStatus::Complete: return isAcknowledgement(answer, CMD_SET_NETWORK) ? 0 : -1;
    case ReadStatus::Reset:
        // The switch took its new address at once and dropped us; give it time to settle.
        return channel.pause(channel.timeouts().networkResetPauseMs) ? kResultNetworkReset : kResultFailed;
    default: return -1;
    }
}

}  // namespace ksw
