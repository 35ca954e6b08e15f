/*
 * Plays a switch receiving an upload over a command connection. receiveFlash reads the announced
 * size and answers with code and status. It then reads the image in pieces while hashing it,
 * checks the checksum that follows for code 39, waits out the flash write and sends the final
 * answer. Each step follows the flash settings copied from the device's configuration, and
 * progress goes into the shared flash state under the device lock. readFlashConfig fills those
 * settings from a plant file's JSON object.
 */
#include "sim/flash_receiver.h"

#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/bytes.h"
#include "sim/device_state.h"

namespace ksw {

namespace {

constexpr int kDataWaitMs = 10000;  // for each piece of the image
constexpr int kStallHoldMs = 30000;  // a stalled switch holds the connection this long at most
constexpr size_t kPiece = 64 * 1024;
constexpr int kFirmwareCode = 13;

// SHA-256 of the image as it arrives, and its FB.bin word sum (partial last word zero-padded).
class ImageDigest {
public:
    ImageDigest() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }
    void add(std::span<const uint8_t> bytes) {
        EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size());
        for (uint8_t b : bytes) {
            // Bytes are summed as little-endian 32-bit words, wrapping modulo 2^32. For example,
            // bytes 01 02 03 04 05 add 0x04030201 and 0x00000005, giving 0x04030206.
            sum_ += static_cast<uint32_t>(b) << (8 * (count_ % 4));
            ++count_;
        }
    }
    std::array<uint8_t, 32> sha256() {
        std::array<uint8_t, 32> digest{};
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length);
        return digest;
    }
    uint32_t wordSum() const { return sum_; }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
    uint32_t sum_ = 0;
    uint64_t count_ = 0;
};

uint8_t acceptingStatus(uint8_t code) { return code == kFirmwareCode ? 0 : 1; }

// The first answer's status: the configured one, a refusal of a code the model does not
// take, or the accepting one.
uint8_t firstStatus(const SimFlashConfig& c, uint8_t code) {
    // An unlisted code is refused with 0xFA when it is the firmware code and with 0 otherwise. 0
    // counts as a refusal for the other codes because their accepting status is 1.
    if (std::find(c.codes.begin(), c.codes.end(), code) == c.codes.end())
        return code == kFirmwareCode ? 0xFA : 0;
    return c.firstStatus >= 0 ? static_cast<uint8_t>(c.firstStatus) : acceptingStatus(code);
}

}  // namespace

bool isFlashUploadCode(uint8_t code) { return code == 13 || code == 37 || code == 39 || code == 42; }

bool receiveFlash(SimSharedDevice& device, SimLink& link, uint8_t code) {
    std::array<uint8_t, 4> sizeBytes{};
    if (!link.read(sizeBytes, kDataWaitMs)) return false;
    const uint32_t size = getLe32(sizeBytes, 0);
    SimFlashConfig config;
    {
        std::lock_guard lock(device.mutex);
        // The settings are copied under the lock, so the rest of the upload reads them without
        // holding it. The per-upload fields are reset in the same step.
        config = device.config.flash;
        SimFlashState& s = device.state.flash;
        ++s.requests;
        s.lastCode = code;
        s.announcedSize = size;
        s.bytesReceived = 0;
        s.checksumSent = s.checksumOk = false;
    }
    if (config.fault == FlashFault::SilentAfterRequest) {
        uint8_t byte = 0;
        // Holds the connection by waiting for a byte that is not expected, then returns false.
        link.read({&byte, 1}, kStallHoldMs);  // until the peer gives up
        return false;
    }
    const uint8_t status = firstStatus(config, code);
    const uint8_t echoed = config.fault == FlashFault::WrongCode ? static_cast<uint8_t>(code ^ 0x80) : code;
    const std::array<uint8_t, 2> first{echoed, status};
    if (!link.send(first)) return false;
    // A refusal, a configured non-accepting status or a wrong echoed code ends the upload after
    // the first answer and still returns true. A configured firstStatus equal to the accepting one
    // proceeds.
    if (status != acceptingStatus(code) || echoed != code) return true;

    ImageDigest digest;
    std::vector<uint8_t> piece(kPiece);
    for (uint32_t got = 0; got < size;) {
        size_t want = std::min<size_t>(piece.size(), size - got);
        if (config.fault == FlashFault::StallData) {
            if (got >= config.stallAfter) {
                link.pause(kStallHoldMs);  // reads nothing more: the sender's buffers fill up
                return false;
            }
            // Reads are clipped at stallAfter, so the switch stops after exactly that many bytes.
            // With stallAfter 1024, the first read takes 1024 bytes and the next turn pauses. A
            // stallAfter at or beyond the size never stalls.
            want = std::min<size_t>(want, config.stallAfter - got);
        }
        if (!link.read(std::span(piece).first(want), kDataWaitMs)) return false;
        digest.add(std::span(piece).first(want));
        got += static_cast<uint32_t>(want);
        std::lock_guard lock(device.mutex);
        // Updated after every piece of at most 64 KiB, so a test sees progress during a large
        // upload.
        device.state.flash.bytesReceived = got;
    }
    bool imageOk = true;
    // Code 39 sends a four-byte little-endian word sum after the image; the image counts only if
    // the sum matches.
    if (code == 39) {
        std::array<uint8_t, 4> sum{};
        if (!link.read(sum, kDataWaitMs)) return false;
        std::lock_guard lock(device.mutex);
        SimFlashState& s = device.state.flash;
        s.checksumSent = true;
        s.checksum = getLe32(sum, 0);
        s.checksumOk = imageOk = s.checksum == digest.wordSum();
    }
    if (imageOk) {
        std::lock_guard lock(device.mutex);
        SimFlashState& s = device.state.flash;
        ++s.images;
        s.imageSize = size;
        s.sha256 = digest.sha256();
    }
    // The flash write time passes before either the close fault or the final answer.
    if (!link.pause(config.writeMs)) return false;
    if (config.fault == FlashFault::CloseWithoutAnswer) return false;  // restarts into the new image
    // A wrong FB.bin checksum is a format error.
    const uint8_t finalStatus = imageOk ? static_cast<uint8_t>(config.finalStatus) : 0xFC;
    const std::array<uint8_t, 2> final{code, finalStatus};
    return link.send(final);
}

