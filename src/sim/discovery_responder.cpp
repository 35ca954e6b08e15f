/*
 * Decides whether a device answers a search request and builds the answer bytes. discoveryAnswer
 * filters by request type and by the found list, buildAnswer lays out the 24- or 64-byte 0xC9
 * datagram, and applyFault then alters it as the device's discovery fault says. No socket or
 * shared state is touched.
 */
#include "sim/discovery_responder.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "discovery/device_record.h"

namespace ksw {

namespace {

constexpr size_t kHeader = 6;
constexpr uint16_t kUnknownModelId = 0x1234;

// The entries of a request: the bytes after the header, up to its stated total length.
std::span<const uint8_t> entriesOf(std::span<const uint8_t> request) {
    // The length field at bytes 2-3 may overstate the datagram, so the smaller of the two bounds
    // the entries. A stated length of 6 or less leaves no entries.
    size_t end = std::min<size_t>(request.size(), getBe16(request, 2));
    return end > kHeader ? request.subspan(kHeader, end - kHeader) : std::span<const uint8_t>();
}

// An LX6008 device is listed in the 'I' request by (model, serial), any other by its MAC.
bool listsDevice(const SimDeviceConfig& device, std::span<const uint8_t> request) {
    auto entries = entriesOf(request);
    if (request[0] == kSearchRequestI) {
        // 'I' entries are 4 bytes (little-endian model, then serial); other entries are 6-byte
        // MACs. A trailing partial entry is ignored.
        for (size_t at = 0; at + 4 <= entries.size(); at += 4) {
            bool same = getLe16(entries, at) == device.modelId &&
                        getLe16(entries, at + 2) == device.serialNo;
            if (same) return true;
        }
        return false;
    }
    for (size_t at = 0; at + 6 <= entries.size(); at += 6) {
        if (std::equal(device.mac.begin(), device.mac.end(), entries.begin() + at)) return true;
    }
    return false;
}

std::vector<uint8_t> buildAnswer(const SimDeviceConfig& device, std::span<const uint8_t> request,
                                 uint32_t sourceAddr) {
    std::vector<uint8_t> a(device.protocol == 1 ? 64 : 24, 0);
    a[0] = kSearchAnswer;
    putBe16(a, 2, static_cast<uint16_t>(a.size()));
    // The sequence is copied byte for byte, so the echo keeps whatever byte order the searcher
    // used.
    a[4] = request[4];  // sequence number, echoed as it came
    a[5] = request[5];
    putBe32(a, 6, device.webPort);
    putLe16(a, 10, device.modelId);
    putLe16(a, 12, device.serialNo);
    putNetAddr(a, 14, sourceAddr);  // the asking interface, which the searcher checks
    std::copy(device.mac.begin(), device.mac.end(), a.begin() + 18);
    if (a.size() == 64) {
        std::string name = effectiveModelName(device);
        // Longer names are cut to 40 bytes, which fill bytes 24-63 exactly; shorter or empty names
        // leave the rest zero.
        std::memcpy(a.data() + 24, name.data(), std::min<size_t>(name.size(), kSimModelNameMax));
    }
    return a;
}

void applyFault(DiscoveryFault fault, std::vector<uint8_t>& a) {
    switch (fault) {
        // Each fault changes one thing. For example, WrongSequence adds 1 to the little-endian
        // value of bytes 4-5, so an echoed 01 00 becomes 02 00.
        case DiscoveryFault::WrongLength: a.resize(a.size() == 24 ? 25 : 63); break;
        case DiscoveryFault::WrongType: a[0] = 0xC8; break;
        case DiscoveryFault::WrongSequence:
            putLe16(a, 4, static_cast<uint16_t>(getLe16(a, 4) + 1));
            break;
        case DiscoveryFault::WrongInterface: a[17] ^= 0x01; break;  // a neighbouring address
        case DiscoveryFault::UnknownModel: putLe16(a, 10, kUnknownModelId); break;
        case DiscoveryFault::None:
        case DiscoveryFault::Silent: break;
    }
}

}  // namespace

bool isDiscoveryRequest(std::span<const uint8_t> datagram) {
    return datagram.size() >= kHeader &&
           (datagram[0] == kSearchRequestI || datagram[0] == kSearchRequestH);
}

std::optional<std::vector<uint8_t>> discoveryAnswer(const SimDeviceConfig& device,
                                                    std::span<const uint8_t> request,
                                                    uint32_t sourceAddr) {
    if (!isDiscoveryRequest(request)) return std::nullopt;
    // LX6008 devices answer only 'I' requests, and all other devices answer only 'H' requests.
    uint8_t wanted = isLx6008(device.modelId) ? kSearchRequestI : kSearchRequestH;
    if (request[0] != wanted || listsDevice(device, request)) return std::nullopt;
    if (device.faults.discovery == DiscoveryFault::Silent) return std::nullopt;
    auto answer = buildAnswer(device, request, sourceAddr);
    applyFault(device.faults.discovery, answer);
    return answer;
}

}  // namespace ksw
