/*
 * Builds the type 0x81 answer to the information query and applies a device's info fault to it.
 * buildInfoAnswer zero-fills a buffer of the requested length (at least 86 bytes), writes the
 * header, firmware word, flags, name, netmask and gateway, then adds the extended or module part
 * only at the exact lengths that carry it. InfoResponder::answer reads the sequence from request
 * bytes 4-5, builds the answer at the device's effective length and then spoils it as the
 * configured fault says.
 */
#include "sim/info_responder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/bytes.h"

namespace ksw {

namespace {

// Copies at most width bytes with no terminator; a longer text is cut, and a shorter one leaves
// the rest of the field zero from the buffer's fill.
void putText(std::vector<uint8_t>& a, size_t at, const std::string& text, size_t width) {
    std::memcpy(a.data() + at, text.data(), std::min(text.size(), width));
}

void putExtended(std::vector<uint8_t>& a, const SimDeviceConfig& d) {
    putNetAddr(a, 86, d.dns1);
    putNetAddr(a, 90, d.dns2);
    putLe32(a, 94, d.ipConfigMode);
    // The location field starts at byte 98, so only the 178-byte answer has room for it; the
    // 98-byte answer ends just before it.
    if (a.size() >= 178) putText(a, 98, d.location, kSimLocationMax);
}

void putModules(std::vector<uint8_t>& a, const SimDeviceConfig& d) {
    for (size_t slot = 0; slot < d.modules.size(); ++slot) {
        const SimModule& m = d.modules[slot];
        // Slot flags are one byte each from byte 90, so this layout overlaps the extended fields;
        // names and descriptions sit in fixed-width arrays, e.g. slot 2's name starts at 98 + 2 *
        // kSimModuleNameMax.
        a[90 + slot] = m.fitted ? 1 : 0;
        putText(a, 98 + slot * kSimModuleNameMax, m.name, kSimModuleNameMax);
        putText(a, 226 + slot * kSimModuleDescMax, m.desc, kSimModuleDescMax);
    }
}

}  // namespace

bool isInfoRequest(std::span<const uint8_t> datagram) {
    return datagram.size() >= 6 && datagram[0] == kInfoRequest;
}

std::vector<uint8_t> buildInfoAnswer(const SimDeviceConfig& d, uint16_t sequence, int length) {
    // A length below 86 becomes 86; a length between the known sizes gets only the base fields.
    std::vector<uint8_t> a(static_cast<size_t>(std::max(length, 86)), 0);
    a[0] = kInfoAnswer;
    // The length is big-endian, while the sequence and the firmware word are little-endian.
    putBe16(a, 2, static_cast<uint16_t>(a.size()));
    putLe16(a, 4, sequence);
    putLe32(a, 22, d.firmwareVersion);  // byte 25 major, 24 minor, 23 release
    a[26] = d.flags;
    putText(a, 28, d.name, kSimNameMax);
    putNetAddr(a, 78, d.netmask);
    putNetAddr(a, 82, d.gateway);
    if (a.size() == 98 || a.size() == 178) putExtended(a, d);
    if (a.size() == 1186) putModules(a, d);
    return a;
}

std::optional<std::vector<uint8_t>> InfoResponder::answer(const SimDeviceConfig& device,
                                                          std::span<const uint8_t> request) {
    if (!isInfoRequest(request) || device.faults.info == InfoFault::Silent) return std::nullopt;
    uint16_t sequence = getLe16(request, 4);
    auto a = buildInfoAnswer(device, sequence, effectiveInfoAnswer(device));
    switch (device.faults.info) {
        case InfoFault::StrayFirst:
            // strayGivenFor_ holds the last sequence whose answer was spoiled, so a retry with the
            // same sequence gets a correct answer. E.g. query 7: the first answer carries 8, the
            // retry carries 7.
            if (strayGivenFor_ != sequence) {
                strayGivenFor_ = sequence;
                putLe16(a, 4, static_cast<uint16_t>(sequence + 1));  // as a late answer would
            }
            break;
        case InfoFault::BadByte1: a[1] = 1; break;
        // Drops the last byte, e.g. 97 bytes instead of 98.
        case InfoFault::WrongLength: a.pop_back(); break;
        case InfoFault::None:
        case InfoFault::Silent: break;
    }
    return a;
}

}  // namespace ksw