bool readFlashConfig(const nlohmann::json& j, SimFlashConfig& c, std::string* why) {
    static const std::map<std::string, FlashFault> faults = {
        {"none", FlashFault::None},
        {"silentAfterRequest", FlashFault::SilentAfterRequest},
        {"stallData", FlashFault::StallData},
        {"wrongCode", FlashFault::WrongCode},
        {"closeWithoutAnswer", FlashFault::CloseWithoutAnswer}};
    if (!j.is_object()) {
        *why = "expected {\"codes\": [...], \"writeMs\": ..., \"firstStatus\": ..., \"finalStatus\": ..., "
               "\"fault\": ..., \"stallAfter\": ...}";
        return false;
    }
    // A status byte: 0-255 as a number or a string such as "0xF9".
    auto status = [](const nlohmann::json& v) -> int {
        // Strings go through stoul with base 0, so "0xF9", "249" and "0371" all give 249. Checking
        // the used count rejects trailing text.
        if (v.is_number_unsigned() && v.get<uint64_t>() <= 255) return static_cast<int>(v.get<uint64_t>());
        if (!v.is_string()) return -1;
        try {
            size_t used = 0;
            const std::string text = v.get<std::string>();
            const unsigned long n = std::stoul(text, &used, 0);
            return used == text.size() && n <= 255 ? static_cast<int>(n) : -1;
        } catch (...) {
            return -1;
        }
    };
    for (const auto& [key, value] : j.items()) {
        std::string inner;
        if (key == "codes") {
            // The list is cleared first, so an empty array leaves no code accepted.
            c.codes.clear();
            // A value that is not an array is replaced by [-1], which fails the check below and so
            // reports the same error.
            for (const auto& code : value.is_array() ? value : nlohmann::json::array({-1})) {
                // A code above 255 wraps in the cast (269 gives 13) but is then rejected by the
                // range test.
                if (!code.is_number_unsigned() || !isFlashUploadCode(static_cast<uint8_t>(code.get<uint64_t>())) ||
                    code.get<uint64_t>() > 255)
                    inner = "expected a list of upload codes from 13, 37, 39, 42";
                else
                    c.codes.push_back(static_cast<int>(code.get<uint64_t>()));
            }
        } else if (key == "writeMs" || key == "stallAfter") {
            if (!value.is_number_unsigned() || value.get<uint64_t>() > (key == "writeMs" ? 600000u : 0xFFFFFFFFu)) {
                inner = key == "writeMs" ? "expected 0-600000 milliseconds" : "expected a number of bytes";
            } else if (key == "writeMs") {
                c.writeMs = static_cast<int>(value.get<uint64_t>());
            } else {
                c.stallAfter = static_cast<uint32_t>(value.get<uint64_t>());
            }
        } else if (key == "firstStatus" || key == "finalStatus") {
            const int s = status(value);
            if (s < 0) inner = "expected a status byte 0-255 (or a string such as \"0xF9\")";
            (key == "firstStatus" ? c.firstStatus : c.finalStatus) = s;
        } else if (key == "fault") {
            auto it = value.is_string() ? faults.find(value.get<std::string>()) : faults.end();
            if (it == faults.end()) {
                inner = "expected one of";
                for (const auto& [name, f] : faults) inner += " \"" + name + "\"";
            } else {
                c.fault = it->second;
            }
        } else {
            inner = "unknown key";
        }
        // The first bad key stops parsing, and keys read before it have already changed c.
        if (!inner.empty()) {
            *why = key + ": " + inner;
            return false;
        }
    }
    return true;
}

}  // namespace ksw
