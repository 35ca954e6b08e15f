/*
 * Answers each request of one command connection against a device whose configuration, block and
 * counters other threads also use, guarded by the device's mutex. answer() serves the challenge
 * and the login first and takes the lock for every other code; the info request is answered to
 * anyone, while other codes get nothing until this connection has logged in. A login is checked
 * against a digest of the admin password over the nonce of the preceding challenge, and the
 * matched password is kept for encoding and decoding the SMTP password frames. An import takes two
 * calls, importStart() then importFinish(), each locking on its own.
 */
#include "sim/switch_session.h"

#include <algorithm>
#include <random>

#include "common/bytes.h"
#include "platform/clock.h"
#include "sim/switch_block.h"

namespace ksw {

namespace {

// Two bytes: the command code, then kStatusOk on success or 0 on failure.
SimAnswer ack(uint8_t code, bool ok) { return {{code, static_cast<uint8_t>(ok ? kStatusOk : 0)}}; }

// A short-frame request is whole only when it carries its own length, 11, little-endian.
bool isShortFrame(std::span<const uint8_t> request) {
    return request.size() == kShortFrameSize && getLe16(request, 1) == kShortFrameSize;
}

// Each serving thread seeds its own generator once, so drawing needs no lock; the four nonce bytes
// are the value's bytes, lowest first.
Nonce drawNonce() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    uint32_t v = generator();
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Writes the settings both into the configuration and into the block, so a later CMD_GET_BLOCK
// shows what the device now answers with; callers hold the device's mutex.
void applySettings(SimSharedDevice& d, const NetworkSettings& s) {
    setNetworkSettings(d.config, s);
    writeNetworkItems(d.state, s, isLx6008(d.config.modelId));
}

}  // namespace

SwitchSession::SwitchSession(SimSharedDevice& device) : device_(device) {}

// The command server reads this many bytes first: fixed-size requests are then whole, while the
// two put commands read a 3-byte head and ask bodyLength() for the rest.
std::optional<size_t> SwitchSession::headLength(uint8_t code) {
    switch (code) {
    case CMD_GET_CHALLENGE:
    case CMD_GET_BLOCK:
    case CMD_SAVE:
    case CMD_GET_SMTP_PASSWORD:
    case CMD_GET_MODULE_WORDS:
    case CMD_EXPORT_FILE:
    case CMD_GET_INFO: return 1;
    case CMD_PUT_BLOCK:
    case CMD_PUT_SMTP_PASSWORD: return 3;
    case CMD_LOGIN: return kLoginFrameSize;
    case CMD_SET_PASSWORD: return kSetPasswordFrameSize;
    case CMD_IMPORT_FILE: return kImportHeaderSize;
    case CMD_SET_NETWORK: return kSetNetworkFrameSize;
    case CMD_SET_FLAG:
    case CMD_SET_DEFAULT:
    case CMD_CLEAR_NOVA30: return kShortFrameSize;
    default: return std::nullopt;
    }
}

size_t SwitchSession::bodyLength(std::span<const uint8_t> head) {
    // The length is big-endian at offset 1: a head of code, 0x01, 0x00 means 256 more bytes.
    if (head.size() == 3 && (head[0] == CMD_PUT_BLOCK || head[0] == CMD_PUT_SMTP_PASSWORD)) return getBe16(head, 1);
    return 0;
}

std::optional<SimAnswer> SwitchSession::answer(std::span<const uint8_t> request) {
    const uint8_t code = request[0];
    if (code == CMD_GET_CHALLENGE) return challenge();
    if (code == CMD_LOGIN) return login(request);
    std::lock_guard lock(device_.mutex);
    if (code == CMD_GET_INFO) {
        std::string text = effectiveInfoText(device_.config);
        return lengthPrefixed(code, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, false);
    }
    // Returning nothing makes the connection drop, as it does for an unknown code.
    if (!loggedIn_) return std::nullopt;
    SimSwitchState& state = device_.state;
    switch (code) {
    case CMD_GET_BLOCK: {
        // A nonzero blockAnswerSize pads with zeros or cuts the answer: a 512-byte block with size
        // 600 gains 88 zero bytes.
        if (device_.config.blockAnswerSize == 0) return lengthPrefixed(code, state.block, false);
        std::vector<uint8_t> other(state.block);
        other.resize(device_.config.blockAnswerSize, 0);
        return lengthPrefixed(code, other, false);
    }
    case CMD_PUT_BLOCK: return putBlock(request);
    // Saving only counts; the block is already live.
    case CMD_SAVE: ++state.saves; return ack(code, true);
    case CMD_SET_PASSWORD: return setPassword(request);
    case CMD_PUT_SMTP_PASSWORD: return putSmtpPassword(request);
    case CMD_GET_SMTP_PASSWORD: return getSmtpPassword();
    case CMD_GET_MODULE_WORDS: {
        const auto [a, b] = effectiveModuleWords(device_.config);
        auto words = buildModuleWordsAnswer({a, b});
        return SimAnswer{Bytes(words.begin(), words.end())};
    }
    case CMD_EXPORT_FILE: {
        std::string text = effectiveConfigText(device_.config);
        // Wide, since an exported file may pass 65535 bytes.
        return lengthPrefixed(code, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, true);
    }
    case CMD_SET_NETWORK: return setNetwork(request);
    case CMD_SET_FLAG:
    case CMD_SET_DEFAULT:
    case CMD_CLEAR_NOVA30: return serviceCommand(request);
    default: return std::nullopt;
    }
}

SimAnswer SwitchSession::challenge() {
    nonce_ = drawNonce();
    return {{CMD_GET_CHALLENGE, 4, (*nonce_)[0], (*nonce_)[1], (*nonce_)[2], (*nonce_)[3]}};
}

SimAnswer SwitchSession::login(std::span<const uint8_t> request) {
    std::lock_guard lock(device_.mutex);
    const std::string password = device_.config.adminPassword;
    bool ok = false;
    // Without a preceding challenge the login always fails.
    if (nonce_) {
        auto expected = buildLoginFrame("admin", loginDigest(password, *nonce_));
        ok = std::equal(expected.begin(), expected.end(), request.begin(), request.end());
    }
    // The nonce is gone after any attempt, so a replayed login frame fails.
    nonce_.reset();  // one login per challenge
    // A failed login also ends an earlier successful one on this connection.
    loggedIn_ = ok;
    // Kept apart from the configuration, so a later password change does not change the key of
    // this connection's SMTP frames.
    if (ok) loginPassword_ = password;
    ++(ok ? device_.counters.logins : device_.counters.failedLogins);
    return ack(CMD_LOGIN, ok);
}

SimAnswer SwitchSession::setPassword(std::span<const uint8_t> request) {
    SimDeviceConfig& c = device_.config;
    // Decoded with the current admin password and serial number; on failure the password and flags
    // stay as they were.
    auto password = decodeSetPasswordFrame(request, c.adminPassword, c.serialNo);
    if (!password) return ack(CMD_SET_PASSWORD, false);
    c.adminPassword = *password;
    // An empty password clears the protected flag, any other sets it.
    c.flags = static_cast<uint8_t>(password->empty() ? (c.flags & ~kFlagPasswordProtected)
                                                     : (c.flags | kFlagPasswordProtected));
    return ack(CMD_SET_PASSWORD, true);
}

SimAnswer SwitchSession::putSmtpPassword(std::span<const uint8_t> request) {
    const uint16_t serial = device_.config.serialNo;
    auto text = decodeSmtpPasswordFrame(request, CMD_PUT_SMTP_PASSWORD, loginPassword_, serial);
    // Rebuilding the frame from its text and tick checks the padding, the second tick and the
    // check digest in one go.
    bool whole = text && std::ranges::equal(buildPutSmtpPasswordFrame(loginPassword_, *text, serial,
                                                                      getLe32(request, 3)),
                                            request);
    if (whole) storeSmtpPassword(device_.state, *text);
    return ack(CMD_PUT_SMTP_PASSWORD, whole);
}

SimAnswer SwitchSession::getSmtpPassword() {
    return {buildSmtpPasswordFrame(CMD_GET_SMTP_PASSWORD, loginPassword_, device_.state.smtpPassword,
                                   device_.config.serialNo, static_cast<uint32_t>(steadyMs())),
            SimAnswer::Shape::Length16};
}

SimAnswer SwitchSession::putBlock(std::span<const uint8_t> request) {
    SimSwitchState& state = device_.state;
    std::span<const uint8_t> block = request.subspan(3);
    // The new block must be exactly as long as the current one; a device with no generation row
    // has an empty block and refuses every block.
    if (state.block.empty() || block.size() != state.block.size()) return ack(CMD_PUT_BLOCK, false);
    state.block.assign(block.begin(), block.end());
    // Carries the block's network settings, name and location into the configuration.
    applyBlock(state, device_.config);
    return ack(CMD_PUT_BLOCK, true);
}

SimAnswer SwitchSession::setNetwork(std::span<const uint8_t> request) {
    auto settings = parseSetNetworkFrame(request);
    if (settings) applySettings(device_, *settings);
    return ack(CMD_SET_NETWORK, settings.has_value());
}

SimAnswer SwitchSession::serviceCommand(std::span<const uint8_t> request) {
    const uint8_t code = request[0];
    if (!isShortFrame(request)) return ack(code, false);
    SimSwitchState& state = device_.state;
    if (code == CMD_SET_FLAG) {
        // Two little-endian words at offsets 3 and 7 of the 11-byte frame.
        state.flagFirst = getLe32(request, 3);
        state.flagSecond = getLe32(request, 7);
    }
    if (code == CMD_SET_DEFAULT) ++state.setDefaults;
    if (code == CMD_CLEAR_NOVA30) ++state.clearNova30s;
    return ack(code, true);
}

SimAnswer SwitchSession::lengthPrefixed(uint8_t code, std::span<const uint8_t> data, bool wide) {
    SimAnswer a;
    a.bytes = {code, 0, 0};
    // With wide and 70000 bytes the head is code, 0, 0 and a 4-byte length, 7 bytes in all;
    // otherwise data past 65535 bytes is cut off so the 16-bit length stays true.
    if (wide && data.size() > 0xFFFF) {
        a.shape = SimAnswer::Shape::Length32;
        a.bytes.resize(7);
        putBe32(a.bytes, 3, static_cast<uint32_t>(data.size()));
    } else {
        a.shape = SimAnswer::Shape::Length16;
        putBe16(a.bytes, 1, static_cast<uint16_t>(std::min<size_t>(data.size(), 0xFFFF)));
        data = data.first(std::min<size_t>(data.size(), 0xFFFF));
    }
    a.bytes.insert(a.bytes.end(), data.begin(), data.end());
    return a;
}

SimAnswer SwitchSession::importStart(const ImportHeader& header) {
    std::lock_guard lock(device_.mutex);
    // Status 1 refuses the file: not logged in, an import configured to refuse, or a file over 16
    // MiB.
    bool ok = loggedIn_ && device_.config.importAnswer != ImportAnswer::Refuse && header.fileSize <= kImportFileMax;
    return {{CMD_IMPORT_FILE, static_cast<uint8_t>(ok ? kImportStatusOk : 1)}};
}

std::optional<SimAnswer> SwitchSession::importFinish(const ImportHeader& header, std::vector<uint8_t> file) {
    std::lock_guard lock(device_.mutex);
    switch (device_.config.importAnswer) {
    // No final answer; the file and settings are discarded.
    case ImportAnswer::Silent: return std::nullopt;
    case ImportAnswer::Invalid: {
        // An invalid status with the configured function code, and the file is not kept.
        auto a = buildImportFinal(kImportStatusInvalid, device_.config.importFunction);
        return SimAnswer{Bytes(a.begin(), a.end())};
    }
    default: break;
    }
    // Otherwise the file and its settings are stored and the settings applied like
    // CMD_SET_NETWORK.
    device_.state.importedFile = std::move(file);
    device_.state.importedSettings = header.settings;
    applySettings(device_, header.settings);
    auto a = buildImportFinal(kImportStatusOk, {});
    return SimAnswer{Bytes(a.begin(), a.end())};
}

}  // namespace ksw
