/*
 * Supplies the model catalogue that names devices from their identifiers, family tests on those
 * identifiers, helpers for fixed-size character fields, status and firmware text, and insertion by
 * MAC without duplicates. The catalogue is a list of stepped ranges searched in order. modelNameOf
 * and the family tests both go through indexInRange, and the tests repeat each range's first
 * identifier and count, so the two must be kept equal when a range changes.
 */
#include "discovery/device_record.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/format.h"

namespace ksw {

namespace {

// names[i] belongs to identifier first + 0x10 * i for i below count; entries of names past count
// stay empty and are never returned.
struct CatalogueRange {
    uint16_t first;
    std::array<std::string_view, 14> names;
    size_t count;
};

constexpr std::array<std::string_view, 14> kKsw508Names = {
    "KSW-508",          "KSW-508-MM-SC",      "KSW-508-SS-SC",    "KSW-508-T",
    "KSW-508-MM-SC-T",  "KSW-508-SS-SC-T",    "KSW-508-SS-SC-80", "KSW-508-SS-SC-80-T",
    "KSW-508-MM-ST",    "KSW-508-MM-ST-T",    "KSW-508-SS-ST",    "KSW-508-SS-ST-T",
    "KSW-508-1M-2SSC",  "KSW-508-1M-2SSC-T"};

// Searched in this order, first match wins; identifiers step by 0x10 inside a range.
const std::array<CatalogueRange, 5> kCatalogue = {{
    {0x6008,
     {"LX6008", "LX6008-M-SC", "LX6008-S-SC", "LX6008-MM-SC", "LX6008-SS-SC", "LX6008-T",
      "LX6008-M-SC-T", "LX6008-S-SC-T", "LX6008-MM-SC-T", "LX6008-SS-SC-T"},
     10},
    {0x2508,
     {"QLB-8Tx", "QLB-6Tx-2MSC", "QLB-6Tx-2SSC", "QLB-8Tx-T", "QLB-6Tx-2MSC-T", "QLB-6Tx-2SSC-T",
      "QLB-6Tx-2SSC-80", "QLB-6Tx-2SSC-80-T", "QLB-6Tx-2MST", "QLB-6Tx-2MST-T", "QLB-6Tx-2SST",
      "QLB-6Tx-2SST-T"},
     12},
    {0x3508, kKsw508Names, 14},
    {0x0508, kKsw508Names, 14},
    {0x0726, {"KSW-726"}, 1},
}};

// Index of modelId inside a stepped range, or -1.
int indexInRange(uint16_t modelId, uint16_t first, size_t count) {
    // Rejects identifiers below the range start and those off the 0x10 grid. Example: 0x6028 in
    // the range from 0x6008 gives 0x20 / 0x10 = index 2, "LX6008-S-SC".
    if (modelId < first || (modelId - first) % 0x10 != 0) return -1;
    size_t index = static_cast<size_t>(modelId - first) / 0x10;
    return index < count ? static_cast<int>(index) : -1;
}

}  // namespace

std::string fieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

void setFieldText(char* field, size_t width, std::string_view text, size_t maxChars) {
    // n is the smallest of the text length, maxChars and width, so the copy never overruns the
    // field. With the template default maxChars = N - 1, a 40-byte field keeps at most 39
    // characters and a NUL.
    size_t n = std::min({text.size(), maxChars, width});
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), n);
}

std::optional<std::string_view> modelNameOf(uint16_t modelId) {
    // Both 0x3508 and 0x0508 map onto the same KSW-508 name list, so the two identifiers give
    // equal names.
    for (const auto& range : kCatalogue) {
        int index = indexInRange(modelId, range.first, range.count);
        if (index >= 0) return range.names[static_cast<size_t>(index)];
    }
    return std::nullopt;
}

size_t catalogueSize() {
    size_t rows = 0;
    for (const auto& range : kCatalogue) rows += range.count;
    return rows;
}

bool isLx6008(uint16_t modelId) { return indexInRange(modelId, 0x6008, 10) >= 0; }

// Besides the two KSW-508 ranges, this also matches the QLB range that starts at 0x2508.
bool isKsw508Family(uint16_t modelId) {
    return indexInRange(modelId, 0x0508, 14) >= 0 || indexInRange(modelId, 0x2508, 12) >= 0 ||
           indexInRange(modelId, 0x3508, 14) >= 0;
}

bool isKsw726(uint16_t modelId) { return modelId == 0x0726; }

bool isVideoServerByType(uint16_t modelId) {
    // Only the low byte is tested, so for example 0x0580 and 0x1288 both count as video servers.
    uint8_t type = static_cast<uint8_t>(modelId & 0xFF);
    return type == 0x80 || type == 0x88;
}

bool isVideoServerByName(const DeviceRecord& record) {
    return fieldText(record.modelName).find("Vexon") != std::string::npos;
}

std::string statusText(const DeviceRecord& record) {
    std::string text;
    // For a protected device this is "Unlocked" once a password has been entered and "Locked"
    // otherwise. An unprotected, inaccessible device gives " Inaccessible" with a leading space.
    if (record.flags & kFlagPasswordProtected) text = record.password[0] ? "Unlocked" : "Locked";
    if (record.flags & kFlagInaccessible) text += " Inaccessible";
    return text;
}

std::string firmwareText(uint32_t firmwareVersion) {
    unsigned major = firmwareVersion >> 24;
    unsigned minor = (firmwareVersion >> 16) & 0xFF;
    unsigned release = (firmwareVersion >> 8) & 0xFF;
    // Release 0x30 is treated like 0. Example: 0x01020000 gives "1.2", and 0x01023100 gives
    // "1.2.31" because the parts print in hex.
    if (release == 0 || release == 0x30) return formatString("%X.%X", major, minor);
    return formatString("%X.%X.%X", major, minor, release);
}

bool insertIfNew(std::vector<DeviceRecord>& list, const DeviceRecord& record) {
    // Duplicates are decided on the MAC alone through a linear scan, so a device that answers from
    // a new IP address with the same MAC is not added again.
    bool known = std::any_of(list.begin(), list.end(), [&](const DeviceRecord& r) {
        return std::memcmp(r.mac, record.mac, sizeof r.mac) == 0;
    });
    if (known) return false;
    list.push_back(record);
    return true;
}

}  // namespace ksw
