/*
 * Implements the information query: a 6-byte request carrying a random sequence number goes to the
 * device, and an answer whose type, second byte and sequence match is copied into the record. The
 * answer's length, together with the record's protocol and model, decides which parts are read.
 * The common part is always read, followed by the DNS and IP-mode fields, a location text, or
 * eight module slots. queryDeviceInfo repeats send-and-wait up to the configured number of
 * attempts.
 */
#include "discovery/info_query.h"

#include <random>

#include "common/bytes.h"
#include "discovery/search_protocol.h"
#include "platform/socket.h"

namespace ksw {

namespace {

constexpr uint8_t kRequestType = 0x01;
constexpr uint8_t kAnswerType = 0x81;

// Reads at most length bytes from offset at and stores them with the same limit. Every caller's
// field is one byte wider than length, for example 30 into 31 bytes, so a NUL always remains.
void copyText(char* field, size_t width, std::span<const uint8_t> answer, size_t at, size_t length) {
    // Received text ends at its first NUL or after its full width.
    setFieldText(field, width, fieldText(reinterpret_cast<const char*>(answer.data() + at), length), length);
}

// Offsets: firmware (LE) at 22, flags at 26, name at 28-57, netmask at 78 and gateway at 82. All
// of them lie inside the 86-byte minimum answer.
void applyCommonPart(DeviceRecord& record, std::span<const uint8_t> answer) {
    record.firmwareVersion = getLe32(answer, 22);
    record.flags = answer[26];
    copyText(record.serverName, sizeof record.serverName, answer, 28, 30);
    record.netmask = getNetAddr(answer, 78);
    record.gateway = getNetAddr(answer, 82);
}

void applyExtendedPart(DeviceRecord& record, std::span<const uint8_t> answer) {
    record.dns1 = getNetAddr(answer, 86);
    record.dns2 = getNetAddr(answer, 90);
    record.ipConfigMode = getLe32(answer, 94);
}

void applyModulePart(DeviceRecord& record, std::span<const uint8_t> answer) {
    for (size_t slot = 0; slot < 8; ++slot) {
        // Presence bytes sit at 90-97, names in 16-byte slots from 98 to 225, and descriptions in
        // 120-byte slots from 226. The last slot ends at 226 + 960 = 1186, the module answer's
        // length.
        record.modulePresent[slot] = answer[90 + slot];
        copyText(record.moduleName[slot], sizeof record.moduleName[slot], answer, 98 + 16 * slot, 16);
        copyText(record.moduleDesc[slot], sizeof record.moduleDesc[slot], answer, 226 + 120 * slot, 120);
    }
}

uint16_t drawSequenceNumber() {
    // Each thread gets one generator, seeded once, so queries on different threads share no
    // generator state.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<uint16_t>(generator());
}

}  // namespace

std::array<uint8_t, kInfoRequestLength> buildInfoRequest(uint16_t sequence) {
    std::array<uint8_t, kInfoRequestLength> request{};
    request[0] = kRequestType;
    // The total length is written big-endian at offset 2 and the sequence little-endian at 4; byte
    // 1 stays 0.
    putBe16(request, 2, kInfoRequestLength);
    putLe16(request, 4, sequence);
    return request;
}

bool applyInfoAnswer(DeviceRecord& record, std::span<const uint8_t> answer, uint16_t sequence) {
    const size_t length = answer.size();
    // This check comes before any branch, so every accepted answer has the 86 bytes that
    // applyCommonPart reads.
    if (length < kInfoAnswerCommon || answer[0] != kAnswerType || answer[1] != 0 ||
        getLe16(answer, 4) != sequence) {
        return false;
    }
    // Length alone does not decide. 98 and 178 bytes count only for protocol 1, and 1186 only for
    // a KSW-726, while 86 is accepted for any record. Every other combination is rejected with the
    // record untouched.
    if (record.protocol == 1 && length == kInfoAnswerWithLocation) {
        applyCommonPart(record, answer);
        applyExtendedPart(record, answer);
        // The location occupies bytes 98-177, directly after the extended part.
        copyText(record.location, sizeof record.location, answer, 98, 80);
    } else if (record.protocol == 1 && length == kInfoAnswerExtended) {
        applyCommonPart(record, answer);
        applyExtendedPart(record, answer);
    } else if (isKsw726(record.modelId) && length == kInfoAnswerWithModules) {
        applyCommonPart(record, answer);
        applyModulePart(record, answer);
    } else if (length == kInfoAnswerCommon) {
        applyCommonPart(record, answer);
    } else {
        return false;
    }
    return true;
}

int queryDeviceInfo(DeviceRecord& record, const InfoQueryTiming& timing) {
    Socket socket = Socket::udp();
    if (!socket.valid()) return -1;
    const uint16_t sequence = drawSequenceNumber();
    const auto request = buildInfoRequest(sequence);
    // The buffer is sized to the largest accepted answer, so every acceptable length fits.
    std::vector<uint8_t> buffer(kInfoAnswerWithModules);
    for (int attempt = 0; attempt < timing.attempts; ++attempt) {
        socket.sendTo(record.ipAddr, kDevicePort, request);
        // A wait that does not report the socket readable goes on to the next attempt, which sends
        // again. The sequence stays the same, so a late answer to an earlier send is also
        // accepted.
        if (waitReadable(socket, timing.waitMs) != 1) continue;
        long length = socket.receiveFrom(buffer, nullptr, nullptr);
        if (length < 0 || static_cast<size_t>(length) > buffer.size()) continue;
        // A datagram that is received but not acceptable also uses up its attempt.
        if (applyInfoAnswer(record, std::span(buffer.data(), static_cast<size_t>(length)), sequence)) return 0;
    }
    return -1;
}

}  // namespace ksw
