/*
 * Builds and checks the frames of the broadcast search. Each cycle sends an 'I' request listing
 * model and serial of already-found LX6008 devices and an 'H' request listing the MACs of all
 * other found devices; both share a 6-byte header and the sequence number. An answer is accepted
 * only with an exact length, the answer type, the cycle's sequence and the receiving interface's
 * address echoed at offset 14. It then becomes a fresh record.
 */
#include "discovery/search_protocol.h"

#include <cstring>

#include "common/bytes.h"

namespace ksw {

namespace {

constexpr uint8_t kIdentifyType = 0x49;  // 'I'
constexpr uint8_t kHelloType = 0x48;     // 'H'
constexpr uint8_t kAnswerType = 0xC9;
constexpr size_t kHeaderLength = 6;

// The header is written after the entries are appended, so the big-endian length at offset 2
// covers header plus entries. For example, three MACs give 6 + 18 = 24.
void writeHeader(std::vector<uint8_t>& frame, uint8_t type, uint16_t sequence) {
    frame[0] = type;
    frame[1] = 0;
    putBe16(frame, 2, static_cast<uint16_t>(frame.size()));
    putLe16(frame, 4, sequence);
}

}  // namespace

DiscoveryRequests buildDiscoveryRequests(const std::vector<DeviceRecord>& found, uint16_t sequence) {
    DiscoveryRequests requests;
    requests.identify.resize(kHeaderLength);
    requests.hello.resize(kHeaderLength);
    size_t identified = 0;
    size_t greeted = 0;
    for (const DeviceRecord& record : found) {
        if (isLx6008(record.modelId)) {
            // Devices past 32 in a list are skipped rather than ending the loop, so the other list
            // keeps filling; skipped devices are not asked to stay quiet.
            if (identified == kMaxSuppressedDevices) continue;
            size_t at = requests.identify.size();
            requests.identify.resize(at + 4);
            putLe16(requests.identify, at, record.modelId);
            putLe16(requests.identify, at + 2, record.serialNo);
            ++identified;
        } else {
            if (greeted == kMaxSuppressedDevices) continue;
            requests.hello.insert(requests.hello.end(), record.mac, record.mac + 6);
            ++greeted;
        }
    }
    writeHeader(requests.identify, kIdentifyType, sequence);
    writeHeader(requests.hello, kHelloType, sequence);
    return requests;
}

std::optional<DeviceRecord> parseDiscoveryAnswer(std::span<const uint8_t> datagram, uint16_t sequence,
                                                 uint32_t interfaceAddr, uint32_t sourceAddr) {
    size_t length = datagram.size();
    if (length != kShortAnswerLength && length != kLongAnswerLength) return std::nullopt;
    if (datagram[0] != kAnswerType || getLe16(datagram, 4) != sequence ||
        getNetAddr(datagram, 14) != interfaceAddr) {
        return std::nullopt;
    }
    DeviceRecord record;
    // Only the low 16 bits of the big-endian word at offset 6 are taken as the web port.
    record.webPort = static_cast<uint16_t>(getBe32(datagram, 6) & 0xFFFF);
    record.modelId = getLe16(datagram, 10);
    record.serialNo = getLe16(datagram, 12);
    std::memcpy(record.mac, datagram.data() + 18, 6);
    record.interfaceAddr = interfaceAddr;
    record.ipAddr = sourceAddr;
    // A short answer carries no name, so only catalogued identifiers are accepted, and they get
    // the catalogue's name; unknown ones are dropped.
    if (length == kShortAnswerLength) {
        auto name = modelNameOf(record.modelId);
        if (!name) return std::nullopt;
        record.protocol = 0;
        setFieldText(record.modelName, *name, sizeof record.modelName);
    } else {
        record.protocol = 1;
        // Long answers copy the 40 name bytes at offsets 24-63 raw, which may leave no NUL;
        // fieldText bounds the reads.
        std::memcpy(record.modelName, datagram.data() + 24, sizeof record.modelName);
    }
    return record;
}

}  // namespace ksw
